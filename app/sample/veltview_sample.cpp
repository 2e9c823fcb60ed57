// veltview-sample OUTDIR [--images N] [--date YYMMDD] [--seed S] [--size WxH]
// Writes one day of sample spectrograms (YYMMDDhhmm.png) into OUTDIR,
// creating the directory when needed.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "app/sample/sample_day.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: veltview-sample OUTDIR [--images N] [--date YYMMDD] [--seed S] [--size WxH]\n"
               "  writes N (default 144, at most 144) ten-minute spectrograms of one day\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  velt::SampleDayOptions options;
  std::string outDir;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      // Consumes the option's value by advancing i, so the loop skips it; a missing value throws
      // and the program exits with 1.
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--images") {
        options.Images = std::stoi(value());
      } else if (arg == "--date") {
        options.Date = value();
      } else if (arg == "--seed") {
        options.Seed = static_cast<uint32_t>(std::stoul(value()));
      } else if (arg == "--size") {
        std::string v = value();
        // Splits at the first 'x': "640x480" gives Width 640 and Height 480. Sizes below 629 x 400
        // are refused later, when MakeSpectrogram throws.
        size_t x = v.find('x');
        if (x == std::string::npos) throw std::invalid_argument("--size wants WxH");
        options.Width = std::stoi(v.substr(0, x));
        options.Height = std::stoi(v.substr(x + 1));
      } else if (arg == "-h" || arg == "--help") {
        // Help ends with the usage text and status 2, the same as a wrong command line.
        return Usage();
      } else if (!arg.empty() && arg[0] == '-') {
        throw std::invalid_argument("unknown option " + arg);
      } else if (outDir.empty()) {
        outDir = arg;
      } else {
        throw std::invalid_argument("more than one output directory");
      }
    }
    if (outDir.empty()) return Usage();
    // Needed because MakeSampleDay would silently clamp the count, and names.front() below needs
    // at least one image.
    if (options.Images < 1 || options.Images > 144) throw std::invalid_argument("--images must be 1..144");
    // MakeSampleDay needs an existing directory; one that already exists is left as it is.
    std::filesystem::create_directories(outDir);
    auto names = velt::MakeSampleDay(outDir, options);
    std::printf("%zu images written to %s (%s .. %s)\n", names.size(), outDir.c_str(), names.front().c_str(),
                names.back().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veltview-sample: %s\n", e.what());
    return 1;
  }
}
