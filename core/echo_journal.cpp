#include "core/echo_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/echo_data_file.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/text_file.h"

namespace velt {

std::string FormatJournalLine(const TEData0& record) {
  const std::string data = DataFileLine(record);
  std::string line;
  line.reserve(data.size() + 3);
  line.push_back(record.Edited ? 'E' : record.FromFile ? 'F' : 'N');
  line.push_back(record.Marked ? 'M' : '-');
  line.push_back(',');
  line.append(data);
  return line;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
  if (line.size() < 3 || line[2] != ',') return std::nullopt;
  if (line.find('\0') != std::string_view::npos) return std::nullopt;
  const char state = line[0], mark = line[1];
  if (state != 'E' && state != 'F' && state != 'N') return std::nullopt;
  if (mark != 'M' && mark != '-') return std::nullopt;
  const DataLineFields f = ParseDataLine(line.substr(3));
  if (f.Count < 7 || f.FileName.empty()) return std::nullopt;
  JournalEntry entry;
  entry.State = state;
  entry.Marked = mark == 'M';
  entry.FileName = f.FileName;
  entry.EchoCount = f.EchoCount;
  entry.LongEchoCount = f.LongEchoCount;
  entry.OtherCount = f.OtherCount;
  entry.ObsMinutes = f.ObsMinutes;
  entry.Memo = f.Memo;
  return entry;
}

JournalContents ReadJournal(const std::string& path) {
  JournalContents contents;
  if (!FileExists(path)) return contents;
  const std::string text = ReadFileBytes(path);
  const std::vector<std::string_view> lines = SplitLines(text);
  // A last line without its line end was cut short by a crash or a full
  // disk: whatever it seems to hold, it is not what was stored.
  const bool cutShort = !text.empty() && text.back() != '\n';
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<JournalEntry> entry;
    if (!(cutShort && i + 1 == lines.size())) entry = ParseJournalLine(lines[i]);
    if (entry) {
      contents.Entries.push_back(std::move(*entry));
    } else {
      ++contents.Damaged;
    }
  }
  return contents;
}

void ReplayJournal(EchoTable& table, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries) {
    switch (e.State) {
      case 'E':
        table.StoreEdited(e.FileName, e.EchoCount, e.LongEchoCount, e.ObsMinutes, e.Memo, e.OtherCount);
        break;
      case 'N': table.ResetRecord(e.FileName); break;
      default: break;  // the values are the data file's
    }
    table.SetMarked(e.FileName, e.Marked);
  }
}

// ---------------------------------------------------------------------------
// The file

EchoJournal::~EchoJournal() {
  // The worker flushes what is pending, then ends; the file is closed after.
  if (flusher_.joinable()) {
    flusher_.request_stop();
    flusher_.join();
  }
  if (fd_ >= 0) ::close(fd_);
}

void EchoJournal::SetDirectory(const std::string& dir) {
  if (dir == dir_) return;
  Close();
  dir_ = dir;
}

std::string EchoJournal::Path() const {
  return dir_.empty() ? std::string(JournalFileName) : dir_ + "/" + JournalFileName;
}

void EchoJournal::Open() {
  const std::string path = Path();
  bool created = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd < 0) throw FileError::FromErrno(path);
  if (!created) {
    // A file that a crash left with a line cut short gets a NUL and a line
    // end, so that the next line stands on its own and the cut one reads as
    // damaged, as it is.
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char last[2] = {0, 0};
    const off_t size = reader >= 0 ? ::lseek(reader, 0, SEEK_END) : 0;
    const bool ended = size <= 0 || (::pread(reader, last, 1, size - 1) == 1 && last[0] == '\n');
    if (reader >= 0) ::close(reader);
    if (!ended && ::write(fd, "\0\r\n", 3) != 3) {
      const int err = errno;
      ::close(fd);
      throw FileError::FromErrno(path, err);
    }
  }
  if (!flusher_.joinable()) flusher_ = std::jthread([this](std::stop_token stop) { Flusher(stop); });
  const std::lock_guard lock(mutex_);
  fd_ = fd;
  if (created) newFileDir_ = dir_.empty() ? "." : dir_;
}

void EchoJournal::Close() {
  const std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  if (dirty_) {
    retired_.push_back(fd_);
  } else {
    ::close(fd_);
  }
  fd_ = -1;
}

void EchoJournal::Append(std::string_view line) {
  if (fd_ < 0) Open();
  std::string bytes;
  bytes.reserve(line.size() + 2);
  bytes.append(line).append("\r\n");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int err = n < 0 ? errno : ENOSPC;
    // Cut off the part of the line that was written: the file holds whole
    // lines only.
    if (done > 0) {
      const off_t size = ::lseek(fd_, 0, SEEK_END);
      if (size >= off_t(done) && ::ftruncate(fd_, size - off_t(done)) != 0) {
        // The line stays cut short; reading the journal skips it.
      }
    }
    throw FileError::FromErrno(Path(), err);
  }
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    wake = !std::exchange(dirty_, true);  // a worker already gathering needs no call
    ++appended_;
  }
  if (wake) wake_.notify_one();
}

void EchoJournal::Rewrite(const std::vector<std::string>& lines) {
  Close();
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  WriteFileBytes(Path(), text);
}

void EchoJournal::Remove() {
  Close();
  const std::string path = Path();
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
  const int err = errno;
  if (::truncate(path.c_str(), 0) == 0) return;
  throw FileError::FromErrno(path, err);
}

void EchoJournal::SetAside() {
  Close();
  const std::string path = Path();
  if (::rename(path.c_str(), (path + ".bak").c_str()) == 0 || errno == ENOENT) return;
  throw FileError::FromErrno(path);
}

void EchoJournal::WaitFlushed() {
  std::unique_lock lock(mutex_);
  flushNow_ = true;
  wake_.notify_one();
  flushedCv_.wait(lock, [this] { return flushed_ >= appended_; });
}

void EchoJournal::Flusher(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Stopping still flushes what was appended before.
    wake_.wait(lock, stop, [this] { return dirty_; });
    if (!dirty_) return;
    // The lines of the next moment go with this one's flush. A flush per
    // line would make the lines that follow wait for it: an append that
    // grows the file waits for the file system's commit that a flush forces.
    wake_.wait_for(lock, stop, FlushDelay, [this] { return flushNow_; });
    flushNow_ = false;
    dirty_ = false;
    const unsigned long upTo = appended_;
    const int copy = fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    std::vector<int> retired = std::exchange(retired_, {});
    const std::string newDir = std::exchange(newFileDir_, {});
    lock.unlock();
    // A failed flush has no one to tell: the lines are in the file, which a
    // killed process keeps; only a power cut could cost them.
    for (const int fd : retired) {
      ::fdatasync(fd);
      ::close(fd);
    }
    if (copy >= 0) {
      ::fdatasync(copy);
      ::close(copy);
    }
    if (!newDir.empty()) {
      const int dirFd = ::open(newDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
      }
    }
    lock.lock();
    flushed_ = upTo;
    flushedCv_.notify_all();
  }
}

}  // namespace velt
