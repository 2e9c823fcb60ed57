#include "core/sort_by_time.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

namespace velt {
namespace {

constexpr std::uint32_t Nil = 0xFFFFFFFF;
constexpr std::size_t None = static_cast<std::size_t>(-1);

// Keys in 32 bits that order and tie exactly as the times do: the offset
// from the earliest time when the times span less than 2^32 minutes (a
// stamp-less record takes the largest key), otherwise the rank.
std::vector<std::uint32_t> OrderKeys(std::span<const TObsTime> times) {
  constexpr std::uint32_t Latest = 0xFFFFFFFF;
  TObsTime earliest = NoStampTime, latest = 0;
  bool anyTime = false;
  for (TObsTime t : times) {
    if (t == NoStampTime) continue;
    earliest = anyTime ? std::min(earliest, t) : t;
    latest = anyTime ? std::max(latest, t) : t;
    anyTime = true;
  }
  std::vector<std::uint32_t> keys(times.size());
  if (!anyTime || latest - earliest < TObsTime{Latest}) {
    for (std::size_t i = 0; i < times.size(); ++i)
      keys[i] = times[i] == NoStampTime ? Latest : static_cast<std::uint32_t>(times[i] - earliest);
    return keys;
  }
  std::vector<TObsTime> sorted(times.begin(), times.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (std::size_t i = 0; i < times.size(); ++i)
    keys[i] = static_cast<std::uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), times[i]) - sorted.begin());
  return keys;
}

// The record numbers first .. last - 1, for a range-for (iota_view is not
// usable with every compiler the project builds with).
struct IdRun {
  struct Iterator {
    std::uint32_t id;
    std::uint32_t operator*() const { return id; }
    Iterator& operator++() {
      ++id;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return id != other.id; }
  };
  std::uint32_t first, last;
  Iterator begin() const { return {first}; }
  Iterator end() const { return {last}; }
};

// The rest of the table after the cursor, in table order, as a treap whose
// nodes are the records themselves (node i is record i). Each subtree knows
// its size, its earliest key, the keys of its first and last records and how
// many records from its start fall strictly in time one after another.
// Places are counted from the start of the rest.
class RestTree {
public:
  // The nodes are made when the first tree is built: a table may never
  // need one.
  explicit RestTree(std::span<const std::uint32_t> keys) : keys_(keys) {}

  // The tree of the records first .. last - 1, in that order.
  std::uint32_t Build(std::uint32_t first, std::uint32_t last) {
    return Build(IdRun{first, last});
  }

  // The tree of the records ids, in that order, wherever they were before.
  template <class Ids>
  std::uint32_t Build(const Ids& ids) {
    if (nodes_.empty()) {
      nodes_.resize(keys_.size());
      for (std::size_t id = 0; id < keys_.size(); ++id) nodes_[id].Key = keys_[id];
    }
    // A treap is the Cartesian tree of its priorities: one pass with a stack
    // of the right spine; a node leaves the stack complete.
    std::vector<std::uint32_t> spine;
    for (const std::uint32_t id : ids) {
      Node& node = nodes_[id];
      std::uint32_t below = Nil;
      while (!spine.empty() && Priority(spine.back()) < Priority(id)) {
        below = spine.back();
        spine.pop_back();
        Pull(below);
      }
      node.Left = below;
      node.Right = Nil;
      if (!spine.empty()) nodes_[spine.back()].Right = id;
      spine.push_back(id);
    }
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) Pull(*it);
    return spine.empty() ? Nil : spine.front();
  }

  // Whether the times of a tree that is not empty fall strictly throughout.
  bool FallsThroughout(std::uint32_t tree) const { return nodes_[tree].Falling == nodes_[tree].Size; }

  std::size_t Size(std::uint32_t tree) const { return tree == Nil ? 0 : nodes_[tree].Size; }
  // The first record of a tree that is not empty.
  std::uint32_t Front(std::uint32_t tree) const {
    while (nodes_[tree].Left != Nil) tree = nodes_[tree].Left;
    return tree;
  }

  // Removes the first record of a tree that is not empty and returns it.
  std::uint32_t PopFront(std::uint32_t& tree) {
    Node& node = nodes_[tree];
    if (node.Left == Nil) {
      const std::uint32_t first = tree;
      tree = node.Right;
      return first;
    }
    const std::uint32_t first = PopFront(node.Left);
    Pull(tree);
    return first;
  }

  // The records of tree a, then those of tree b.
  std::uint32_t Join(std::uint32_t a, std::uint32_t b) { return Merge(a, b); }

  std::uint32_t LastKey(std::uint32_t tree) const { return nodes_[tree].Last; }

  // The records of a tree in order.
  void Flatten(std::uint32_t tree, std::vector<std::uint32_t>& out) const {
    if (tree == Nil) return;
    Flatten(nodes_[tree].Left, out);
    out.push_back(tree);
    Flatten(nodes_[tree].Right, out);
  }

  // The place of the first record at or after `from` whose key is below
  // `key`, or None.
  std::size_t FirstBelow(std::uint32_t tree, std::size_t from, std::uint32_t key) const {
    if (tree == Nil) return None;
    const Node& node = nodes_[tree];
    if (node.Min >= key) return None;
    if (from == 0 && node.First < key) return 0;
    const std::size_t left = Size(node.Left);
    if (from < left) {
      const std::size_t found = FirstBelow(node.Left, from, key);
      if (found != None) return found;
    }
    if (from <= left && node.Key < key) return left;
    const std::size_t found = FirstBelow(node.Right, from > left ? from - left - 1 : 0, key);
    return found == None ? None : left + 1 + found;
  }

  // How many records from place `at` on fall strictly one after another,
  // and whether they reach the end of the tree.
  struct Stretch {
    std::size_t Length;
    bool ToEnd;
  };
  Stretch FallingFrom(std::uint32_t tree, std::size_t at) const {
    const Node& node = nodes_[tree];
    if (at == 0) return {node.Falling, node.Falling == node.Size};
    const std::size_t left = Size(node.Left);
    if (at > left) return FallingFrom(node.Right, at - left - 1);
    Stretch s{1, true};
    if (at < left) {
      s = FallingFrom(node.Left, at);
      if (!s.ToEnd) return s;
      if (nodes_[node.Left].Last <= node.Key) return {s.Length, false};
      ++s.Length;
    }
    if (node.Right == Nil) return s;
    const Node& right = nodes_[node.Right];
    if (node.Key <= right.First) return {s.Length, false};
    return {s.Length + right.Falling, right.Falling == right.Size};
  }

  // Removes the record at a place and returns it.
  std::uint32_t EraseAt(std::uint32_t& tree, std::size_t at) {
    Node& node = nodes_[tree];
    const std::size_t left = Size(node.Left);
    if (at == left) {
      const std::uint32_t erased = tree;
      tree = Merge(node.Left, node.Right);
      return erased;
    }
    const std::uint32_t erased = at < left ? EraseAt(node.Left, at) : EraseAt(node.Right, at - left - 1);
    Pull(tree);
    return erased;
  }

  // Puts a record at a place.
  void InsertAt(std::uint32_t& tree, std::size_t at, std::uint32_t id) {
    if (tree == Nil || Priority(id) > Priority(tree)) {
      auto [before, after] = Split(tree, at);
      nodes_[id].Left = before;
      nodes_[id].Right = after;
      Pull(id);
      tree = id;
      return;
    }
    Node& node = nodes_[tree];
    const std::size_t left = Size(node.Left);
    if (at <= left) {
      InsertAt(node.Left, at, id);
    } else {
      InsertAt(node.Right, at - left - 1, id);
    }
    Pull(tree);
  }

private:
  struct Node {
    std::uint32_t Left = Nil;
    std::uint32_t Right = Nil;
    std::uint32_t Key = 0;
    std::uint32_t Size = 1;
    std::uint32_t Falling = 1;  // records from the start in strictly falling time
    std::uint32_t Min = 0;      // keys
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
  };

  static std::uint32_t Priority(std::uint32_t id) {
    // A fixed mix of the record number, made again when needed rather than
    // stored, so that a node fits in half a cache line: the shape of the
    // tree, never the result, depends on it.
    std::uint64_t z = id + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(z ^ (z >> 31));
  }

  void Pull(std::uint32_t id) {
    Node& node = nodes_[id];
    const std::uint32_t key = node.Key;
    node.Size = 1;
    node.Min = node.First = node.Last = key;
    std::uint32_t falling = 1;
    bool open = true;  // the falling stretch reaches this node
    if (node.Left != Nil) {
      const Node& left = nodes_[node.Left];
      node.Size += left.Size;
      node.Min = std::min(node.Min, left.Min);
      node.First = left.First;
      if (left.Falling < left.Size) {
        falling = left.Falling;
        open = false;
      } else if (left.Last > key) {
        falling = left.Size + 1;
      } else {
        falling = left.Size;
        open = false;
      }
    }
    if (node.Right != Nil) {
      const Node& right = nodes_[node.Right];
      node.Size += right.Size;
      node.Min = std::min(node.Min, right.Min);
      node.Last = right.Last;
      if (open && key > right.First) falling += right.Falling;
    }
    node.Falling = falling;
  }

  // The first count records, and the rest.
  std::pair<std::uint32_t, std::uint32_t> Split(std::uint32_t tree, std::size_t count) {
    if (tree == Nil) return {Nil, Nil};
    Node& node = nodes_[tree];
    const std::size_t left = Size(node.Left);
    if (count <= left) {
      auto [a, b] = Split(node.Left, count);
      node.Left = b;
      Pull(tree);
      return {a, tree};
    }
    auto [a, b] = Split(node.Right, count - left - 1);
    node.Right = a;
    Pull(tree);
    return {tree, b};
  }

  std::uint32_t Merge(std::uint32_t a, std::uint32_t b) {
    if (a == Nil) return b;
    if (b == Nil) return a;
    if (Priority(a) > Priority(b)) {
      nodes_[a].Right = Merge(nodes_[a].Right, b);
      Pull(a);
      return a;
    }
    nodes_[b].Left = Merge(a, nodes_[b].Left);
    Pull(b);
    return b;
  }

  std::span<const std::uint32_t> keys_;
  std::vector<Node> nodes_;
};

// The records that scans have touched, in their order in the rest. In a
// partial tally they are one block of strictly falling times that every scan
// moves on by one place: the record carried in goes to its front and its
// last leaves at the back. While their times fall strictly throughout they
// are kept as a ring of record numbers, where that costs a store and no
// descent through a tree that no longer fits the cache; anything else turns
// them into the tree. The tree turns back into the ring once its times fall
// strictly throughout again and it has done as many operations as it holds
// records, so that no table can make the two trade places at every scan.
class Touched {
public:
  explicit Touched(std::span<const std::uint32_t> keys)
      : keys_(keys),
        tree_(keys),
        mask_(std::bit_ceil(std::max<std::size_t>(keys.size(), 1)) - 1),
        ring_(std::make_unique_for_overwrite<std::uint32_t[]>(mask_ + 1)) {}

  std::size_t Size() const { return inTree_ ? tree_.Size(root_) : count_; }
  bool Empty() const { return Size() == 0; }
  std::uint32_t Front() const { return inTree_ ? tree_.Front(root_) : At(0); }
  std::uint32_t LastKey() const { return inTree_ ? tree_.LastKey(root_) : keys_[At(count_ - 1)]; }

  std::uint32_t PopFront() {
    if (inTree_) {
      const std::uint32_t id = tree_.PopFront(root_);
      Worked();
      return id;
    }
    const std::uint32_t id = At(0);
    head_ = (head_ + 1) & mask_;
    --count_;
    return id;
  }

  // The untouched records first .. last - 1 of the original order, before
  // all others or after them.
  void Prepend(std::uint32_t first, std::uint32_t last) {
    if (first == last) return;
    if (!inTree_ && Falls(first, last) && (count_ == 0 || keys_[last - 1] > keys_[At(0)])) {
      for (std::uint32_t id = last; id-- > first;) PushFront(id);
      return;
    }
    ToTree();
    root_ = tree_.Join(tree_.Build(first, last), root_);
    Worked();
  }
  void Append(std::uint32_t first, std::uint32_t last) {
    if (first == last) return;
    if (!inTree_ && Falls(first, last) && (count_ == 0 || keys_[At(count_ - 1)] > keys_[first])) {
      for (std::uint32_t id = first; id < last; ++id) PushBack(id);
      return;
    }
    ToTree();
    root_ = tree_.Join(root_, tree_.Build(first, last));
    Worked();
  }

  // As the tree's (see RestTree), over the touched records.
  std::size_t FirstBelow(std::size_t from, std::uint32_t key) {
    if (inTree_) {
      const std::size_t found = tree_.FirstBelow(root_, from, key);
      Worked();
      return found;
    }
    // Falling times: those below the key are all those from some place on.
    std::size_t lo = from, hi = count_;
    if (lo < hi && keys_[At(lo)] < key) return lo;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (keys_[At(mid)] < key) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo < count_ ? lo : None;
  }
  RestTree::Stretch FallingFrom(std::size_t at) {
    if (!inTree_) return {count_ - at, true};
    const RestTree::Stretch stretch = tree_.FallingFrom(root_, at);
    Worked();
    return stretch;
  }
  std::uint32_t EraseAt(std::size_t at) {
    if (inTree_) {
      const std::uint32_t id = tree_.EraseAt(root_, at);
      Worked();
      return id;
    }
    const std::uint32_t id = At(at);
    if (at < count_ - 1 - at) {
      for (std::size_t i = at; i > 0; --i) Ref(i) = At(i - 1);
      head_ = (head_ + 1) & mask_;
    } else {
      for (std::size_t i = at; i + 1 < count_; ++i) Ref(i) = At(i + 1);
    }
    --count_;
    return id;
  }
  void InsertAt(std::size_t at, std::uint32_t id) {
    if (!inTree_) {
      const std::uint32_t key = keys_[id];
      const bool falls = (at == 0 || keys_[At(at - 1)] > key) && (at == count_ || key > keys_[At(at)]);
      // In the middle, the shorter side moves by one place, if it is short.
      constexpr std::size_t FewToMove = 64;
      if (falls && std::min(at, count_ - at) <= FewToMove) {
        if (at < count_ - at) {
          head_ = (head_ - 1) & mask_;
          for (std::size_t i = 0; i < at; ++i) Ref(i) = At(i + 1);
        } else {
          for (std::size_t i = count_; i > at; --i) Ref(i) = At(i - 1);
        }
        ++count_;
        Ref(at) = id;
        return;
      }
      ToTree();
    }
    tree_.InsertAt(root_, at, id);
    Worked();
  }

  void Flatten(std::vector<std::uint32_t>& out) const {
    if (inTree_) {
      tree_.Flatten(root_, out);
      return;
    }
    for (std::size_t i = 0; i < count_; ++i) out.push_back(At(i));
  }

private:
  std::uint32_t At(std::size_t i) const { return ring_[(head_ + i) & mask_]; }
  std::uint32_t& Ref(std::size_t i) { return ring_[(head_ + i) & mask_]; }
  void PushFront(std::uint32_t id) {
    head_ = (head_ - 1) & mask_;
    ring_[head_] = id;
    ++count_;
  }
  void PushBack(std::uint32_t id) {
    ring_[(head_ + count_) & mask_] = id;
    ++count_;
  }
  bool Falls(std::uint32_t first, std::uint32_t last) const {
    for (std::uint32_t id = first; id + 1 < last; ++id)
      if (keys_[id + 1] >= keys_[id]) return false;
    return true;
  }

  void ToTree() {
    if (inTree_) return;
    std::vector<std::uint32_t> ids;
    ids.reserve(count_);
    Flatten(ids);
    root_ = tree_.Build(ids);
    count_ = 0;
    inTree_ = true;
    work_ = 0;
  }
  // After an operation on the tree: back to the ring when that is due.
  void Worked() {
    ++work_;
    if (root_ == Nil) {
      inTree_ = false;
      head_ = count_ = 0;
      return;
    }
    const std::size_t size = tree_.Size(root_);
    if (work_ < size || !tree_.FallsThroughout(root_)) return;
    std::vector<std::uint32_t> ids;
    ids.reserve(size);
    tree_.Flatten(root_, ids);
    root_ = Nil;
    inTree_ = false;
    head_ = 0;
    count_ = 0;
    for (const std::uint32_t id : ids) PushBack(id);
  }

  std::span<const std::uint32_t> keys_;
  RestTree tree_;
  bool inTree_ = false;
  std::uint32_t root_ = Nil;
  std::size_t work_ = 0;  // operations of the tree since it was built
  std::size_t mask_;      // the ring's capacity, a power of two, less one
  std::unique_ptr<std::uint32_t[]> ring_;
  std::size_t head_ = 0, count_ = 0;
};

// The rest of the table after the cursor, in three parts: records that no
// scan has touched yet, still in their original order (lo .. hi - 1); the
// touched records; and again untouched records, the original order's end
// (from suffix). Taking a record from an untouched part costs nothing, and a
// record joins the touched ones only when a scan moves it or a record before
// it.
//
// In a partial tally the records displaced by the scans gather among the
// touched ones as one falling stretch, between the data file's records and
// the images appended after them; each scan moves that stretch on by one
// place into the images after it, which costs one insertion.
class Rest {
public:
  Rest(std::span<const TObsTime> times, std::uint32_t lo)
      : keys_(OrderKeys(times)),
        touched_(keys_),
        end_(static_cast<std::uint32_t>(times.size())),
        lo_(lo),
        hi_(end_),
        suffix_(end_),
        earlierAfter_(end_),
        fallingFrom_(end_),
        earliestFrom_(end_) {
    // In the original order, from the cursor's record on: the next strictly
    // earlier record (or the end), how many records fall strictly from each
    // one, and the earliest key from each one on.
    std::vector<std::uint32_t> later;
    for (std::uint32_t i = end_; i-- > lo - 1;) {
      while (!later.empty() && keys_[later.back()] >= keys_[i]) later.pop_back();
      earlierAfter_[i] = later.empty() ? end_ : later.back();
      later.push_back(i);
      const bool falls = i + 1 < end_ && keys_[i + 1] < keys_[i];
      fallingFrom_[i] = falls ? fallingFrom_[i + 1] + 1 : 1;
      earliestFrom_[i] = i + 1 < end_ ? std::min(keys_[i], earliestFrom_[i + 1]) : keys_[i];
    }
  }

  std::size_t Size() const { return (hi_ - lo_) + touched_.Size() + (end_ - suffix_); }
  bool Empty() const { return Size() == 0; }
  std::uint32_t Front() const { return lo_ < hi_ ? lo_ : !touched_.Empty() ? touched_.Front() : suffix_; }
  std::uint32_t PopFront() { return lo_ < hi_ ? lo_++ : !touched_.Empty() ? touched_.PopFront() : suffix_++; }

  // The scan at the cursor, which holds record carried, just taken from the
  // front of the rest. Returns the record for the cursor.
  std::uint32_t Pass(std::uint32_t carried, std::size_t& stretches) {
    if (carried + 1 == lo_ && lo_ < hi_) {
      // Taken from the first untouched part: the first link of the chain
      // there is the next earlier record of the original order; from it on,
      // that part is no longer before the tree.
      const std::uint32_t reached = earlierAfter_[carried];
      if (reached < hi_) {
        if (touched_.Empty() && suffix_ == hi_) {
          suffix_ = reached;  // still one untouched end
        } else {
          touched_.Prepend(reached, hi_);
        }
        hi_ = reached;
      }
    }

    // The touched records: each falling stretch of the chain moves on by one
    // place.
    bool intoSuffix = false;
    for (std::size_t at = touched_.FirstBelow(0, keys_[carried]); at != None;) {
      ++stretches;
      const RestTree::Stretch stretch = touched_.FallingFrom(at);
      if (stretch.ToEnd && suffix_ < end_ && keys_[suffix_] < touched_.LastKey()) {
        // The stretch runs on into the untouched end: the tree's last record
        // takes the place of the first one there, right after the tree, so
        // it stays the tree's last.
        touched_.InsertAt(at, carried);
        intoSuffix = true;
        break;
      }
      const std::uint32_t last = touched_.EraseAt(at + stretch.Length - 1);
      touched_.InsertAt(at, carried);
      carried = last;
      at = touched_.FirstBelow(at + stretch.Length, keys_[carried]);
    }

    // The untouched end.
    std::uint32_t reached = end_;
    if (intoSuffix) {
      // Its falling stretch at the front moves on by one place behind the
      // tree's last record; its last is carried on.
      const std::uint32_t length = fallingFrom_[suffix_];
      touched_.Append(suffix_, suffix_ + length - 1);
      suffix_ += length;
      carried = suffix_ - 1;
      reached = earlierAfter_[carried];
    } else if (suffix_ < end_ && earliestFrom_[suffix_] < keys_[carried]) {
      // The first record there earlier than the carried one: along the
      // earlier-record links, past records that all join the tree below.
      reached = suffix_;
      while (keys_[reached] >= keys_[carried]) reached = earlierAfter_[reached];
    }
    while (reached < end_) {
      // The records before the link join the tree, the carried record takes
      // the link's place, the falling stretch from there moves on by one
      // and its last is carried on.
      ++stretches;
      const std::uint32_t length = fallingFrom_[reached];
      touched_.Append(suffix_, reached);
      touched_.Append(carried, carried + 1);
      touched_.Append(reached, reached + length - 1);
      suffix_ = reached + length;
      carried = suffix_ - 1;
      reached = earlierAfter_[carried];
    }
    return carried;
  }

  void Flatten(std::vector<std::uint32_t>& out) const {
    for (std::uint32_t i = lo_; i < hi_; ++i) out.push_back(i);
    touched_.Flatten(out);
    for (std::uint32_t i = suffix_; i < end_; ++i) out.push_back(i);
  }
  std::span<const std::uint32_t> Keys() const { return keys_; }

private:
  std::vector<std::uint32_t> keys_;
  Touched touched_;
  std::uint32_t end_;
  std::uint32_t lo_, hi_;  // the untouched part before the tree
  std::uint32_t suffix_;   // the untouched end, suffix_ .. end_ - 1
  std::vector<std::uint32_t> earlierAfter_;
  std::vector<std::uint32_t> fallingFrom_;
  std::vector<std::uint32_t> earliestFrom_;
};

// The plain walk from the cursor, which holds ids[0], to the end, over a
// compact copy of the keys; appends the result to order.
void Walk(std::span<const TObsTime> times, std::span<const std::uint32_t> keys,
          std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& order) {
  const std::size_t m = ids.size();
  std::vector<std::uint32_t> k(m);
  for (std::size_t i = 0; i < m; ++i) k[i] = keys[ids[i]];
  std::size_t cursor = 0;
  while (cursor + 1 < m) {
    for (std::size_t j = cursor + 1; j < m; ++j) {
      if (k[cursor] > k[j]) {
        std::swap(k[cursor], k[j]);
        std::swap(ids[cursor], ids[j]);
      }
    }
    while (cursor + 1 < m && times[ids[cursor + 1]] == times[ids[cursor]] + 10) ++cursor;
    ++cursor;
  }
  order.insert(order.end(), ids.begin(), ids.end());
}

}  // namespace

std::vector<std::uint32_t> SortByTimeOrder(std::span<const TObsTime> times,
                                           SortByTimeMethod method) {
  const std::size_t n = times.size();
  std::vector<std::uint32_t> order;
  order.reserve(n);

  // Nothing moves while no later record is earlier than the cursor's: the
  // cursor only walks, runs included. Up to the first record earlier than
  // the one before it (`falls`) the times do not fall, so a later record is
  // earlier than the cursor's only if the earliest from there on is.
  std::size_t falls = 1;
  while (falls < n && times[falls] >= times[falls - 1]) ++falls;
  const TObsTime earliestFromFall =
      falls < n ? *std::min_element(times.begin() + static_cast<std::ptrdiff_t>(falls), times.end()) : NoStampTime;
  std::size_t cursor = 0;
  while (cursor + 1 < falls && times[cursor] <= earliestFromFall) {
    while (cursor + 1 < n && times[cursor + 1] == times[cursor] + 10) ++cursor;
    ++cursor;
  }
  for (std::uint32_t i = 0; i < std::min(cursor, n); ++i) order.push_back(i);
  if (cursor + 1 >= n) {
    if (cursor < n) order.push_back(static_cast<std::uint32_t>(cursor));
    return order;
  }

  Rest rest(times, static_cast<std::uint32_t>(cursor + 1));
  std::uint32_t atCursor = static_cast<std::uint32_t>(cursor);
  // What each way has cost so far, in records compared: the walk compares
  // the whole rest at every cursor position; the tree pays a few descents
  // per cursor position and per falling stretch of the chain.
  const std::size_t depth = static_cast<std::size_t>(std::bit_width(n));
  std::size_t passes = 0, stretches = 0, walkCost = 0;
  for (;;) {
    walkCost += rest.Size();
    atCursor = rest.Pass(atCursor, stretches);
    order.push_back(atCursor);
    // A run of consecutive ten-minute slots is taken as in place.
    while (!rest.Empty() && times[rest.Front()] == times[atCursor] + 10) {
      atCursor = rest.PopFront();
      order.push_back(atCursor);
    }
    if (rest.Empty()) break;
    atCursor = rest.PopFront();
    if (rest.Empty()) {
      order.push_back(atCursor);
      break;
    }
    ++passes;
    const bool walk = method.WalkAfter == SortByTimeMethod::Adaptive
                          ? passes >= 64 && (passes * 12 + stretches * 64) * depth > walkCost
                          : passes >= method.WalkAfter;
    if (walk) {
      std::vector<std::uint32_t> ids{atCursor};
      ids.reserve(rest.Size() + 1);
      rest.Flatten(ids);
      Walk(times, rest.Keys(), ids, order);
      break;
    }
  }
  return order;
}

}  // namespace velt
