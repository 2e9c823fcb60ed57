#include "core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "core/errors.h"

namespace velt {
namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all bytes; 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Flushes the data to the disk; a file that cannot be flushed (a pipe, a
// device) has nothing to flush.
int Flush(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

// A device or a pipe: written where it is, as it cannot be replaced.
void WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw FileError::FromErrno(path);
  int err = WriteAll(fd, bytes);
  if (err == 0) err = Flush(fd);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) throw FileError::FromErrno(path, err);
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the files are complete either way
  ::fsync(fd);
  ::close(fd);
}

// Temporary names: ".<name>.tmpXXXXXX", the name cut at kNameCut characters
// so that the temporary name stays a valid one.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTempInfix = ".tmp";
constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kNameCut = 64;

// A fresh hidden name beside target.
std::string NameBeside(const std::string& target) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = target.rfind('/') + 1;  // 0 without a directory
  std::string name = target.substr(0, slash) + "." + target.substr(slash, kNameCut) + std::string(kTempInfix);
  for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

constexpr int kNameAttempts = 100;

// The temporary file of a save, removed again unless it was renamed into
// place. Errors name the target: that is the file the user knows.
class TempFile {
public:
  // Creates the file beside target; existing is the target's status when
  // there is one, whose permission bits and owner the new file takes.
  TempFile(const std::string& target, const struct stat* existing) : target_(target) {
    const mode_t mode = existing ? existing->st_mode & 07777 : 0666;
    for (int attempt = 0; fd_ < 0; ++attempt) {
      path_ = NameBeside(target);
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
      if (fd_ < 0 && (errno != EEXIST || attempt == kNameAttempts)) {
        const int err = errno;
        path_.clear();
        throw FileError::FromErrno(target, err);
      }
    }
    if (existing) {
      // The process's mask may have cut bits the file had. A file system
      // without Unix rights (a memory card) refuses them, and another user's
      // file cannot be given away: neither is a reason to lose the save.
      (void)::fchmod(fd_, mode);
      if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
        (void)::fchown(fd_, existing->st_uid, existing->st_gid);
    }
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Writes, flushes and closes the file.
  void Complete(std::string_view bytes) {
    int err = WriteAll(fd_, bytes);
    if (err == 0) err = Flush(fd_);
    const int closing = ::close(fd_);
    fd_ = -1;
    if (closing != 0 && err == 0) err = errno;
    if (err != 0) throw FileError::FromErrno(target_, err);
  }

  // Renames the complete file over the target.
  void Replace() {
    if (::rename(path_.c_str(), target_.c_str()) != 0) throw FileError::FromErrno(target_);
    path_.clear();
  }

private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
};

// A second, hidden name for the file at path (a hard link), or empty where
// the file system has no hard links.
std::string LinkBeside(const std::string& path) {
  for (int attempt = 0; attempt <= kNameAttempts; ++attempt) {
    std::string name = NameBeside(path);
    if (::link(path.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

std::string TemporaryTarget(std::string_view name) {
  const std::size_t fixed = 1 + kTempInfix.size() + kRandomLetters;
  if (name.size() <= fixed || name.size() > fixed + kNameCut || name[0] != '.') return {};
  const std::string_view random = name.substr(name.size() - kRandomLetters);
  if (random.find_first_not_of(std::string_view(kLetters, sizeof kLetters - 1)) != std::string_view::npos) return {};
  if (name.substr(name.size() - kRandomLetters - kTempInfix.size(), kTempInfix.size()) != kTempInfix) return {};
  return std::string(name.substr(1, name.size() - fixed));
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  struct stat st {};
  std::string file = path;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw FileError::FromErrno(path, EISDIR);
    if (!S_ISREG(st.st_mode)) return WriteInPlace(path, bytes);
    if (::access(path.c_str(), W_OK) != 0) throw FileError::FromErrno(path);
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char resolved[PATH_MAX];
      if (!::realpath(path.c_str(), resolved)) throw FileError::FromErrno(path);
      file = resolved;
    }
  } else if (errno != ENOENT) {
    throw FileError::FromErrno(path);
  }
  TempFile temp(file, exists ? &st : nullptr);
  temp.Complete(bytes);
  temp.Replace();
  SyncDirectory(DirectoryOf(file));
}

void WriteFileBytesKeepingBackup(const std::string& path, const std::string& backupPath,
                                 std::string_view bytes) {
  struct stat st {};
  if (backupPath == path || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return WriteFileBytes(path, bytes);
  }
  // The name itself is what is rotated: a symbolic link moves to the backup
  // name as a link, and the new file takes its place.
  TempFile temp(path, &st);
  temp.Complete(bytes);

  // The previous file keeps its name until the new one is in place, under a
  // second hidden name that then becomes the backup, so that neither name
  // ever stands empty. A file system without hard links moves the previous
  // file aside first, and back when the new one cannot follow.
  const std::string previous = LinkBeside(path);
  if (previous.empty()) {
    const bool moved = ::rename(path.c_str(), backupPath.c_str()) == 0;
    try {
      temp.Replace();
    } catch (const FileError&) {
      if (moved) ::rename(backupPath.c_str(), path.c_str());
      throw;
    }
  } else {
    try {
      temp.Replace();
    } catch (const FileError&) {
      ::unlink(previous.c_str());
      throw;
    }
    // An older backup is replaced; one that cannot be (a directory of that
    // name) leaves the save without a backup, as it always did.
    if (::rename(previous.c_str(), backupPath.c_str()) != 0) ::unlink(previous.c_str());
  }
  SyncDirectory(DirectoryOf(path));
}

}  // namespace velt
