// A small X session manager (XSMP over ICE) for the end-to-end test of the end of a desktop session.
//
//   xsmp_manager <program> [arguments...]
//
// Starts the program with SESSION_MANAGER pointing here and reads commands, one a line, from standard
// input:
//   shutdown   asks the client to save itself for a shutdown, letting it interact with the user
//              (SaveYourself: SmSaveBoth, shutdown, SmInteractStyleAny); when the client has done, the
//              shutdown goes on (Die) unless it was cancelled (ShutdownCancelled)
// What the client does is written to standard output, one event a line:
//   registered | interact-request | interact-done cancel=<0|1> | save-yourself-done success=<0|1> |
//   restart-hint <n> | shutdown-cancelled | die | closed | exited <status>
// The manager ends when the program has ended, or after 300 seconds (a test's time limit is shorter),
// when it kills the program. A TERM ends both as well.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Manager {
  SmsConn client = nullptr;
  IceConn ice = nullptr;
  bool cancelled = false;
  bool shuttingDown = false;
};
Manager manager;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

Status RegisterClient(SmsConn conn, SmPointer, char* previousId) {
  std::free(previousId);
  char* id = SmsGenerateClientID(conn);
  const Status status = SmsRegisterClientReply(conn, id);
  std::free(id);
  Say("registered");
  return status;
}

void InteractRequest(SmsConn conn, SmPointer, int) {
  Say("interact-request");
  SmsInteract(conn);
}

void InteractDone(SmsConn, SmPointer, Bool cancelShutdown) {
  Say(std::string("interact-done cancel=") + (cancelShutdown ? "1" : "0"));
  if (cancelShutdown) manager.cancelled = true;
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

void SaveYourselfDone(SmsConn conn, SmPointer, Bool success) {
  Say(std::string("save-yourself-done success=") + (success ? "1" : "0"));
  if (!manager.shuttingDown) return;
  manager.shuttingDown = false;
  if (manager.cancelled) {
    Say("shutdown-cancelled");
    SmsShutdownCancelled(conn);
  } else {
    Say("die");
    SmsDie(conn);
  }
}

void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  Say("closed");
  SmsCleanUp(conn);
  manager.client = nullptr;
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(props[i]->name, SmRestartStyleHint) == 0 && props[i]->num_vals == 1 &&
        props[i]->vals[0].length >= 1) {
      Say("restart-hint " + std::to_string(static_cast<const unsigned char*>(props[i]->vals[0].value)[0]));
    }
    SmFreeProperty(props[i]);
  }
  std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status NewClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  manager.client = conn;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  std::memset(callbacks, 0, sizeof(*callbacks));
  callbacks->register_client.callback = RegisterClient;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_done.callback = InteractDone;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->set_properties.callback = SetProperties;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->get_properties.callback = GetProperties;
  return 1;
}

volatile sig_atomic_t terminated = 0;
void OnTerm(int) { terminated = 1; }

// Only this user's own programs reach the local socket; the test needs no authentication.
Bool AnyHost(char*) { return 1; }
void IgnoreIoError(IceConn) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
    return 2;
  }
  char error[256] = "";
  IceSetIOErrorHandler(IgnoreIoError);
  if (!SmsInitialize("rpoview-test", "1.0", NewClient, nullptr, AnyHost, sizeof(error), error)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", error);
    return 2;
  }
  int listenCount = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listenCount, &listeners, sizeof(error), error)) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 2;
  }
  // The local socket only.
  std::vector<IceListenObj> local;
  for (int i = 0; i < listenCount; ++i) {
    IceSetHostBasedAuthProc(listeners[i], AnyHost);
    char* id = IceGetListenConnectionString(listeners[i]);
    if (std::strncmp(id, "local/", 6) == 0) local.push_back(listeners[i]);
    std::free(id);
  }
  if (local.empty()) {
    std::fprintf(stderr, "no local ICE socket\n");
    return 2;
  }
  char* ids = IceComposeNetworkIdList(static_cast<int>(local.size()), local.data());
  setenv("SESSION_MANAGER", ids, 1);
  std::free(ids);

  struct sigaction term = {};
  term.sa_handler = OnTerm;
  sigaction(SIGTERM, &term, nullptr);
  // A client that closes its connection while the manager still writes (the Die and the shutdown
  // negotiation race the program's exit) is an I/O error of that connection, not the manager's end.
  signal(SIGPIPE, SIG_IGN);

  pid_t child = 0;
  if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::perror("posix_spawn");
    return 2;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  bool inputOpen = true;
  std::string pending;
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      Say("exited " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
      return 0;
    }
    // The program goes with its manager: a test that gave up leaves nothing running.
    if (terminated != 0 || std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, terminated != 0 ? "terminated\n" : "timed out\n");
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return 1;
    }
    std::vector<pollfd> fds;
    for (IceListenObj l : local) fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
    IceConn ice = manager.ice;
    if (ice != nullptr) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
    if (inputOpen) fds.push_back({STDIN_FILENO, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;

    size_t k = 0;
    for (IceListenObj l : local) {
      if ((fds[k++].revents & POLLIN) != 0) {
        IceAcceptStatus accepted;
        IceConn conn = IceAcceptConnection(l, &accepted);
        if (conn != nullptr && accepted == IceAcceptSuccess) manager.ice = conn;
      }
    }
    if (ice != nullptr && (fds[k++].revents & (POLLIN | POLLHUP)) != 0) {
      if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
        IceSetShutdownNegotiation(ice, 0);
        IceCloseConnection(ice);
        if (manager.ice == ice) manager.ice = nullptr;
      }
    }
    if (inputOpen && (fds[k].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
      if (n <= 0) {
        inputOpen = false;
        continue;
      }
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        const std::string command = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (command == "shutdown" && manager.client != nullptr) {
          manager.cancelled = false;
          manager.shuttingDown = true;
          SmsSaveYourself(manager.client, SmSaveBoth, 1, SmInteractStyleAny, 0);
        }
      }
    }
  }
}
