#pragma once

#include <string>

#include "cli/console.h"

namespace rpo::test {

// Standard output and error, kept; standard error a terminal or not, as the test says.
class CaptureConsole : public Console {
 public:
  explicit CaptureConsole(bool terminal = false) : terminal_(terminal) {}
  void Out(std::string_view utf8) override { out.append(utf8); }
  void Err(std::string_view utf8) override { err.append(utf8); }
  bool ErrIsTerminal() override { return terminal_; }

  std::string out;
  std::string err;

 private:
  bool terminal_;
};

}  // namespace rpo::test
