#pragma once
// The file list of the image directory: the names as the directory gives
// their bytes, whatever encoding they are in (a name copied from a Windows
// machine keeps its cp932 bytes), never converted, so that every name opens
// its own file and matches its own line of the data files.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_names.h"
#include "core/name_index.h"

namespace velt {

// The names of a listing, in the list's order, held compactly: their bytes
// one after another and where each ends (about 18 bytes a name), with an
// index for finding a name without regard to letter case.
class NameList {
public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  NameList() = default;
  // A list of these names, in this order (tests, and lists made by hand).
  explicit NameList(const std::vector<std::string>& names);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::string_view front() const { return (*this)[0]; }
  std::vector<std::string> ToVector() const;

  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const NameList* list, std::size_t at) : list_(list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++at_; return was; }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

  private:
    const NameList* list_ = nullptr;
    std::size_t at_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The place of the first name that is `name` without regard to letter
  // case (FoldedName), or npos.
  std::size_t FindIgnoringCase(std::string_view name) const;

private:
  friend NameList SortedNames(std::string bytes, std::string folded, std::vector<std::uint32_t> ends);
  // The names of these slices of `bytes`, each ending at ends[i], in the
  // list's order; folded holds their folded forms at the same places.
  NameList(std::string bytes, std::string_view folded, std::vector<std::uint32_t> ends);
  auto FoldedAt() const {
    return [this](std::size_t i) { return FoldedName((*this)[i]); };
  }

  std::string bytes_;
  std::vector<std::uint32_t> ends_;
  NameIndex folded_;  // the first place of each folded name
};

// Whether a name matches a list mask: "*" stands for any bytes, "?" for one;
// letters match without regard to case (FoldedName), so "*.png" takes
// "A.PNG".
bool MatchesMask(std::string_view name, std::string_view mask);

// The list's order: by name without regard to letter case, names that differ
// only in case in byte order.
bool ListOrder(std::string_view a, std::string_view b);

// The names of the regular files of the directory (and of links to them)
// that match the mask, hidden ones (".name") left out, in the list's order.
// The directory is read once, without a look at each file unless its kind is
// not given (links); the names are sorted once. Throws FileError when the
// directory cannot be read.
NameList ListFileNames(const std::string& directory, std::string_view mask);

// The process's current directory as an absolute path; "." when it cannot
// be named (it was removed).
std::string CurrentDirectory();
// Whether a directory exists at the path (links followed).
bool IsDirectory(const std::string& path);
// Whether both paths name the same directory (or file): false when either
// does not exist.
bool SameDirectory(const std::string& a, const std::string& b);

// The names of the subdirectories of the directory (and of links to them),
// hidden ones left out, in the list's order. Throws FileError when the
// directory cannot be read.
std::vector<std::string> ListDirectoryNames(const std::string& directory);

// Names given as their bytes one after another, each ending at ends[i], with
// their folded forms (FoldedName) at the same places: the list of them in the
// list's order.
NameList SortedNames(std::string bytes, std::string folded, std::vector<std::uint32_t> ends);

}  // namespace velt
