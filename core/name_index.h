#pragma once
// The index of the echo record table: record name to position, as an open
// addressing hash table of (hash, position) slots. The names themselves stay
// in the records; a lookup compares against the record a slot points to.
// Compact slots keep a year of images (52,560 names) in a few megabytes, so
// reading a data file and listing a directory stay linear in practice.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velt {

class NameIndex {
public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  void Clear() { slots_.assign(slots_.size(), Slot{}), size_ = 0; }

  void Reserve(std::size_t count) {
    if (count * 2 > slots_.size()) Rehash(count * 2);
  }

  // The position of name, where nameAt(position) gives the name stored there.
  template <typename NameAt>
  std::size_t Find(std::string_view name, NameAt&& nameAt) const {
    if (slots_.empty()) return npos;
    const std::uint64_t hash = Hash(name);
    for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
      const Slot& slot = slots_[s];
      if (slot.Position == npos) return npos;
      if (slot.Hash == hash && nameAt(slot.Position) == name) return slot.Position;
    }
  }

  // Adds a name that is not in the index yet.
  void Insert(std::string_view name, std::size_t position) {
    if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 64 : slots_.size() * 2);
    Place(Slot{Hash(name), position});
    ++size_;
  }

  // Two records exchanged their places: the name that was at a is now at b
  // and the other way round.
  void Exchange(std::string_view nameNowAtA, std::size_t a, std::string_view nameNowAtB,
                std::size_t b) {
    Slot& slotOfOldA = SlotOf(Hash(nameNowAtB), a);
    Slot& slotOfOldB = SlotOf(Hash(nameNowAtA), b);
    slotOfOldA.Position = b;
    slotOfOldB.Position = a;
  }

private:
  struct Slot {
    std::uint64_t Hash = 0;
    std::size_t Position = npos;
  };

  static std::uint64_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  std::size_t Mask() const { return slots_.size() - 1; }

  Slot& SlotOf(std::uint64_t hash, std::size_t position) {
    for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
      if (slots_[s].Hash == hash && slots_[s].Position == position) return slots_[s];
    }
  }

  void Place(Slot slot) {
    std::size_t s = slot.Hash & Mask();
    while (slots_[s].Position != npos) s = (s + 1) & Mask();
    slots_[s] = slot;
  }

  void Rehash(std::size_t atLeast) {
    std::size_t capacity = 64;
    while (capacity < atLeast) capacity *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    for (const Slot& slot : old) {
      if (slot.Position != npos) Place(slot);
    }
  }

  std::vector<Slot> slots_;  // size a power of two, at most half full
  std::size_t size_ = 0;
};

}  // namespace velt
