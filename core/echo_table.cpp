/*
 * Keeps echo records in records_ in the order they were added and never reorders that vector;
 * order_ maps a table position to a slot there, place_ maps a slot back to its position, times_
 * holds each ObsTime by table position, and index_ maps a name to its slot. Append is the only
 * place that grows all four together, so they always have the same length. Lookups go through
 * SlotOf, which tries the exact bytes and then the name's other spellings. SortByTime rewrites
 * only order_, times_ and place_, so slots and the index stay valid across a sort.
 */
#include "core/echo_table.h"

#include <utility>

#include "core/cp932.h"
#include "core/echo_data_file.h"
#include "core/sort_by_time.h"

namespace velt {

namespace {
// The not-found value for slots and positions; SlotOf compares index_.Find's result against it.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
}

EchoTable::EchoTable() : clock_(LocalClockRef()) {}

void EchoTable::InitTable() { InitTable(LocalClockRef()); }

void EchoTable::InitTable(const ClockRef& clock) {
  ClearTable();
  clock_ = clock;
}

void EchoTable::Reserve(std::size_t records) {
  records_.reserve(records);
  order_.reserve(records);
  place_.reserve(records);
  times_.reserve(records);
  // The index gets NameAt because it holds slots, not names, and reads a slot's name from
  // records_.
  index_.Reserve(records, NameAt());
}

void EchoTable::ClearTable() {
  records_.clear();
  order_.clear();
  place_.clear();
  times_.clear();
  index_.Clear();
}

std::size_t EchoTable::IndexOf(std::string_view name) const {
  const std::size_t slot = SlotOf(name);
  return slot == npos ? npos : place_[slot];
}

std::size_t EchoTable::SlotOf(std::string_view name) const {
  // The exact bytes are tried first; each other spelling is tried in turn, and the first hit wins.
  std::size_t i = index_.Find(name, NameAt());
  if (i != npos) return i;
  for (const std::string& spelling : OtherSpellings(name)) {
    i = index_.Find(spelling, NameAt());
    if (i != npos) return i;
  }
  return npos;
}

const TEData0* EchoTable::Find(std::string_view name) const {
  const std::size_t i = SlotOf(name);
  return i == npos ? nullptr : &records_[i];
}

TEData0 EchoTable::FreshRecord(std::string_view name) const {
  TEData0 record;
  record.FileName = std::string(name);
  record.ObsTime = NameToTime(name, clock_);
  record.SlotText = SlotTextOf(name, clock_);
  record.ObsMinutes = DefaultMinutes(name);
  // PngPending starts true, so the first commit that changes the values calls the recompress hook;
  // Edited and FromFile stay false, so the record counts as unfilled.
  record.PngPending = true;
  return record;
}

std::size_t EchoTable::Append(TEData0 record) {
  // The new slot is the old size. With three records the slot is 3, and it takes the last position
  // even after a sort, because order_ and records_ always have the same length.
  const auto slot = static_cast<std::uint32_t>(records_.size());
  order_.push_back(slot);
  place_.push_back(static_cast<std::uint32_t>(order_.size() - 1));
  times_.push_back(record.ObsTime);
  records_.push_back(std::move(record));
  // The index is told only after push_back, so NameAt can already read the new record's name.
  index_.Insert(records_[slot].FileName, slot, NameAt());
  return slot;
}

template <typename Names>
void EchoTable::AddNames(const Names& names) {
  constexpr std::size_t ahead = 8;  // names whose index place is loaded ahead
  if (records_.empty()) {
    // Start-up without a data file: every name is new, unless listed twice.
    Reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Loading the index place of the name eight steps ahead overlaps its memory wait with the
      // current lookup.
      if (i + ahead < names.size()) index_.Prefetch(names[i + ahead]);
      // The lookup is still needed here: a name listed twice, or in both spellings, would
      // otherwise get two records.
      if (SlotOf(names[i]) == npos) Append(FreshRecord(names[i]));
    }
    return;
  }
  // Names already in the table learn their spelling; the others are added
  // in a second pass, once the table has room for exactly them.
  std::vector<std::uint32_t> missing;
  std::uint32_t at = 0;
  for (std::string_view name : names) {
    const std::size_t i = SlotOf(name);
    if (i == npos) {
      missing.push_back(at);
    } else if (records_[i].FileName != name && records_[i].ListedName.empty()) {
      records_[i].ListedName = name;
    }
    ++at;
  }
  Reserve(records_.size() + missing.size());
  for (std::uint32_t i : missing) {
    const std::string_view name = names[i];
    // This is checked again because missing can hold the same name twice; after the first Append
    // the second is found.
    if (SlotOf(name) == npos) Append(FreshRecord(name));  // the list may name it twice
  }
}

void EchoTable::AddFiles(const std::vector<std::string>& names) { AddNames(names); }

void EchoTable::AddFiles(const NameList& names) { AddNames(names); }

TRecordFields EchoTable::GetRecord(std::string_view name) const {
  const TEData0* found = Find(name);
  // The fresh record is built only for an unknown name; otherwise an empty placeholder keeps r
  // bound to something.
  const TEData0 fresh = found ? TEData0{} : FreshRecord(name);
  const TEData0& r = found ? *found : fresh;
  return TRecordFields{r.SlotText, r.EchoCount, r.LongEchoCount, r.ObsMinutes,
                       r.Memo,     r.OtherCount, r.Marked};
}

namespace {

// Stores the five texts when any of them differs; true when they did.
bool StoreValues(TEData0& r, std::string_view echo, std::string_view longEcho, std::string_view minutes,
                 std::string_view memo, std::string_view other) {
  // When nothing differs the record is untouched: Edited keeps its value and the caller skips the
  // hook.
  if (r.EchoCount == echo && r.LongEchoCount == longEcho && r.ObsMinutes == minutes && r.Memo == memo &&
      r.OtherCount == other)
    return false;
  r.EchoCount = echo;
  r.LongEchoCount = longEcho;
  r.ObsMinutes = minutes;
  r.Memo = memo;
  r.OtherCount = other;
  r.Edited = true;
  return true;
}

}  // namespace

void EchoTable::CommitRecord(std::string_view name, std::string_view echo,
                             std::string_view longEcho, std::string_view minutes,
                             std::string_view memo, std::string_view other, bool mark) {
  std::size_t i = SlotOf(name);
  if (i == npos) i = Append(FreshRecord(name));
  TEData0& r = records_[i];
  // The hook runs only on a real change of a pending image; if it throws, the values are already
  // stored and Marked keeps its old value.
  if (StoreValues(r, echo, longEcho, minutes, memo, other) && r.PngPending && hook_) {
    // The hook may throw: the values stay stored, the mark is not taken.
    const std::string fileName = r.ImageName();
    if (hook_(fileName)) records_[i].PngPending = false;
  }
  records_[i].Marked = mark;
}

TEData0 EchoTable::CommittedRecord(std::string_view name, std::string_view echo, std::string_view longEcho,
                                   std::string_view minutes, std::string_view memo, std::string_view other,
                                   bool mark) const {
  const TEData0* found = Find(name);
  // This works on a copy, so PngPending and the hook are left as they stand.
  TEData0 r = found ? *found : FreshRecord(name);
  StoreValues(r, echo, longEcho, minutes, memo, other);
  r.Marked = mark;
  return r;
}

void EchoTable::StoreEdited(std::string_view name, std::string_view echo, std::string_view longEcho,
                            std::string_view minutes, std::string_view memo, std::string_view other) {
  std::size_t i = SlotOf(name);
  if (i == npos) i = Append(FreshRecord(name));
  StoreValues(records_[i], echo, longEcho, minutes, memo, other);
  // Edited is set even when StoreValues found nothing to change, so a replayed E entry always
  // leaves the record Edited.
  records_[i].Edited = true;
}

void EchoTable::ResetRecord(std::string_view name) {
  const std::size_t i = SlotOf(name);
  if (i == npos) return;
  TEData0& r = records_[i];
  r.EchoCount.clear();
  r.LongEchoCount.clear();
  r.Memo.clear();
  r.OtherCount.clear();
  // PngPending is deliberately left as it was.
  r.ObsMinutes = DefaultMinutes(r.FileName);
  r.Marked = false;
  r.Edited = false;
  r.FromFile = false;
}

bool EchoTable::IsModified() const {
  for (const TEData0& r : records_) {
    if (r.Edited) return true;
  }
  return false;
}

bool EchoTable::HasMarks() const {
  for (const TEData0& r : records_) {
    if (r.Marked) return true;
  }
  return false;
}

void EchoTable::SortByTime() {
  const std::vector<std::uint32_t> order = SortByTimeOrder(times_);
  bool moves = false;
  // When the sort order is the identity nothing is rewritten.
  for (std::size_t i = 0; i < order.size() && !moves; ++i) moves = order[i] != i;
  if (!moves) return;
  // Only the places move: the record that comes to position i is the one
  // that was at order[i].
  std::vector<std::uint32_t> newOrder(order.size());
  std::vector<TObsTime> newTimes(order.size());
  // With order {2,0,1}, position 0 takes the slot that was at position 2, and place_ of that slot
  // becomes 0.
  for (std::size_t i = 0; i < order.size(); ++i) {
    newOrder[i] = order_[order[i]];
    newTimes[i] = times_[order[i]];
    place_[newOrder[i]] = static_cast<std::uint32_t>(i);
  }
  order_ = std::move(newOrder);
  times_ = std::move(newTimes);
}

void EchoTable::ListDataLines(std::vector<std::string>& lines) const {
  lines.clear();
  for (const TEData0& r : Records()) {
    if (r.HasData()) lines.push_back(ShownDataLine(r));
  }
}

void EchoTable::ListMarked(std::vector<std::string>& names) const {
  names.clear();
  for (const TEData0& r : Records()) {
    if (r.Marked) names.push_back(ShownName(r.FileName));
  }
}

std::string EchoTable::NextUnfilled(std::string_view name) const {
  // The start itself is checked first, so an unfilled current record is returned as is; an unknown
  // name finds nothing.
  const std::size_t start = IndexOf(name);
  if (start == npos) return {};
  for (std::size_t i = start; i < Size(); ++i) {
    if (!At(i).HasData()) return At(i).ImageName();
  }
  return {};
}

std::string EchoTable::PrevUnfilled(std::string_view name) const {
  std::size_t start = IndexOf(name);
  if (start == npos) start = Size();
  // i-- > 0 tests before decrementing, so the search starts one before start, and from the last
  // record for an unknown name.
  for (std::size_t i = start; i-- > 0;) {
    if (!At(i).HasData()) return At(i).ImageName();
  }
  return {};
}

std::string EchoTable::NextMarked(std::string_view name) const {
  const std::size_t start = IndexOf(name);
  if (start == npos) return {};
  // The search starts one past start, so the current record is skipped.
  for (std::size_t i = start + 1; i < Size(); ++i) {
    if (At(i).Marked) return At(i).ImageName();
  }
  return {};
}

std::string EchoTable::PrevMarked(std::string_view name) const {
  std::size_t start = IndexOf(name);
  if (start == npos) start = Size();
  for (std::size_t i = start; i-- > 0;) {
    if (At(i).Marked) return At(i).ImageName();
  }
  return {};
}

void EchoTable::StoreFromFile(std::string_view name, std::string_view echo,
                              std::string_view longEcho, std::string_view other,
                              std::string_view minutes, std::string_view memo) {
  std::size_t i = SlotOf(name);
  if (i == npos) {
    // FreshRecord is not used here, so PngPending stays false and the minutes come from the line.
    TEData0 record;
    record.FileName = std::string(name);
    record.ObsTime = NameToTime(name, clock_);
    i = Append(std::move(record));
  }
  TEData0& r = records_[i];
  r.SlotText = SlotTextOf(name, clock_);
  r.EchoCount = echo;
  r.LongEchoCount = longEcho;
  r.OtherCount = other;
  r.ObsMinutes = minutes;
  r.Memo = memo;
  r.FromFile = true;
  // The mark is cleared; marks from the mark list come later through SetMarked.
  r.Marked = false;
  r.PngPending = false;
}

bool EchoTable::SetMarked(std::string_view name, bool marked) {
  const std::size_t i = SlotOf(name);
  if (i == npos) return false;
  records_[i].Marked = marked;
  return true;
}

void EchoTable::FillEmptyCounts(std::size_t position) {
  // The position is a table position and is mapped through order_ to its slot.
  TEData0& r = At(position);
  if (r.EchoCount.empty()) r.EchoCount.push_back('0');
  if (r.LongEchoCount.empty()) r.LongEchoCount.push_back('0');
  if (r.OtherCount.empty()) r.OtherCount.push_back('0');
}

}  // namespace velt
