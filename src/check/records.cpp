#include "check/records.h"

namespace rpo {

RecordSource RecordSource::Read(Platform& platform, const Text& path) {
  return RecordSource(ReadRecordFile(platform, path));
}

RecordSource RecordSource::FromText(Text text) { return RecordSource(RecordFile::Cut(std::move(text))); }

}  // namespace rpo
