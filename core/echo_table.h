#pragma once
// The echo record table: one record per observation image of the current
// directory and per line of the echo data file, in one ordered sequence.
//
// Order is insertion order until SortByTime reorders it; new records are
// always appended. Names are compared byte for byte and are unique in the
// table; lookups by name go through an index kept beside the sequence.
//
// The records themselves never move once added: the table order is a list
// of their places, so that sorting a year of records moves four bytes per
// record, not the record.
//
// Every text is held as bytes, exactly as it came: names as the directory
// listing or the data file gives them, values as the data file gives them
// or as the window stored them (cp932.h: ShownText, StoredText). A name
// that is not found as it stands is looked up in its other encoding too, so
// that an image listed in UTF-8 finds the line that a Windows machine wrote
// in cp932, and the other way round.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/directory_listing.h"
#include "core/file_names.h"
#include "core/name_index.h"

namespace velt {

// The echo record of one image. Entered values are held as texts, exactly as
// the main window stored them.
struct TEData0 {
  std::string FileName;       // image file name without directory; the key
  // The name as the directory lists it, when the listing spells it in the
  // other encoding than FileName (which the data file gave); empty otherwise.
  std::string ListedName;
  TObsTime ObsTime = NoStampTime;
  std::string SlotText;       // "YYYY/MM/DD hh:m0" or empty
  std::string EchoCount;      // decimal or empty
  std::string LongEchoCount;  // decimal or empty
  std::string ObsMinutes;     // observed minutes of the slot, decimal or empty
  std::string Memo;           // noise codes and free text; may hold commas
  std::string OtherCount;     // decimal or empty
  bool Marked = false;        // bookmark
  bool Edited = false;        // changed values were stored during this run
  bool FromFile = false;      // the values came from the echo data file
  bool PngPending = false;    // the image has not been recompressed this run

  // Only records with data are saved and listed; the others are unfilled.
  bool HasData() const { return Edited || FromFile; }
  // The name of the image file.
  const std::string& ImageName() const { return ListedName.empty() ? FileName : ListedName; }
};

// Records in an order, read only: a table's records in table order, or the
// records of a vector as they stand.
class RecordsInOrder {
public:
  RecordsInOrder(const std::vector<TEData0>& records) : records_(&records) {}  // NOLINT: implicit on purpose
  RecordsInOrder(const std::vector<TEData0>& records, const std::vector<std::uint32_t>& order)
      : records_(&records), order_(&order) {}

  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TEData0;
    using difference_type = std::ptrdiff_t;
    using pointer = const TEData0*;
    using reference = const TEData0&;
    const_iterator() = default;
    const_iterator(const RecordsInOrder* list, std::size_t at) : list_(list), at_(at) {}
    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return const_iterator(list_, at_++); }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

  private:
    const RecordsInOrder* list_ = nullptr;
    std::size_t at_ = 0;
  };

  std::size_t size() const { return order_ ? order_->size() : records_->size(); }
  bool empty() const { return size() == 0; }
  const TEData0& operator[](std::size_t i) const { return (*records_)[order_ ? (*order_)[i] : i]; }
  const TEData0& front() const { return (*this)[0]; }
  const TEData0& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

private:
  const std::vector<TEData0>* records_;
  const std::vector<std::uint32_t>* order_ = nullptr;  // none: the records' own order
};

// What the main window shows for an image.
struct TRecordFields {
  std::string SlotText;
  std::string EchoCount;
  std::string LongEchoCount;
  std::string ObsMinutes;
  std::string Memo;
  std::string OtherCount;
  bool Marked = false;
};

// Re-saves the image of that name; reports whether it did.
using RecompressHook = std::function<bool(const std::string& fileName)>;

class EchoTable {
public:
  // Empty table with the clock reference of the local date, read now.
  EchoTable();

  // Empties the table and takes the clock reference from the local date.
  void InitTable();
  // Empties the table and takes the given clock reference (tests).
  void InitTable(const ClockRef& clock);
  // Removes every record; the clock reference stays.
  void ClearTable();

  const ClockRef& Clock() const { return clock_; }

  // Appends a fresh record for each name that has no record yet, in list
  // order. Existing records keep their values and places (and learn the
  // listing's spelling of their name, ListedName).
  void AddFiles(const std::vector<std::string>& names);
  void AddFiles(const NameList& names);

  // The values of a record. A name that is not in the table gives what a
  // fresh record of that name would hold.
  TRecordFields GetRecord(std::string_view name) const;

  // Stores entered values. When any of the five texts differs from the stored
  // one, all five are stored, the record becomes Edited and, when its image
  // is still pending and a hook is installed, the hook is called with the
  // image name (a true answer clears PngPending). Then Marked takes the mark flag. An error of
  // the hook ends the call after the values are stored, before the mark.
  // A name that is not in the table gets a fresh record first, so that a
  // tally is never dropped.
  void CommitRecord(std::string_view name, std::string_view echo, std::string_view longEcho,
                    std::string_view minutes, std::string_view memo, std::string_view other,
                    bool mark);

  // The record of that name as CommitRecord with these values leaves it when
  // its hook does not fail (PngPending aside); a name that is not in the
  // table gives a fresh record so committed. The table is not changed.
  TEData0 CommittedRecord(std::string_view name, std::string_view echo, std::string_view longEcho,
                          std::string_view minutes, std::string_view memo, std::string_view other,
                          bool mark) const;

  void SetRecompressHook(RecompressHook hook) { hook_ = std::move(hook); }

  // Back to the fresh state: texts empty, minutes the default of the name,
  // Marked, Edited and FromFile clear; PngPending as it was. Unknown names
  // are ignored.
  void ResetRecord(std::string_view name);

  bool IsModified() const;  // any record Edited
  bool HasMarks() const;    // any record Marked

  // Exchange sort by ObsTime with a skip over runs of consecutive slots: a
  // record exactly ten minutes after the one before it is taken as in place.
  // A normal series of distinct slots ends fully sorted. The order is found
  // without rescanning the table (core/sort_by_time.h): a year of records
  // costs a logarithm per record. Only the list of places is reordered.
  void SortByTime();

  // The data line of every record with data, in table order, as the window
  // shows it (ShownDataLine).
  void ListDataLines(std::vector<std::string>& lines) const;
  // The names of the marked records, in table order, as the window shows
  // them.
  void ListMarked(std::vector<std::string>& names) const;

  // Searches from the record of the given name; an unknown name counts as a
  // place just past the last record. Results are image names (ImageName),
  // or empty.
  std::string NextUnfilled(std::string_view name) const;  // the start itself counts
  std::string PrevUnfilled(std::string_view name) const;
  std::string NextMarked(std::string_view name) const;    // the start itself does not count
  std::string PrevMarked(std::string_view name) const;

  // Read access in table order (text viewer, graph, tests). The view lasts
  // until the table next changes.
  RecordsInOrder Records() const { return RecordsInOrder(records_, order_); }
  std::size_t Size() const { return order_.size(); }
  const TEData0* Find(std::string_view name) const;

  // --- used by the echo data and mark list files ---

  // One line of the echo data file: updates the record of that name, or
  // appends one, with the values of the line; the record is FromFile, not
  // Marked and not PngPending. The slot text is made again from the name.
  void StoreFromFile(std::string_view name, std::string_view echo, std::string_view longEcho,
                     std::string_view other, std::string_view minutes, std::string_view memo);
  // Sets (or clears) Marked on the record of that name; false when there is
  // none.
  bool SetMarked(std::string_view name, bool marked = true);

  // --- used by the recovery journal ---

  // Values stored during an earlier run and not saved: the five texts of the
  // record of that name (appended fresh when there is none) become these,
  // and the record is Edited, as the commit that stored them left it. The
  // hook is not called: the image was handled when the values were stored.
  void StoreEdited(std::string_view name, std::string_view echo, std::string_view longEcho,
                   std::string_view minutes, std::string_view memo, std::string_view other);
  // Writes "0" into the empty counts of the record at that position, as
  // saving the data file does.
  void FillEmptyCounts(std::size_t position);
  // Room for that many records without moving them again.
  void Reserve(std::size_t records);

private:
  // Where the record of a name is kept in records_, or npos.
  std::size_t SlotOf(std::string_view name) const;
  // Position of a name in table order, or npos.
  std::size_t IndexOf(std::string_view name) const;
  TEData0& At(std::size_t position) { return records_[order_[position]]; }
  const TEData0& At(std::size_t position) const { return records_[order_[position]]; }
  TEData0 FreshRecord(std::string_view name) const;
  template <typename Names>
  void AddNames(const Names& names);
  std::size_t Append(TEData0 record);
  auto NameAt() const {
    return [this](std::size_t i) -> std::string_view { return records_[i].FileName; };
  }

  ClockRef clock_;
  std::vector<TEData0> records_;       // in the order they were added; never moved
  std::vector<std::uint32_t> order_;   // table position -> slot in records_
  std::vector<std::uint32_t> place_;   // slot in records_ -> table position
  std::vector<TObsTime> times_;        // the records' ObsTime, in table order, for the sort
  NameIndex index_;                    // name -> slot in records_
  RecompressHook hook_;
};

}  // namespace velt
