#pragma once
// The index of the echo record table: record name to position, as an open
// addressing hash table. The names themselves stay in the records; a slot
// holds the high half of the name's hash and the record's position, eight
// bytes, so that the index of a year of images (52,560 names) fits in half
// a megabyte and reading a data file or listing a directory stays linear.
//
// Every operation that needs a name takes nameAt(position), which gives the
// name of the record at a position. The table gives the place where it keeps
// a record, which sorting the table does not change.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace velt {

class NameIndex {
public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  void Clear() { slots_.assign(slots_.size(), Slot{}), size_ = 0; }

  // Room for count names without growing again.
  template <typename NameAt>
  void Reserve(std::size_t count, NameAt&& nameAt) {
    if (count * 2 > slots_.size()) Rehash(count * 2, nameAt);
  }

  // The position of the name, or npos.
  template <typename NameAt>
  std::size_t Find(std::string_view name, NameAt&& nameAt) const {
    if (slots_.empty()) return npos;
    const std::uint64_t hash = Hash(name);
    for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
      const Slot& slot = slots_[s];
      if (slot.Position == kEmpty) return npos;
      if (slot.Tag == Tag(hash) && nameAt(slot.Position) == name) return slot.Position;
    }
  }

  // Starts loading the place where the name's search begins, so that a
  // Find or Insert of it a little later does not wait for memory.
  void Prefetch(std::string_view name) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(name) & Mask()]);
  }

  // Adds a name that is not in the index yet.
  template <typename NameAt>
  void Insert(std::string_view name, std::size_t position, NameAt&& nameAt) {
    if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 64 : slots_.size() * 2, nameAt);
    Place(Hash(name), position);
    ++size_;
  }

private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t Tag = 0;
    std::uint32_t Position = kEmpty;
  };

  static std::uint64_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  // The high half of the hash; the low bits pick the first slot to look at.
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  std::size_t Mask() const { return slots_.size() - 1; }

  void Place(std::uint64_t hash, std::size_t position) {
    std::size_t s = hash & Mask();
    while (slots_[s].Position != kEmpty) s = (s + 1) & Mask();
    slots_[s] = Slot{Tag(hash), static_cast<std::uint32_t>(position)};
  }

  template <typename NameAt>
  void Rehash(std::size_t atLeast, NameAt&& nameAt) {
    std::size_t capacity = 64;
    while (capacity < atLeast) capacity *= 2;
    const std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    for (const Slot& slot : old) {
      if (slot.Position != kEmpty) Place(Hash(nameAt(slot.Position)), slot.Position);
    }
  }

  std::vector<Slot> slots_;  // a power of two, at most half full
  std::size_t size_ = 0;
};

}  // namespace velt
