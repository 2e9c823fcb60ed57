// veltview-settings: reads and changes the viewer's settings file from a
// shell, for scripts and for observers without the settings dialog at hand.
//
//   veltview-settings PROGRAM [--data-dir DIR] [--language 0|1] [--show]
//
// PROGRAM is the path of the viewer; its settings file is the one that
// program reads: beside it (its path with the extension ".ini") or in the
// user's configuration directory (~/.config/veltview), by the same rules.
// Without options the current settings are shown. With options the file is
// loaded (or the defaults taken), the values changed and the file written
// again.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "core/dialogs.h"
#include "settings/settings.h"

namespace {

// Messages of the settings module go to the terminal.
class ConsoleDialogs final : public velt::Dialogs {
public:
  bool AskYesNo(const std::string& text) override { Print(text); return false; }
  velt::Answer AskYesNoCancel(const std::string& text) override { Print(text); return velt::Answer::Cancel; }
  void Inform(const std::string& text) override { Print(text); }
  void Message(const std::string& text) override { Print(text); }
  void ShowError(const std::string& text) override { Print(text); }

private:
  static void Print(std::string text) {
    for (char& c : text)
      if (c == '\r') c = '\n';
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

int Usage() {
  std::fprintf(stderr, "usage: veltview-settings PROGRAM [--data-dir DIR] [--language 0|1] [--show]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    Usage();
    return 0;
  }
  if (first.starts_with("-")) return Usage();  // options come after the program's path
  const std::string program = std::filesystem::absolute(argv[1]).string();
  std::string dataDir;
  int language = -1;
  bool change = false, show = argc == 2;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      dataDir = std::filesystem::absolute(argv[++i]).lexically_normal().string();
      while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
      change = true;
    } else if (arg == "--language" && i + 1 < argc) {
      std::string v = argv[++i];
      if (v != "0" && v != "1") return Usage();
      language = v[0] - '0';
      change = true;
    } else if (arg == "--show") {
      show = true;
    } else {
      return Usage();
    }
  }

  try {
    ConsoleDialogs dialogs;
    velt::TCnfData cnf;
    velt::DefaultSettings(cnf, program);
    velt::LoadSettings(cnf, program, dialogs);
    if (change) {
      if (!dataDir.empty()) cnf.DataDir = dataDir;
      if (language >= 0) cnf.Language = static_cast<std::uint8_t>(language);
      velt::SaveSettings(cnf);
    }
    if (show) {
      std::string report = velt::SettingsReport(cnf);
      for (char& c : report)
        if (c == '\r') c = '\n';
      std::printf("%s", report.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veltview-settings: %s\n", e.what());
    return 1;
  }
  return 0;
}
