/*
 * Reads a file's bytes with POSIX calls up to a byte cap, and splits text into line views that
 * point into the caller's text, so that text must outlive the returned lines.
 */
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/errors.h"

namespace velt {

std::string ReadFileBytes(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError::FromErrno(path);
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    // The reservation is made only when fstat gives a positive size, and is capped at limit so a
    // huge file reserves no more than will be read.
    bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
  }
  char buffer[65536];
  while (bytes.size() < limit) {
    // Each read asks for no more than remains under limit, so bytes never grows past it: with
    // limit 100 and 70 read, the next read asks for 30.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved before close, which may overwrite it.
      const int err = errno;
      ::close(fd);
      throw FileError::FromErrno(path, err);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::size_t len = end - start;
    // One CR before the line end is dropped: "a\r\nb" gives "a" and "b".
    if (len > 0 && text[end - 1] == '\r') --len;
    lines.push_back(text.substr(start, len));
    start = next;
  }
  return lines;
}

}  // namespace velt
