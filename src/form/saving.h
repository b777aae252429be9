#pragma once

#include <memory>

namespace rpo {

class ChildProcess;
class Platform;
class RecordTable;
class UserSide;
struct FormState;

// The save of the table to its source and the close decision. The window owns one; it also keeps the
// packing that a save of an archive leaves running, so that neither a further save nor the removal of
// the working folder touches the working copy before the packing has ended.
class Saving {
 public:
  Saving(Platform& platform, UserSide& user, FormState& state, const RecordTable& table);
  ~Saving();
  Saving(const Saving&) = delete;
  Saving& operator=(const Saving&) = delete;

  // Writes the table to WorkFile, then packs it into the archive SourceFile (without waiting, the save
  // button disabled) or puts it in place of the plain SourceFile. Throws Exception when WorkFile cannot
  // be written; nothing after the write happens then.
  void SaveFile();

  // The close decision: true when the window may close (the working folder is then gone).
  bool FormCloseQuery();

  // True from the start of a packing until its end has been looked at.
  bool PackingPending() const { return packing_ != nullptr; }
  // Looks once, without waiting, whether the packing has ended, and reports a failed one. For the
  // window's timer; does nothing while a save or a close is under way.
  void PollPacking();

 private:
  enum class PackingEnd { None, Succeeded, Failed, StillRunning };

  // The save; true when the table reached SourceFile or its packing started.
  bool Save();
  // Waits for a running packing behind the wait notice and reports how it ended.
  PackingEnd FinishPacking();
  PackingEnd Conclude(int exitCode);
  void ReportFailedPacking();
  void RemoveWorkDir();

  Platform& platform_;
  UserSide& user_;
  FormState& state_;  // the close gives up the working folder and its lock
  const RecordTable& table_;
  std::unique_ptr<ChildProcess> packing_;
  bool busy_ = false;
};

}  // namespace rpo
