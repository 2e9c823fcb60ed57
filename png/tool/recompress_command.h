#pragma once
// veltview-png recompress FILE...: each file re-saved at deflate level 9 by
// the program's own recompression step (png/recompress.h).

#include <string>
#include <vector>

namespace velt {

// Reports one line per file (recompressed: on stdout; left untouched or
// failed: on stderr) and goes on with the next file. Returns 1 when any file
// failed, else 0: a file left untouched to keep its information is not a
// failure.
int RecompressCommand(const std::vector<std::string>& files);

}  // namespace velt
