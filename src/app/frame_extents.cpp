#include "app/frame_extents.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace rpo {

namespace {

// How long the window manager may take to answer; it usually does within a few milliseconds.
constexpr int kAnswerWaitMs = 500;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property; empty when it is missing or of another type.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->type != type || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  const auto count = static_cast<size_t>(xcb_get_property_value_length(reply.get())) / sizeof(uint32_t);
  return {values, values + count};
}

// An EWMH window manager runs: the root names its check window, which names itself.
bool ManagerRuns(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const auto named = Property(c, root, check, XCB_ATOM_WINDOW);
  if (named.empty()) return false;
  const auto self = Property(c, named[0], check, XCB_ATOM_WINDOW);
  return !self.empty() && self[0] == named[0];
}

bool Offered(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
  const std::vector<uint32_t> offered = Property(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  return std::ranges::find(offered, request) != offered.end();
}

}  // namespace

std::optional<WindowFrame> RequestFrameExtents(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  xcb_connection_t* c = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());

  const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  if (!geometry) return std::nullopt;
  const xcb_window_t root = geometry->root;
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  if (!ManagerRuns(c, root) || !Offered(c, root, request)) return std::nullopt;

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);

  // The answer is a property of the window; Qt reads the connection's events, so look, not listen.
  const QDeadlineTimer deadline(kAnswerWaitMs);
  for (;;) {
    const auto values = Property(c, id, extents, XCB_ATOM_CARDINAL);
    if (values.size() >= 4) {
      // Left, right, top, bottom.
      return WindowFrame{static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                         static_cast<int>(values[3])};
    }
    if (deadline.hasExpired()) return std::nullopt;
    QThread::msleep(2);
  }
}

}  // namespace rpo
