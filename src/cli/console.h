#pragma once

#include <string>
#include <string_view>

namespace rpo {

// Where the program's text goes: its standard output and error, UTF-8. Tests capture them.
class Console {
 public:
  virtual ~Console() = default;
  virtual void Out(std::string_view utf8) = 0;
  virtual void Err(std::string_view utf8) = 0;
  // Whether standard error is a terminal that a person watches (the progress line goes there only).
  virtual bool ErrIsTerminal() = 0;
};

// The process's own standard streams.
class SystemConsole : public Console {
 public:
  void Out(std::string_view utf8) override;
  void Err(std::string_view utf8) override;
  bool ErrIsTerminal() override;
};

// Collects a report and hands it on to the console in pieces, so that a report of millions of lines is
// never held whole.
class OutputSink {
 public:
  explicit OutputSink(Console& console) : console_(console) {}
  ~OutputSink() { Flush(); }
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  void Write(std::string_view utf8) {
    buffer_ += utf8;
    if (buffer_.size() >= kPiece) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) console_.Out(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  Console& console_;
  std::string buffer_;
};

}  // namespace rpo
