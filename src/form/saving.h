#pragma once

#include <memory>

#include "platform/text.h"

namespace rpo {

class ChildProcess;
class Platform;
class RecordTable;
class UserSide;
struct FormState;

// The save of the table to its source and the close decision. The window owns one; it also keeps the
// packing that a save of an archive leaves running, so that neither a further save nor the removal of
// the working folder touches the working copy before the packing has ended.
//
// Whatever the source, the user's file is replaced only as a whole (Platform::ReplaceFile), only at the
// place it was opened from, and only after a look at what is there now: something else than the file
// opened (or last saved by this run) there is replaced only when the user says so.
class Saving {
 public:
  Saving(Platform& platform, UserSide& user, FormState& state, const RecordTable& table);
  ~Saving();
  Saving(const Saving&) = delete;
  Saving& operator=(const Saving&) = delete;

  // Writes the table to WorkFile, then puts it in place of the plain SourceFile, or packs it into the
  // archive's copy (without waiting, the save button disabled), which replaces the archive once the
  // packing has been checked. Throws Exception when WorkFile cannot be written; nothing after the write
  // happens then.
  void SaveFile();

  // The close decision: true when the window may close (the working folder is then gone).
  bool FormCloseQuery();

  // True from the start of a packing until its end has been looked at.
  bool PackingPending() const { return packing_ != nullptr; }
  // Looks once, without waiting, whether the packing has ended; one that has is checked and brought to
  // the source, and a failed one reported. For the window's timer; does nothing while a save or a close
  // is under way.
  void PollPacking();

 private:
  enum class PackingEnd { None, Succeeded, Failed, Declined, StillRunning };
  // The archiver's runs of one save: the packing into the copy, then the test of the packed copy.
  enum class Stage { Packing, Testing, TestNotStarted };

  // The save; true when the table reached SourceFile or its packing started.
  bool Save();
  // Whether the source may be replaced: it holds what this run opened or last saved, or the user says so.
  bool MayReplace();
  // Puts `file` in place of the source, unless the user says No to replacing someone else's change.
  PackingEnd Deliver(const Text& file);
  // Moves a packing on as far as it goes without waiting: a packing that ended well starts its test.
  // True once nothing runs any more.
  bool Advance();
  // Waits for a running packing behind the wait notice and reports how it ended.
  PackingEnd FinishPacking();
  // The archiver's runs have ended: the packed copy checked and brought to the source.
  PackingEnd Conclude();
  void ReportFailedPacking();
  void RemoveWorkDir();

  Platform& platform_;
  UserSide& user_;
  FormState& state_;  // the close gives up the working folder and its lock
  const RecordTable& table_;
  std::unique_ptr<ChildProcess> packing_;
  Stage stage_ = Stage::Packing;
  bool busy_ = false;
};

}  // namespace rpo
