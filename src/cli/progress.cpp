#include "cli/progress.h"

#include <string>

#include "cli/cli_texts.h"
#include "cli/console.h"

namespace rpo {

namespace {

// Characters on a terminal line: code points (the texts are Cyrillic and Latin, one column each).
size_t Width(TextView text) {
  size_t width = 0;
  for (const char16_t c : text) {
    if (c < 0xDC00 || c > 0xDFFF) ++width;
  }
  return width;
}

// A file's name as the line shows it: its last part, cut from the front when long.
Text ShortName(const Text& name) {
  constexpr size_t kLongest = 40;
  Text last = FileNamePart(name, u"\\/");
  if (last.size() > kLongest) last = u"…" + last.substr(last.size() - kLongest + 1);
  return last;
}

}  // namespace

ProgressLine::ProgressLine(Console& console) : console_(console), terminal_(console.ErrIsTerminal()) {}

void ProgressLine::Show(const Text& text) {
  if (!terminal_) return;
  const size_t width = Width(text);
  std::string line(1, '\r');
  line.append(ToUtf8(text)).append(shownWidth_ > width ? shownWidth_ - width : 0, ' ');
  console_.Err(line);
  shownWidth_ = width;
}

void ProgressLine::Clear() {
  if (!terminal_ || shownWidth_ == 0) return;
  std::string blank(1, '\r');
  blank.append(shownWidth_, ' ').append(1, '\r');
  console_.Err(blank);
  shownWidth_ = 0;
}

// A file being read, its progress told to the line.
class WatchedReader : public FileReader {
 public:
  WatchedReader(std::unique_ptr<FileReader> real, WatchedPlatform& owner)
      : real_(std::move(real)), owner_(owner), size_(real_->Size()), start_(std::chrono::steady_clock::now()) {}
  ~WatchedReader() override {
    if (shown_) owner_.line_.Clear();
  }
  WatchedReader(const WatchedReader&) = delete;
  WatchedReader& operator=(const WatchedReader&) = delete;

  uint64_t Size() override { return size_; }
  size_t Read(char* buffer, size_t size) override {
    owner_.Checkpoint();
    const size_t n = real_->Read(buffer, size);
    done_ += n;
    if (size_ >= owner_.largeFile_ && std::chrono::steady_clock::now() - start_ >= owner_.moment_) {
      const int percent = static_cast<int>(std::min<uint64_t>(done_ * 100 / size_, 100));
      if (!shown_ || percent != percent_) {
        owner_.line_.Show(ReadingProgress(ShortName(owner_.shownName_), percent));
        shown_ = true;
        percent_ = percent;
      }
    }
    return n;
  }

 private:
  std::unique_ptr<FileReader> real_;
  WatchedPlatform& owner_;
  uint64_t size_;
  uint64_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  bool shown_ = false;
  int percent_ = -1;
};

WatchedPlatform::WatchedPlatform(Platform& real, ProgressLine& line, std::function<bool()> interrupted,
                                 uint64_t largeFile, std::chrono::milliseconds moment)
    : ForwardingPlatform(real),
      line_(line),
      interrupted_(std::move(interrupted)),
      largeFile_(largeFile),
      moment_(moment) {}

void WatchedPlatform::Checkpoint() const {
  if (interrupted_ && interrupted_()) throw Interrupted();
}

std::unique_ptr<FileReader> WatchedPlatform::OpenForReading(const Text& path) {
  return std::make_unique<WatchedReader>(real().OpenForReading(path), *this);
}

}  // namespace rpo
