// veltview-png: the program's PNG codec from the command line.
//   veltview-png decode IN.png OUT.pam   decode and write RGBA as PAM
//   veltview-png info FILE               header and chunk list
//   veltview-png recompress FILE...      re-save each file at deflate level 9
// Exit status 0 on success, 1 on failure (the message on stderr), 2 for a
// wrong command line.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "png/byte_stream.h"
#include "png/png_reader.h"
#include "png/tool/pam.h"
#include "png/tool/recompress_command.h"
#include "png/zuzizi.h"

namespace velt {
namespace {

// Prints the three accepted forms to stderr and returns 2, the status for a wrong command line.
int Usage() {
  std::cerr << "usage: veltview-png decode IN.png OUT.pam\n"
               "       veltview-png info FILE\n"
               "       veltview-png recompress FILE...\n";
  return 2;
}

// Decodes before the output is opened, so an unreadable input leaves no file behind; a failure
// while writing removes the partial output and rethrows for main to report.
int Decode(const std::string& in, const std::string& out) {
  TZUZIZI png;
  png.LoadFromFile(in);
  if (png.Empty()) throw EZUZIZI(in + ": no image data");
  std::string pam = PamImage(png);
  try {
    FileStream file(out, FileStream::Mode::Create);
    file.Write(pam.data(), static_cast<int64_t>(pam.size()));
    file.Close();
  } catch (...) {
    std::remove(out.c_str());
    throw;
  }
  return 0;
}

// Reads the big-endian 32-bit integers that PNG uses for chunk lengths and IHDR sizes.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

const char* ColourTypeName(int type) {
  switch (type) {
    case 0: return "grey";
    case 2: return "colour";
    case 3: return "palette";
    case 4: return "grey + alpha";
    case 6: return "colour + alpha";
    default: return "invalid";
  }
}

int Info(const std::string& name) {
  FileStream file(name, FileStream::Mode::Read);
  // The whole file is read into memory, and the chunk walk then works by index on this buffer.
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  size_t at = 0;
  // A MacBinary header is skipped as the reader skips it.
  if (bytes.size() > 128 && bytes[0] == 0 && bytes[74] == 0) at = 128;
  if (bytes.size() < at + 8 || std::memcmp(bytes.data() + at, kSignature, 8) != 0)
    throw EZUZIZI("PNG LoadStream: Not PNG Format");
  if (at) std::cout << "MacBinary header: 128 bytes\n";
  at += 8;
  std::string chunks;
  bool header = false;
  // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC; the first 8 bytes
  // must be present before they are read.
  while (at + 8 <= bytes.size()) {
    uint32_t length = Be32(&bytes[at]);
    std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    for (char& c : type)
      if (c < 32 || c > 126) c = '?';
    const uint8_t* data = &bytes[at + 8];
    size_t room = bytes.size() - at - 8;
    chunks += "  " + type + " " + std::to_string(length);
    if (length > room) chunks += " (runs past the end of the file)";
    chunks += "\n";
    // Only the first IHDR is described, and only when its 13 data bytes are present: width and
    // height at 0 and 4, bit depth at 8, colour type at 9, interlace at 12.
    if (type == "IHDR" && !header && length >= 13 && room >= 13) {
      header = true;
      std::cout << "size: " << Be32(data) << " x " << Be32(data + 4) << "\n"
                << "colour type: " << int(data[9]) << " (" << ColourTypeName(data[9]) << ")\n"
                << "bit depth: " << int(data[8]) << "\n"
                << "interlace: " << int(data[12]) << (data[12] == 1 ? " (Adam7)" : data[12] == 0 ? " (none)" : "")
                << "\n";
    }
    // Stops when the data or the CRC would run past the end; room - length is evaluated only once
    // length <= room, so it cannot wrap.
    if (length > room || room - length < 4) break;
    // size_t{length} keeps the sum from wrapping in 32 bits; e.g. an IHDR of length 13 moves at by
    // 25.
    at += 12 + size_t{length};
    if (type == "IEND") break;
  }
  if (!header) std::cout << "no IHDR chunk\n";
  std::cout << "chunks:\n" << chunks;
  return 0;
}

}  // namespace
}  // namespace velt

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "decode") return velt::Decode(args[1], args[2]);
    if (args.size() == 2 && args[0] == "info") return velt::Info(args[1]);
    if (args.size() >= 2 && args[0] == "recompress")
      return velt::RecompressCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return velt::Usage();
}
