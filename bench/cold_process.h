// Runs a piece of work in a forked child, so it starts as a fresh process
// would: whatever the game builds once per process (the level table, the
// sprite atlas, the sound bank, the font) is built again every time. The
// parent must not have loaded any of it before forking.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace cf::bench {

struct ColdRun {
  bool ok = false;         // the child ran `work` and it returned true
  std::string error;       // what `work` or the fork reported
  double wallSeconds = 0;  // fork to the child's end
  double peakRssMb = 0;    // the child's own peak resident set
};

// `work(error)` runs in the child; true is success.
template <class Work>
ColdRun RunCold(Work&& work) {
  ColdRun r;
  int fds[2];
  if (pipe(fds) != 0) {
    r.error = "pipe failed";
    return r;
  }
  std::cout.flush();
  std::fflush(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string error;
    bool ok = work(error);
    char msg[256] = {};
    std::snprintf(msg, sizeof msg, "%c%s", ok ? '1' : '0', error.c_str());
    bool sent = write(fds[1], msg, sizeof msg) == ssize_t(sizeof msg);
    _exit(sent ? 0 : 3);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    r.error = "fork failed";
    return r;
  }
  char msg[256] = {};
  bool got = read(fds[0], msg, sizeof msg) == ssize_t(sizeof msg);
  close(fds[0]);
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peakRssMb = double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = "the child process did not report (status " + std::to_string(status) + ")";
    return r;
  }
  msg[sizeof msg - 1] = 0;
  r.ok = msg[0] == '1';
  r.error = msg + 1;
  return r;
}

}  // namespace cf::bench
