#pragma once
// Failures are exceptions, never return codes. Whatever reaches a window
// handler's edge is shown in the standard error box and the program goes on.

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velt {

// Base of the program's own errors; what() is the text the error box shows.
class VeltError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file could not be read, written, renamed or created. The text names the
// file and carries the system's message.
class FileError : public VeltError {
public:
  FileError(std::string path, const std::string& systemMessage)
      : VeltError(path + ": " + systemMessage), path_(std::move(path)) {}

  // From the errno of a failed system call.
  static FileError FromErrno(const std::string& path, int err = errno) {
    return FileError(path, std::strerror(err));
  }

  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

}  // namespace velt
