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

#include "platform/system_path.h"

namespace rpo {

namespace {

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

std::vector<Text> ProgramArguments(int argc, char** argv) {
  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromSystemPath(argv[i]));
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
