#pragma once
// A save on a full disk, for tests: the body runs in a child process whose
// files cannot grow beyond a few bytes (a file-size limit makes writes fail
// as a full disk does, even for root), so that the limit, or a change of
// user, never reaches the other tests. The body's outcome comes back as
// text.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

#include "core/errors.h"

namespace velt::testing {

// Runs body in a child process whose files cannot grow beyond limit bytes.
// The outcome: "FileError <path>: <message>" for a FileError thrown by body,
// "no error" when it returned, "other error: <text>" for anything else.
inline std::string InChildProcess(const std::function<void()>& body, rlim_t limit = RLIM_INFINITY) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGXFSZ, SIG_IGN);  // a failing write, not a killed process
    struct rlimit rl {};
    ::getrlimit(RLIMIT_FSIZE, &rl);
    rl.rlim_cur = limit;
    std::string outcome = "no error";
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) {
      outcome = "setrlimit failed";
    } else {
      try {
        body();
      } catch (const FileError& e) {
        outcome = std::string("FileError ") + e.what();
      } catch (const std::exception& e) {
        outcome = std::string("other error: ") + e.what();
      }
    }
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

inline std::string WithFullDisk(const std::function<void()>& body) { return InChildProcess(body, 4); }

}  // namespace velt::testing
