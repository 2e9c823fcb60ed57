#pragma once
// The recovery journal, ".veltdata.journal" in the image directory: the
// changes of records stored since "veltdata.csv" was last saved there, so
// that a killed process, a crash or a power cut costs no tally.
//
// One line per change of a record (a commit that changed its values or its
// bookmark, a reset), holding the record's whole state after the change;
// CR LF after every line; bytes as the record holds them (cp932, names as
// the listing gives them), like the data file. A line is the state, the mark
// and "," followed by the record's line of the data file (DataFileLine):
//
//   EM,2612130010.png,2026/12/13 00:10,3,1,0,10,NS,雨     (the memo in cp932)
//
//   first letter, the state   E  values stored during the run (Edited): the
//                                line's values are the record's
//                             F  values from the data file, unchanged: only
//                                the mark counts
//                             N  no data (a fresh record, or one reset)
//   second letter, the mark   M  marked;  -  not
//
// Later lines of a record win. A line is in the file (one write(2), no
// buffer of the process's own) when Append returns, so a killed process
// loses nothing; a worker thread flushes it to the device (fdatasync) with
// the lines of the next half second, so stepping never waits for the disk
// and a power cut loses at most the last second.
//
// The journal is no second data file: a save of the data file into its
// directory removes it, so it never holds more than the changes since the
// last save, and nothing else reads it. The data file, the mark list and the
// settings are written exactly as without it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/echo_table.h"

namespace velt {

// The journal's name, in the image directory (hidden, never "*.png").
inline constexpr const char* JournalFileName = ".veltdata.journal";

// One line of the journal, read back.
struct JournalEntry {
  char State = 'N';  // 'E', 'F' or 'N' (above)
  bool Marked = false;
  std::string FileName, EchoCount, LongEchoCount, OtherCount, ObsMinutes, Memo;
};

// The line of a record's state, without line end.
std::string FormatJournalLine(const TEData0& record);

// The entry of a line, or nothing when the line is damaged: a state or mark
// that is none of the above, fewer than seven fields, no name, a NUL byte.
std::optional<JournalEntry> ParseJournalLine(std::string_view line);

struct JournalContents {
  std::vector<JournalEntry> Entries;  // in file order
  std::size_t Damaged = 0;            // lines skipped, a last line cut short included
};

// Reads the journal at path; a missing file holds nothing. Throws FileError
// when it cannot be read.
JournalContents ReadJournal(const std::string& path);

// Brings the records named in the entries to the state the entries give, in
// order: the values of an E entry (the record becomes Edited; one that is
// not in the table is appended), a reset for an N entry, then the mark.
void ReplayJournal(EchoTable& table, const std::vector<JournalEntry>& entries);

// The journal file of one image directory, written by one thread (the
// window's) and flushed by a worker of its own.
class EchoJournal {
public:
  // How long the worker gathers lines before it flushes them.
  static constexpr std::chrono::milliseconds FlushDelay{500};

  EchoJournal() = default;
  ~EchoJournal();
  EchoJournal(const EchoJournal&) = delete;
  EchoJournal& operator=(const EchoJournal&) = delete;

  // The journal of the image directory dir (a full path) from now on; the
  // previous one is closed as it stands. No file is made before the first
  // Append.
  void SetDirectory(const std::string& dir);
  const std::string& Directory() const { return dir_; }
  // dir/.veltdata.journal
  std::string Path() const;

  // Writes the line and CR LF with one write(2), making the file when it
  // does not exist. Throws FileError when the file cannot be made or
  // written; a line written in part is cut off again, so the file holds
  // whole lines only.
  void Append(std::string_view line);
  // Replaces the file with these lines (written safely: temporary file,
  // flush, rename); the appends go on after them. Throws FileError.
  void Rewrite(const std::vector<std::string>& lines);
  // Removes the file: after a save, or when the observer discards the
  // values. One that cannot be removed is emptied. A missing file is fine.
  // Throws FileError when the file stays with lines in it.
  void Remove();
  // Moves the file aside to its name plus ".bak", replacing an older one.
  // Throws FileError when it cannot.
  void SetAside();

  // Waits until every line appended so far has been flushed to the device
  // (tests, benchmarks).
  void WaitFlushed();

private:
  void Open();
  // Closes the file; lines not yet flushed are flushed by the worker first.
  void Close();
  void Flusher(std::stop_token stop);

  std::string dir_;
  // The open file, or -1. Only the owner's thread changes it, under mutex_;
  // the flusher copies it (dup) under mutex_ and flushes the copy, so the
  // file may be closed at any time.
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool dirty_ = false;         // lines appended and not yet flushed
  bool flushNow_ = false;      // WaitFlushed: no delay
  std::string newFileDir_;     // a directory whose new entry (the file's) is still to flush
  std::vector<int> retired_;   // closed by the owner, to be flushed and closed by the worker
  unsigned long appended_ = 0;  // lines appended, and flushed: for WaitFlushed
  unsigned long flushed_ = 0;
  std::condition_variable flushedCv_;
  std::jthread flusher_;  // started with the first file; last member: it stops first
};

}  // namespace velt
