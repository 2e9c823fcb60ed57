// A viewer that tallies and then waits to be killed, for the tests of the
// recovery journal: the main window (offscreen) over the image directory
// given, with no message box expected.
//
//   tally_child DIR [--as-nobody] ENTRY...
//
// Each ENTRY is what the observer types for one image, in list order:
// "echo|long|other|time|memo|mark" (mark "M" or nothing), stored by Return
// in the memo, which steps on. --as-nobody: when run as root, the viewer runs
// as the user "nobody", whom permission bits bind.
//
// After the last Return it prints every message box logged ("kind: text"),
// the data line of every record with data ("data: line"), then "stored",
// and waits in its event loop to be killed.

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/echo_data_file.h"
#include "ui/application.h"
#include "ui/form1.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  int first = 2;
  if (argc > 2 && std::strcmp(argv[2], "--as-nobody") == 0) {
    ++first;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
    // A home and settings of nobody's own, which do not exist: the defaults.
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  }
  if (::chdir(dir.c_str()) != 0) return 4;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  velt::Application app(qtArgc, argv);
  velt::ScriptedDialogs dialogs;
  app.SetDialogs(&dialogs);
  velt::TForm1 form(dialogs, dir + "/veltview");

  const char* fields[] = {"EchoEcho", "EchoLong", "EchoOthe", "EchoTime", "EchoMemo"};
  for (int i = first; i < argc; ++i) {
    const std::vector<std::string> entry = Split(argv[i], '|');
    if (entry.size() != 6) return 5;
    for (int f = 0; f < 5; ++f)
      form.findChild<QLineEdit*>(fields[f])->setText(QString::fromUtf8(entry[size_t(f)].c_str()));
    form.findChild<QCheckBox*>("Mark")->setChecked(entry[5] == "M");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.findChild<QLineEdit*>("EchoMemo"), &press);
  }

  std::string report;
  for (const auto& e : dialogs.Log()) report += e.kind + ": " + e.text + "\n";
  for (const velt::TEData0& r : form.Table().Records())
    if (r.HasData()) report += "data: " + velt::FormatDataLine(r) + "\n";
  report += "stored\n";
  if (::write(STDOUT_FILENO, report.data(), report.size()) != ssize_t(report.size())) return 6;
  return velt::Application::exec();
}
