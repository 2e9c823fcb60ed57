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

std::vector<std::string> ListFileNames(const std::string& directory, std::string_view mask) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) throw FileError::FromErrno(directory);
  const int dirFd = ::dirfd(dir.get());
  const std::string foldedMask = FoldedName(mask);
  // Each name with its folded form, which both the mask and the order use.
  std::vector<std::pair<std::string, std::string>> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    std::string folded = FoldedName(name);
    if (!MatchesFolded(folded, foldedMask)) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      regular = ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) found.emplace_back(std::move(folded), name);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return FoldedOrder(a.first, a.second, b.first, b.second);
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& entry : found) names.push_back(std::move(entry.second));
  return names;
}

}  // namespace velt
