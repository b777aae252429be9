/*
 * Test helpers: a fresh temporary folder that is torn down with everything in it, byte-exact file
 * reading and writing, and a scripted user side. Program texts become native paths through UTF-8.
 * FakeUserSide records every message, error, question and notice. It answers questions in queue
 * order, and a question with no queued answer fails the test.
 */
#include "support/test_support.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rpo {

void PrintTo(const Text& text, std::ostream* os) { *os << '"' << ToUtf8(text) << '"'; }

namespace test {

TempDir::TempDir(const std::string& prefix) {
  std::random_device rd;
  // create_directory returns false when the name already exists, so a clash with an earlier folder
  // just draws another random number; 100 clashes in a row give up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// Every error is collected in `ec` and ignored, so the destructor never throws, even when the
// folder is already gone.
TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only entries behind; make everything removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Symbolic links are skipped because setting permissions follows the link and would change its
    // target, which may lie outside the folder.
    if (!it->is_symlink()) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

Text TempDir::Path(const std::string& name) const { return FromUtf8((path_ / name).string()); }

Text TempDir::Write(const std::string& name, std::string_view bytes) const {
  const auto full = path_ / name;
  WriteAt(full, bytes);
  return FromUtf8(full.string());
}

// An existing file is overwritten from the start. A failed open or a failed write both leave the
// stream bad, and both throw.
void TempDir::WriteAt(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::filesystem::path NativePath(const Text& path) { return std::filesystem::path(ToUtf8(path)); }

std::string ReadBytes(const Text& path) { return ReadBytes(NativePath(path)); }

Answer FakeUserSide::Ask(const Text& text, const Text& caption, Buttons buttons) {
  // The question is recorded before the queue is checked, so an unexpected question still shows up
  // in `questions`.
  questions.push_back({text, caption, buttons});
  if (answers.empty()) {
    ADD_FAILURE() << "an unexpected question: " << ToUtf8(text);
    // Picks the most cautious answer the buttons allow: Cancel where there is one, otherwise No.
    return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
  }
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

bool FakeUserSide::WaitWithNotice(const Text& notice, const std::function<bool()>& finished) {
  // A wait that is already over records no notice.
  if (finished()) return true;
  notices.push_back(notice);
  if (cancelWaits) return false;
  while (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}

}  // namespace test
}  // namespace rpo
