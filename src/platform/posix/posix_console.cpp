#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace rpo {

namespace {

int Descriptor(StandardStream stream) { return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

bool IsTerminal(StandardStream stream) { return ::isatty(Descriptor(stream)) == 1; }

void WriteStandard(StandardStream stream, std::string_view utf8) {
  while (!utf8.empty()) {
    const ssize_t n = ::write(Descriptor(stream), utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe or a full disk: nobody is left to tell
    utf8.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace rpo
