// veltview-png from the outside: exit status, output file, messages.
#ifdef VELT_PNG_TOOL

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "suite_files.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string output;  // stdout and stderr
};

// Runs the tool through the shell with popen, so the arguments are one string that the shell
// splits into words, and the 2>&1 makes stderr arrive in the same pipe as stdout.
ToolRun Tool(const std::string& arguments) {
  std::string command = std::string(VELT_PNG_TOOL) + " " + arguments + " 2>&1";
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  // pclose returns a wait status: a normal exit gives its code, while a kill by signal becomes -1,
  // which no test accepts as an exit code.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A missing file leaves the stream failed, so the result is an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using testing::SuiteDir;
using testing::SuiteImage;

TEST(PngTool, DecodeWritesRgbaPam) {
  fs::path out = fs::temp_directory_path() / "velt_tool_basn3p04.pam";
  ToolRun run = Tool("decode " + SuiteImage("tbbn3p08").string() + " " + out.string());
  ASSERT_EQ(run.status, 0) << run.output;
  std::string pam = Slurp(out);
  // The PAM header must match byte for byte; the pixel bytes that follow are compared with the
  // reference RGBA file.
  const std::string header = "P7\nWIDTH 32\nHEIGHT 32\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_EQ(pam.substr(0, header.size()), header);
  EXPECT_EQ(pam.substr(header.size()), Slurp(SuiteDir() / "rgba8" / "tbbn3p08.rgba"));
  fs::remove(out);
}

TEST(PngTool, FailedDecodeLeavesNoFile) {
  fs::path out = fs::temp_directory_path() / "velt_tool_failed.pam";
  // Removed first so that a file left by an earlier run cannot make the existence check below pass
  // or fail by accident.
  fs::remove(out);
  ToolRun run = Tool("decode " + SuiteImage("xd3n2c08").string() + " " + out.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "Read Header(PNG): Error BitDepth\n");
  EXPECT_FALSE(fs::exists(out));
  run = Tool("decode /nonexistent/in.png " + out.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(out));
}

TEST(PngTool, InfoListsHeaderAndChunks) {
  ToolRun run = Tool("info " + SuiteImage("basi6a08").string());
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "size: 32 x 32\ncolour type: 6 (colour + alpha)\nbit depth: 8\ninterlace: 1 (Adam7)\n"
            "chunks:\n  IHDR 13\n  gAMA 4\n  IDAT 288\n  IEND 0\n");
  // An unknown command gives exit status 2, apart from the 1 of a failed decode.
  EXPECT_EQ(Tool("bogus").status, 2);
}

}  // namespace
}  // namespace velt

#endif
