#pragma once
// Whole-file reading and writing for the program's small text files, with
// every failure reported as a FileError naming the file.

#include <string>
#include <string_view>
#include <vector>

namespace velt {

// The bytes of the file, at most limit of them (a file of a fixed size is
// read with a limit one above it, so that a huge file costs no memory).
// Throws FileError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path, std::size_t limit = std::string::npos);

// Creates the file anew (or truncates it) and writes the bytes, then flushes
// them to the disk. Throws FileError on any failure (disk full, no right to
// write ...); what was written by then stays in the file.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// The lines of a text: CR LF ends a line, so does a lone LF (a file edited
// on Linux). A last line without line end counts; nothing after the last
// line end makes no line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace velt
