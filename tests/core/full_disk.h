#pragma once
// Bodies run in a child process, for tests: a save on a full disk (the
// child's files cannot grow beyond a few bytes: a file-size limit makes
// writes fail as a full disk does, even for root), or work done as an
// ordinary user, so that the limit, or a change of user, never reaches the
// other tests. The body's outcome comes back as text.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

#include "core/errors.h"

namespace velt::testing {

// Runs body in a child process and returns the text it returned, with
// " (child failed)" added when the child did not end normally.
inline std::string ChildResult(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::string outcome = body();
    const ssize_t written = ::write(channel[1], outcome.data(), outcome.size());
    ::_exit(written == ssize_t(outcome.size()) ? 0 : 1);
  }
  ::close(channel[1]);
  std::string outcome;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, size_t(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) outcome += " (child failed)";
  return outcome;
}

// Runs body in a child process whose files cannot grow beyond limit bytes.
// The outcome: "FileError <path>: <message>" for a FileError thrown by body,
// "no error" when it returned, "other error: <text>" for anything else.
inline std::string InChildProcess(const std::function<void()>& body, rlim_t limit = RLIM_INFINITY) {
  return ChildResult([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // a failing write, not a killed process
    struct rlimit rl {};
    ::getrlimit(RLIMIT_FSIZE, &rl);
    rl.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return std::string("setrlimit failed");
    try {
      body();
    } catch (const FileError& e) {
      return std::string("FileError ") + e.what();
    } catch (const std::exception& e) {
      return std::string("other error: ") + e.what();
    }
    return std::string("no error");
  });
}

// Runs body as a user whom permission bits bind, in a child process that
// first becomes "nobody" when the tests run as root (root passes every
// permission check). Returns what body returned, or "error: <text>" for an
// exception.
inline std::string AsOrdinaryUser(const std::function<std::string()>& body) {
  return ChildResult([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("setuid failed");
    try {
      return body();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  });
}

inline std::string WithFullDisk(const std::function<void()>& body) { return InChildProcess(body, 4); }

}  // namespace velt::testing
