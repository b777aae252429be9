#include "app/entry.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace rpo {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its code point; 0 when
// there is none.
size_t DecodeOne(std::string_view bytes, char32_t& code) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1Fu;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0Fu;
    if (first == 0xE0) low = 0xA0;   // no overlong forms
    if (first == 0xED) high = 0x9F;  // no surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07u;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  return length;
}

// The messages the toolkit gives while it starts, held until it has started.
struct Held {
  QtMsgType type;
  std::string category;
  QString text;
};
std::mutex heldMutex;
std::unique_ptr<std::vector<Held>> held;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The toolkit found no platform it can start on: it would abort now.
    ReportNoDisplay();
    std::_Exit(1);
  }
  const std::lock_guard<std::mutex> lock(heldMutex);
  if (held != nullptr) held->push_back({type, context.category != nullptr ? context.category : "", text});
}

}  // namespace

Text FromArgument(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80) {
      text += static_cast<char16_t>(first);
      bytes.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    const size_t length = DecodeOne(bytes, code);
    if (length == 0) {
      text += static_cast<char16_t>(0xDC00u | first);
      bytes.remove_prefix(1);
    } else if (code >= 0x10000) {
      text += static_cast<char16_t>(0xD800u + ((code - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00u + ((code - 0x10000) & 0x3FFu));
      bytes.remove_prefix(length);
    } else {
      text += static_cast<char16_t>(code);
      bytes.remove_prefix(length);
    }
  }
  return text;
}

std::vector<Text> ProgramArguments(int argc, char** argv) {
  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromArgument(argv[i]));
  return args;
}

bool DisplayConfigured() {
  // A platform named for the toolkit may need no display at all (offscreen, vnc ...).
  const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
  if (!platforms.isEmpty()) {
    for (const QByteArray& entry : platforms.split(';')) {
      const QByteArray name = entry.split(':').front().trimmed();
      if (!name.isEmpty() && name != "xcb" && name != "wayland" && !name.startsWith("wayland-")) return true;
    }
  }
  return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

void ReportNoDisplay() {
  std::fputs("rpoview: no display\n", stderr);
  std::fflush(stderr);
}

NoDisplayGuard::NoDisplayGuard() {
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    held = std::make_unique<std::vector<Held>>();
  }
  previous_ = qInstallMessageHandler(HoldMessage);
}

NoDisplayGuard::~NoDisplayGuard() { Release(); }

void NoDisplayGuard::Release() {
  std::unique_ptr<std::vector<Held>> messages;
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    if (held == nullptr) return;
    messages = std::move(held);
  }
  qInstallMessageHandler(previous_);
  for (const Held& message : *messages) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    if (previous_ != nullptr) previous_(message.type, context, message.text);
  }
}

}  // namespace rpo
