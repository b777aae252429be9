#pragma once

// Another local user for the tests of what a user may not do (POSIX only): run as root, a command runs
// as the unprivileged user "nobody" through setpriv, and files can be given to that user.
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rpo::test {

struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The user "nobody" where this test runs as root; nullopt, with the reason in `why`, elsewhere.
inline std::optional<OtherUser> Nobody(std::string& why) {
  if (::geteuid() != 0) {
    why = "the test does not run as root, so it cannot act as another user";
    return std::nullopt;
  }
  const passwd* user = ::getpwnam("nobody");
  if (user == nullptr) {
    why = "the system has no user \"nobody\"";
    return std::nullopt;
  }
  return OtherUser{user->pw_uid, user->pw_gid};
}

// Runs `argv` as `user` (its own group, no other groups) and waits for it; its exit code, or nullopt,
// with the reason in `why`, when that cannot be done here.
inline std::optional<int> RunAs(const OtherUser& user, const std::vector<std::string>& argv, std::string& why) {
  const char* setpriv = "/usr/bin/setpriv";
  if (::access(setpriv, X_OK) != 0) {
    why = "no setpriv on this system";
    return std::nullopt;
  }
  std::vector<std::string> all{setpriv, "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                               "--clear-groups", "--"};
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (auto& a : all) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(setpriv, args.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    why = "setpriv could not run the command";
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

// A copy of the program `program` in `folder` that any user may run (the build folder may be closed to
// others); its path.
inline std::string RunnableCopy(const std::filesystem::path& program, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path copy = folder / program.filename();
  fs::create_directories(folder);
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return copy.string();
}

}  // namespace rpo::test
