#include "core/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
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

namespace {

// The entries of one kind (DT_REG or DT_DIR) whose folded names the filter
// takes, in the list's order. readdir gives the kind for nearly every file
// system, so a directory of many thousand images costs no stat per file; a
// link counts as what it points to.
template <typename Filter>
std::vector<std::string> ListEntries(const std::string& directory, unsigned char kind, Filter takes) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) throw FileError::FromErrno(directory);
  const int dirFd = ::dirfd(dir.get());
  // Each name with its folded form, which both the mask and the order use.
  std::vector<std::pair<std::string, std::string>> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    std::string folded = FoldedName(name);
    if (!takes(folded)) continue;
    unsigned char type = entry->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st {};
      type = ::fstatat(dirFd, entry->d_name, &st, 0) != 0 ? DT_UNKNOWN
             : S_ISREG(st.st_mode)                        ? DT_REG
             : S_ISDIR(st.st_mode)                        ? DT_DIR
                                                          : DT_UNKNOWN;
    }
    if (type == kind) found.emplace_back(std::move(folded), name);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return FoldedOrder(a.first, a.second, b.first, b.second);
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& entry : found) names.push_back(std::move(entry.second));
  return names;
}

}  // namespace

std::vector<std::string> ListFileNames(const std::string& directory, std::string_view mask) {
  const std::string foldedMask = FoldedName(mask);
  return ListEntries(directory, DT_REG, [&](const std::string& folded) { return MatchesFolded(folded, foldedMask); });
}

std::vector<std::string> ListDirectoryNames(const std::string& directory) {
  return ListEntries(directory, DT_DIR, [](const std::string&) { return true; });
}

}  // namespace velt
