#pragma once
// The file list of the image directory: the names as the directory gives
// their bytes, whatever encoding they are in (a name copied from a Windows
// machine keeps its cp932 bytes), never converted, so that every name opens
// its own file and matches its own line of the data files.

#include <string>
#include <string_view>
#include <vector>

namespace velt {

// Whether a name matches a list mask: "*" stands for any bytes, "?" for one;
// letters match without regard to case (FoldedName), so "*.png" takes
// "A.PNG".
bool MatchesMask(std::string_view name, std::string_view mask);

// The list's order: by name without regard to letter case, names that differ
// only in case in byte order.
bool ListOrder(std::string_view a, std::string_view b);

// The names of the regular files of the directory (and of links to them)
// that match the mask, hidden ones (".name") left out, in the list's order.
// Throws FileError when the directory cannot be read.
std::vector<std::string> ListFileNames(const std::string& directory, std::string_view mask);

// The names of the subdirectories of the directory (and of links to them),
// hidden ones left out, in the list's order. Throws FileError when the
// directory cannot be read.
std::vector<std::string> ListDirectoryNames(const std::string& directory);

}  // namespace velt
