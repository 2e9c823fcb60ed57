#pragma once
// The mark list file, "marklist.txt": the bookmarked image names of one
// directory, one name per line, CR LF after every line, in table order. The
// names are written byte for byte as the records hold them (echo_table.h).
// The previous file is kept as "marklist.bak".

#include <string>

#include "core/echo_table.h"

namespace velt {

inline constexpr const char* MarkListFileName = "marklist.txt";

// Writes the names of the marked records, the previous file becoming
// "marklist.bak". With no record marked nothing is written and an existing
// file stays as it is. Throws FileError, leaving both files as they were.
void SaveMarkList(const EchoTable& table, const std::string& path);

// Marks every record whose name equals a whole line of the file exactly.
// Marks already set stay set; unknown names are ignored; a missing file does
// nothing. Throws FileError when the file cannot be read.
void LoadMarkList(EchoTable& table, const std::string& path);

}  // namespace velt
