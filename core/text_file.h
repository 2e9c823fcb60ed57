#pragma once
// Whole-file reading for the program's small files, with every failure
// reported as a FileError naming the file. Writing is safe_file.h's.

#include <string>
#include <string_view>
#include <vector>

#include "core/safe_file.h"

namespace velt {

// The bytes of the file, at most limit of them (a file of a fixed size is
// read with a limit one above it, so that a huge file costs no memory).
// Throws FileError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path, std::size_t limit = std::string::npos);

// The lines of a text: CR LF ends a line, so does a lone LF (a file edited
// on Linux). A last line without line end counts; nothing after the last
// line end makes no line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace velt
