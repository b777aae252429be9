#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/forwarding_platform.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace rpo {

class Console;

// Thrown where a run notices that the user stopped it (Ctrl+C); what it holds is given back on the way out.
struct Interrupted {};

// The one line on standard error that tells how a long step goes, written over in place; shown only
// when standard error is a terminal.
class ProgressLine {
 public:
  explicit ProgressLine(Console& console);
  void Show(const Text& text);
  void Clear();

 private:
  Console& console_;
  bool terminal_;
  size_t shownWidth_ = 0;  // characters on the line now
};

// The system's platform, watched while it reads files: a large file's reading shows its progress on the
// line, and every read asks whether the user stopped the run (then Interrupted is thrown).
class WatchedPlatform : public ForwardingPlatform {
 public:
  // Files from `largeFile` bytes on show their progress, once their reading has taken `moment`.
  WatchedPlatform(Platform& real, ProgressLine& line, std::function<bool()> interrupted, uint64_t largeFile,
                  std::chrono::milliseconds moment);
  // The name the progress line gives the file being read (the name the user gave, not the working copy's).
  void SetShownName(const Text& name) { shownName_ = name; }
  // Throws Interrupted when the user has stopped the run.
  void Checkpoint() const;

  std::unique_ptr<FileReader> OpenForReading(const Text& path) override;

 private:
  friend class WatchedReader;

  ProgressLine& line_;
  std::function<bool()> interrupted_;
  uint64_t largeFile_;
  std::chrono::milliseconds moment_;
  Text shownName_;
};

}  // namespace rpo
