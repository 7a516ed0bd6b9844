#include "platform/ce/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/ce/LastError.h"

extern char** environ;

namespace platform {

std::unique_ptr<Process> Process::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> args;
  args.reserve(arguments.size() + 1);
  args.push_back(program.string());
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The child gets none of our files, and the signal state of a fresh program.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(ErrorFromErrno(error));
    return nullptr;
  }
  return std::unique_ptr<Process>(new Process(pid));
}

Process::~Process() = default;

void Process::Collect(bool wait) {
  if (ended_) return;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(static_cast<pid_t>(id_), &status, wait ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == static_cast<pid_t>(id_)) {
    ended_ = true;
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  } else if (r < 0) {
    // Collected elsewhere (the host ignores child exits): it is gone either way.
    ended_ = true;
  }
}

bool Process::Running() {
  Collect(false);
  return !ended_;
}

std::optional<int> Process::ExitCode() {
  Collect(false);
  return exitCode_;
}

void Process::Terminate(std::chrono::milliseconds grace) {
  Collect(false);
  if (ended_) return;
  // Until it is collected the id stays ours, so the signal cannot reach another process.
  ::kill(static_cast<pid_t>(id_), SIGTERM);
  // A host process ends in host time, not in the program's (possibly virtual) clock.
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    Collect(false);
    if (ended_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(static_cast<pid_t>(id_), SIGKILL);
  Collect(true);
}

}  // namespace platform
