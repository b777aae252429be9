#include "check/open_records.h"

#include <memory>

#include "check/check_texts.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/record_file.h"
#include "work/working_folder.h"

namespace rpo {

namespace {

// The working folder of one archive, removed (and its lock given up) however the check of it ends.
class WorkingFolder {
 public:
  WorkingFolder(Platform& platform, std::mt19937& random) : platform_(platform) {
    lock_ = SetUpWorkingFolder(platform, random, path_);
  }
  ~WorkingFolder() { RemoveWorkingFolder(platform_, path_, lock_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const Text& path() const { return path_; }

 private:
  Platform& platform_;
  Text path_;
  std::unique_ptr<OwnershipLock> lock_;
};

// The first entry of the folder's top level that is not a folder, in the system's listing order.
std::optional<Text> FirstFileIn(Platform& platform, const Text& folder) {
  if (const auto entries = platform.ListDirectory(folder)) {
    for (const DirEntry& entry : *entries) {
      if (!entry.isDirectory) return entry.name;
    }
  }
  return std::nullopt;
}

std::optional<RecordSource> OpenArchive(Platform& platform, UserSide& user, std::mt19937& random,
                                        const Text& sourceFile, const Text& sourcePath,
                                        std::chrono::milliseconds unpackWaitLimit) {
  const char16_t separator = platform.Separator();
  const Text archiver = FolderPart(platform.ProgramPath(), TextView(&separator, 1)) + platform.ArchiverFileName();
  if (!platform.FileExists(archiver)) {
    user.ShowMessage(check::ArchiverMissingMessage(archiver));
    return std::nullopt;
  }

  const WorkingFolder folder(platform, random);
  const UnpackResult unpacked = RunArchiver(platform, user, archiver, sourcePath, folder.path(), unpackWaitLimit);
  // A failed or cancelled run may leave a cut or empty file: never checked as if it were the archive's.
  if (unpacked.outcome != UnpackOutcome::Unpacked) {
    user.ShowMessage(check::NotUnpackedMessage(sourceFile));
    return std::nullopt;
  }
  // The copy keeps the file's name. On Windows a path may also be written with "/", or as "C:name".
  const TextView nameSeparators = separator == u'\\' ? TextView(u"\\/:") : TextView(&separator, 1);
  Text workFile = folder.path() + separator + FileNamePart(sourceFile, nameSeparators);
  if (!platform.FileExists(workFile)) {
    const std::optional<Text> other = FirstFileIn(platform, folder.path());
    if (!other) {
      user.ShowMessage(check::WorkFileMissingMessage(workFile));
      return std::nullopt;
    }
    workFile = folder.path() + separator + *other;
    user.ShowMessage(check::NameMismatchNote(sourceFile, *other));
  }
  return RecordSource::Read(platform, workFile);
}

}  // namespace

std::optional<RecordSource> OpenRecords(Platform& platform, UserSide& user, std::mt19937& random,
                                        const Text& sourceFile, std::chrono::milliseconds unpackWaitLimit) {
  try {
    const Text sourcePath = platform.AbsolutePath(sourceFile);
    if (!platform.FileExists(sourcePath)) {
      user.ShowMessage(check::SourceMissingMessage(sourceFile));
      return std::nullopt;
    }
    // As the window: a file whose first line begins with "PK" is an archive.
    const RecordFileStart start = ProbeRecordFile(platform, sourcePath, 2);
    if (!start.hasLines) {
      user.ShowMessage(check::EmptySourceMessage(sourceFile));
      return std::nullopt;
    }
    if (start.firstLineStart != u"PK") return RecordSource::Read(platform, sourcePath);
    return OpenArchive(platform, user, random, sourceFile, sourcePath, unpackWaitLimit);
  } catch (const Exception& error) {
    user.ShowError(error.Message());
    return std::nullopt;
  }
}

}  // namespace rpo
