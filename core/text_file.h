#pragma once
// Whole-file reading and writing for the program's small text files, with
// every failure reported as a FileError naming the file.

#include <string>
#include <string_view>
#include <vector>

namespace velt {

// The bytes of the file. Throws FileError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Creates the file anew (or truncates it) and writes the bytes, then flushes
// them to the disk. Throws FileError on any failure (disk full, no right to
// write ...); what was written by then stays in the file.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// The lines of a text: CR LF ends a line, so does a lone LF (a file edited
// on Linux). A last line without line end counts; nothing after the last
// line end makes no line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace velt
