#include "form/saving.h"

#include <chrono>
#include <optional>

#include "form/form_state.h"
#include "form/form_texts.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/table_writer.h"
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
    packing_ = platform_.StartPacking(state_.ArchiverPath, state_.SourcePath, state_.WorkFile);
    if (!packing_) {
      ReportFailedPacking();
      return false;
    }
    user_.SetSaveEnabled(false);
    return true;
  }

  // A crash in the middle leaves the old source or the new one, never a torn file.
  if (!platform_.ReplaceFile(state_.WorkFile, state_.SourcePath)) {
    user_.ShowMessage(NotSavedMessage(state_.SourceFile, state_.WorkDir));
    return false;
  }
  return true;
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
      if (packed == PackingEnd::Failed || packed == PackingEnd::StillRunning) return false;
    }
  }

  RemoveWorkDir();
  return true;
}

void Saving::PollPacking() {
  if (busy_ || !packing_) return;
  if (const std::optional<int> code = packing_->ExitCode()) Conclude(*code);
}

Saving::PackingEnd Saving::FinishPacking() {
  if (!packing_) return PackingEnd::None;
  const bool ended = user_.WaitWithNotice(kPackingNotice, [this] { return packing_->ExitCode().has_value(); });
  if (!ended) return PackingEnd::StillRunning;
  return Conclude(*packing_->ExitCode());
}

Saving::PackingEnd Saving::Conclude(int exitCode) {
  packing_.reset();
  if (exitCode == 0) return PackingEnd::Succeeded;
  ReportFailedPacking();
  return PackingEnd::Failed;
}

void Saving::ReportFailedPacking() {
  user_.SetSaveEnabled(true);
  user_.ShowMessage(NotPackedMessage(state_.WorkFile, state_.SourceFile));
}

void Saving::RemoveWorkDir() {
  if (!state_.WorkDir.empty() && platform_.DirectoryExists(state_.WorkDir)) {
    RemoveWorkingFolder(platform_, state_.WorkDir, state_.WorkDirLock);
  }
  // The folder may be gone already; the lock (and its file) goes all the same.
  state_.WorkDirLock.reset();
}

}  // namespace rpo
