#include "platform/run_tool.h"

#include <sys/wait.h>

#include <cerrno>

#include "platform/posix/posix_support.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has the program declare it

namespace rpo {

std::optional<int> RunTool(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::nullopt;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int error = 0;
  const pid_t pid = posix::SpawnQuietly(args, environ, {}, true, error);
  if (error == ENOENT) return std::nullopt;
  if (pid < 0) return -1;

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace rpo
