#include "core/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include "core/errors.h"
#include "core/file_names.h"

namespace velt {

namespace {

// Matching of folded names: greedy, with a return to the last "*" on a
// mismatch.
bool MatchesFolded(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Folded names first, then the names' bytes.
bool FoldedOrder(std::string_view foldedA, std::string_view a, std::string_view foldedB, std::string_view b) {
  const int c = foldedA.compare(foldedB);  // unsigned bytes, the shorter first
  return c != 0 ? c < 0 : a < b;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  return MatchesFolded(FoldedName(name), FoldedName(mask));
}

bool ListOrder(std::string_view a, std::string_view b) { return FoldedOrder(FoldedName(a), a, FoldedName(b), b); }

NameList::NameList(const std::vector<std::string>& names) {
  std::string bytes, folded;
  std::vector<std::uint32_t> ends;
  for (const std::string& name : names) {
    bytes += name;
    folded += FoldedName(name);
    ends.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
  *this = NameList(std::move(bytes), folded, std::move(ends));
}

NameList::NameList(std::string bytes, std::string_view folded, std::vector<std::uint32_t> ends)
    : bytes_(std::move(bytes)), ends_(std::move(ends)) {
  folded_.Reserve(ends_.size(), FoldedAt());
  const auto foldedAt = [&](std::size_t i) {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return folded.substr(begin, ends_[i] - begin);
  };
  constexpr std::size_t ahead = 8;  // names whose index place is loaded ahead
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    if (i + ahead < ends_.size()) folded_.Prefetch(foldedAt(i + ahead));
    const std::string_view name = foldedAt(i);
    if (folded_.Find(name, FoldedAt()) == NameIndex::npos) folded_.Insert(name, i, FoldedAt());
  }
}

std::vector<std::string> NameList::ToVector() const { return {begin(), end()}; }

std::size_t NameList::FindIgnoringCase(std::string_view name) const {
  return folded_.Find(FoldedName(name), FoldedAt());
}

NameList SortedNames(std::string bytes, std::string folded, std::vector<std::uint32_t> ends) {
  const auto slice = [&ends](const std::string& of, std::uint32_t i) {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(of).substr(begin, ends[i] - begin);
  };
  // Sorted by a key of eight folded bytes, taken after the part that all
  // names share (a station's prefix, the year), which settles almost every
  // comparison without looking at the names.
  std::size_t shared = 0;
  if (!ends.empty()) {
    const std::string_view first = slice(folded, 0);
    shared = first.size();
    for (std::uint32_t i = 1; i < ends.size() && shared > 0; ++i) {
      const std::string_view name = slice(folded, i);
      std::size_t same = 0;
      while (same < std::min(shared, name.size()) && name[same] == first[same]) ++same;
      shared = same;
    }
  }
  struct Keyed {
    std::uint64_t key;
    std::uint32_t name;
  };
  std::vector<Keyed> keyed(ends.size());
  for (std::uint32_t i = 0; i < ends.size(); ++i) {
    const std::string_view f = slice(folded, i);
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 8; ++k)
      key = key << 8 | (shared + k < f.size() ? static_cast<unsigned char>(f[shared + k]) : 0u);
    keyed[i] = {key, i};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return FoldedOrder(slice(folded, a.name), slice(bytes, a.name), slice(folded, b.name), slice(bytes, b.name));
  });
  std::string sortedBytes, sortedFolded;
  std::vector<std::uint32_t> sortedEnds;
  sortedBytes.reserve(bytes.size());
  sortedFolded.reserve(folded.size());
  sortedEnds.reserve(ends.size());
  for (const Keyed& k : keyed) {
    sortedBytes += slice(bytes, k.name);
    sortedFolded += slice(folded, k.name);
    sortedEnds.push_back(static_cast<std::uint32_t>(sortedBytes.size()));
  }
  // The unsorted copies go before the list's index is made.
  std::string().swap(bytes);
  std::string().swap(folded);
  std::vector<std::uint32_t>().swap(ends);
  std::vector<Keyed>().swap(keyed);
  return NameList(std::move(sortedBytes), sortedFolded, std::move(sortedEnds));
}

namespace {

// The entries of one kind (DT_REG or DT_DIR) whose folded names the filter
// takes, in the list's order. readdir gives the kind for nearly every file
// system, so a directory of many thousand images costs no stat per file; a
// link counts as what it points to.
template <typename Filter>
NameList ListEntries(const std::string& directory, unsigned char kind, Filter takes) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) throw FileError::FromErrno(directory);
  const int dirFd = ::dirfd(dir.get());
  // The names as the directory gives them, one after another, and their
  // folded forms at the same places, which both the filter and the order use.
  std::string bytes, folded;
  std::vector<std::uint32_t> ends;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    const std::string foldedName = FoldedName(name);
    if (!takes(foldedName)) continue;
    unsigned char type = entry->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st {};
      type = ::fstatat(dirFd, entry->d_name, &st, 0) != 0 ? DT_UNKNOWN
             : S_ISREG(st.st_mode)                        ? DT_REG
             : S_ISDIR(st.st_mode)                        ? DT_DIR
                                                          : DT_UNKNOWN;
    }
    if (type != kind) continue;
    bytes += name;
    folded += foldedName;
    ends.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
  return SortedNames(std::move(bytes), std::move(folded), std::move(ends));
}

}  // namespace

NameList ListFileNames(const std::string& directory, std::string_view mask) {
  const std::string foldedMask = FoldedName(mask);
  return ListEntries(directory, DT_REG, [&](const std::string& folded) { return MatchesFolded(folded, foldedMask); });
}

std::vector<std::string> ListDirectoryNames(const std::string& directory) {
  return ListEntries(directory, DT_DIR, [](const std::string&) { return true; }).ToVector();
}

std::string CurrentDirectory() {
  std::string path(4096, '\0');
  while (!::getcwd(path.data(), path.size())) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace velt
