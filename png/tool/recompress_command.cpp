/*
 * Runs the recompression step on each named file in turn and prints one line per file.
 */
#include "png/tool/recompress_command.h"

#include <exception>
#include <iostream>

#include "png/recompress.h"

namespace velt {

int RecompressCommand(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    try {
      RecompressResult r = RecompressImage(file);
      if (r.Saved())
        std::cout << file << ": " << r.OldSize << " -> " << r.NewSize << " bytes"
                  << (r.FilterMode == 0 ? " (adaptive filter)" : "") << "\n";
      else if (r.Done())
        std::cout << file << ": " << r.OldSize << " bytes, left as it is (a re-save would be larger)\n";
      else
        std::cerr << file << ": " << RecompressReason(r.Outcome, 1) << "\n";
    } catch (const std::exception& e) {
      // The messages of the codec and of the file layer name the file.
      std::cerr << e.what() << "\n";
      // Only an exception sets the status; refusals and files left larger are reported but keep 0,
      // and the loop goes on either way.
      status = 1;
    }
  }
  return status;
}

}  // namespace velt
