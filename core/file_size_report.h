#pragma once
// The file-size report, "filesize.csv": name and size in bytes of every
// "*.png" entry of the image directory, "name,size" CR LF, in byte order of
// the lines, no header, the names byte for byte as the directory listing gives
// them. Replaced without backup.

#include <string>

#include "core/dialogs.h"

namespace velt {

inline constexpr const char* FileSizeReportName = "filesize.csv";

// Writes the report for the directory (the current one by default) and tells
// the user so. Without any "*.png" entry nothing is written and nothing
// shown. Throws FileError when the file cannot be written; the message is
// then not shown.
void WriteFileSizeReport(Dialogs& dialogs, int language, const std::string& directory = ".");

}  // namespace velt
