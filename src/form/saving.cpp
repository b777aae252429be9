#include "form/saving.h"

#include <chrono>
#include <optional>

#include "form/form_state.h"
#include "form/form_texts.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/table_writer.h"
#include "work/archive_check.h"
#include "work/working_folder.h"

namespace rpo {

namespace {

constexpr std::chrono::milliseconds kPauseAfterAnswer{1000};

// Keeps the window's timer away from the packing while a save or a close looks after it.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy), was_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = was_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
  bool was_;
};

}  // namespace

Saving::Saving(Platform& platform, UserSide& user, FormState& state, const RecordTable& table)
    : platform_(platform), user_(user), state_(state), table_(table) {}

Saving::~Saving() = default;

void Saving::SaveFile() {
  const BusyScope busy(busy_);
  Save();
}

bool Saving::Save() {
  // The working copy is not written again while a packing may still be reading it.
  if (FinishPacking() == PackingEnd::StillRunning) return false;

  WriteTable(platform_, table_, state_.WorkFile);

  if (state_.IsArchive) {
    // Asked now, while the user is at it; looked at again when the packed copy is brought over.
    if (!MayReplace()) return false;
    packing_ = platform_.StartPacking(state_.ArchiverPath, state_.ArchiveCopy, state_.WorkFile);
    stage_ = Stage::Packing;
    if (!packing_) {
      ReportFailedPacking();
      return false;
    }
    user_.SetSaveEnabled(false);
    return true;
  }
  return Deliver(state_.WorkFile) == PackingEnd::Succeeded;
}

bool Saving::MayReplace() {
  const FileIdentity now = platform_.IdentityOf(state_.SourcePath);
  if (now == state_.SourceIdentity) return true;
  const Text question = ChangedOutsideQuestion(platform_.ShownPath(state_.SourceFile));
  if (user_.Ask(question, kCloseCaption, Buttons::YesNo) != Answer::Yes) return false;
  // What is there now is what the user chose to replace.
  state_.SourceIdentity = now;
  return true;
}

Saving::PackingEnd Saving::Deliver(const Text& file) {
  if (!MayReplace()) return PackingEnd::Declined;
  const std::optional<FileIdentity> saved = platform_.ReplaceFile(file, state_.SourcePath);
  if (!saved) {
    user_.ShowMessage(NotSavedMessage(platform_.ShownPath(state_.SourceFile), platform_.ShownPath(state_.WorkDir)));
    return PackingEnd::Failed;
  }
  // The file is ours now: the next save asks nothing unless someone changes it again.
  state_.SourceIdentity = *saved;
  return PackingEnd::Succeeded;
}

bool Saving::FormCloseQuery() {
  const BusyScope busy(busy_);
  // A packing that failed enables the save button again, so the question below asks about it.
  if (FinishPacking() == PackingEnd::StillRunning) return false;

  if (user_.SaveEnabled()) {
    const Answer answer = user_.Ask(kCloseQuestion, kCloseCaption, Buttons::YesNoCancel);
    bool saved = true;
    if (answer == Answer::Yes) {
      try {
        saved = Save();
      } catch (const Exception& error) {
        // The working copy could not be written: the close is abandoned, the next one asks again.
        user_.ShowError(error.Message());
        return false;
      }
    }
    user_.Pause(kPauseAfterAnswer);
    if (answer == Answer::Cancel) return false;
    // The edits live only in the working folder until they have reached the source: a save that did
    // not get there keeps the window, and the folder, for another try.
    if (answer == Answer::Yes) {
      if (!saved) return false;
      const PackingEnd packed = FinishPacking();
      if (packed != PackingEnd::None && packed != PackingEnd::Succeeded) return false;
    }
  }

  RemoveWorkDir();
  return true;
}

void Saving::PollPacking() {
  if (busy_ || !packing_ || !Advance()) return;
  const BusyScope busy(busy_);
  Conclude();
}

bool Saving::Advance() {
  const std::optional<int> code = packing_->ExitCode();
  if (!code) return false;
  if (stage_ != Stage::Packing || *code != 0) return true;
  // The exit code alone does not tell: an archiver that was killed may report success.
  std::unique_ptr<ChildProcess> test = platform_.StartTesting(state_.ArchiverPath, state_.ArchiveCopy);
  if (!test) {
    stage_ = Stage::TestNotStarted;
    return true;
  }
  packing_ = std::move(test);
  stage_ = Stage::Testing;
  return false;
}

Saving::PackingEnd Saving::FinishPacking() {
  if (!packing_) return PackingEnd::None;
  const bool ended = user_.WaitWithNotice(kPackingNotice, [this] { return Advance(); });
  if (!ended) return PackingEnd::StillRunning;
  return Conclude();
}

Saving::PackingEnd Saving::Conclude() {
  const bool tested = stage_ == Stage::Testing && packing_->ExitCode() == 0;
  packing_.reset();
  // The packed copy counts only when it holds the working copy's very bytes.
  const std::optional<FileDigest> written = tested ? DigestOf(platform_, state_.WorkFile) : std::nullopt;
  if (!written || !ArchiveHoldsDigest(platform_, state_.ArchiveCopy, *written)) {
    ReportFailedPacking();
    return PackingEnd::Failed;
  }
  const PackingEnd delivered = Deliver(state_.ArchiveCopy);
  // Not in the source: the edits are still unsaved.
  if (delivered != PackingEnd::Succeeded) user_.SetSaveEnabled(true);
  return delivered;
}

void Saving::ReportFailedPacking() {
  user_.SetSaveEnabled(true);
  user_.ShowMessage(NotPackedMessage(platform_.ShownPath(state_.WorkFile), platform_.ShownPath(state_.SourceFile)));
}

void Saving::RemoveWorkDir() {
  if (!state_.WorkDir.empty() && platform_.DirectoryExists(state_.WorkDir)) {
    RemoveWorkingFolder(platform_, state_.WorkDir, state_.WorkDirLock);
  }
  // The folder may be gone already; the lock (and its file) goes all the same.
  state_.WorkDirLock.reset();
}

}  // namespace rpo
