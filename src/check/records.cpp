#include "check/records.h"

namespace rpo {

RecordSource RecordSource::Read(Platform& platform, const Text& path) {
  return RecordSource(ReadRecordFile(platform, path));
}

RecordSource RecordSource::FromText(const Text& text) { return RecordSource(RecordFile::Cut(text)); }

}  // namespace rpo
