#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/user_side.h"

namespace rpo {

// GoogleTest prints UTF-16 texts as UTF-8.
void PrintTo(const Text& text, std::ostream* os);

namespace test {

// A fresh folder below the system's temporary folder, removed with its content at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "rpoview-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full path of a name inside the folder, as the program's text.
  Text Path(const std::string& name) const;
  // Writes bytes to a file inside the folder and returns its full path.
  Text Write(const std::string& name, std::string_view bytes) const;
  // Writes bytes to the file at `path`, its folders made where missing.
  static void WriteAt(const std::filesystem::path& path, std::string_view bytes);

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
std::string ReadBytes(const Text& path);
std::filesystem::path NativePath(const Text& path);

// The user side of the program's logic, scripted: messages are recorded, answers come from a queue.
class FakeUserSide : public virtual UserSide {
 public:
  struct Question {
    Text text;
    Text caption;
    Buttons buttons;
  };

  void ShowMessage(const Text& text) override { messages.push_back(text); }
  Answer Ask(const Text& text, const Text& caption, Buttons buttons) override;
  void ShowError(const Text& text) override { errors.push_back(text); }
  void SetPanel(Panel panel, const Text& text) override { panels[static_cast<size_t>(panel)] = text; }
  void SetSaveEnabled(bool enabled) override { saveEnabled = enabled; }
  bool SaveEnabled() const override { return saveEnabled; }
  bool WaitWithNotice(const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override { pauses.push_back(duration); }

  std::vector<Text> messages;
  std::vector<Text> errors;
  std::vector<Question> questions;
  std::deque<Answer> answers;  // what the next questions are answered; an empty queue fails the test
  Text panels[5];
  bool saveEnabled = false;
  std::vector<Text> notices;
  bool cancelWaits = false;  // when set, a wait that does not end at once is cancelled
  std::vector<std::chrono::milliseconds> pauses;
};

}  // namespace test
}  // namespace rpo
