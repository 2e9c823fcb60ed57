// The main window's menu bar and its commands: the File, View, Settings and
// Help menus (and the Debug menu of a debug build), and the change of image
// directory that the directory chooser and the settings dialog lead to.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/build_config.h"
#include "core/directory_listing.h"
#include "core/echo_data_file.h"
#include "core/errors.h"
#include "core/file_size_report.h"
#include "ui/form1.h"
#include "ui/image_box.h"

namespace velt {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Makes the current directory at its creation current again at its end,
// whatever happened meanwhile. Held open, the directory is found again even
// when it was renamed.
class DirectoryKeeper {
public:
  DirectoryKeeper() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(CurrentDirectory()) {}
  ~DirectoryKeeper() {
    if (fd_ >= 0) {
      if (::fchdir(fd_) != 0 && path_.front() == '/') (void)::chdir(path_.c_str());
      ::close(fd_);
    } else if (path_.front() == '/') {
      (void)::chdir(path_.c_str());
    }
  }
  DirectoryKeeper(const DirectoryKeeper&) = delete;
  DirectoryKeeper& operator=(const DirectoryKeeper&) = delete;

private:
  int fd_;
  std::string path_;
};

// The current directory as the file system knows it, also when it has been
// removed or renamed meanwhile.
struct DirectoryId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const DirectoryId&) const = default;
};

DirectoryId CurrentDirectoryId() {
  struct stat st {};
  if (::stat(".", &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

}  // namespace

QFileDialog* MakeSaveDialog1(QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName("SaveDialog1");
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({QStringLiteral("CSVファイル(*.csv)"), QStringLiteral("すべてのファイル(*.*)")});
  dialog->setDefaultSuffix(QStringLiteral("csv"));
  // The save asks its own question before it replaces a file.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setDirectory(QFile::decodeName(QByteArray::fromStdString(CurrentDirectory())));
  return dialog;
}

// ---------------------------------------------------------------------------
// The menu bar

void TForm1::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  bar->setNativeMenuBar(false);

  // An item carries its caption pair (set by ApplyLanguage) and runs its
  // command through the shared error handling.
  auto item = [this](QMenu* menu, const char* name, const TextPair& caption, void (TForm1::*command)()) {
    QAction* action = menu->addAction(Q(caption.ja));
    action->setObjectName(name);
    captioned_.push_back({action, &caption});
    connect(action, &QAction::triggered, this, [this, command] { Guarded([this, command] { (this->*command)(); }); });
    return action;
  };
  auto menu = [this, bar](const char* name, const TextPair& caption) {
    QMenu* m = bar->addMenu(Q(caption.ja));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    captioned_.push_back({m->menuAction(), &caption});
    return m;
  };

  n00_ = menu("N00", caption::N00);
  item(n00_, "N01", caption::N01, &TForm1::N01Click);
  n00_->addSeparator();
  item(n00_, "N02", caption::N02, &TForm1::N02Click);
  item(n00_, "N03", caption::N03, &TForm1::N03Click);
  n00_->addSeparator();
  item(n00_, "N04", caption::N04, &TForm1::N04Click);
  n00_->addSeparator();
  item(n00_, "N05", caption::N05, &TForm1::N05Click);
  n00_->addSeparator();
  item(n00_, "N06", caption::N06, &TForm1::N06Click);
  item(n00_, "Exit1", caption::Exit1, &TForm1::Exit1Click);

  n10_ = menu("N10", caption::N10);
  item(n10_, "N11", caption::N11, &TForm1::N11Click);
  item(n10_, "N12", caption::N12, &TForm1::N12Click);
  item(n10_, "N13", caption::N13, &TForm1::N13Click);
  item(n10_, "N14", caption::N14, &TForm1::N14Click);

  n20_ = menu("N20", caption::N20);
  item(n20_, "N21", caption::N21, &TForm1::N21Click);
  n20_->addSeparator();
  item(n20_, "N22", caption::N22, &TForm1::N22Click);

  help1_ = menu("Help1", caption::Help1);
  item(help1_, "Help2", caption::Help2, &TForm1::Help2Click);
  item(help1_, "About1", caption::About1, &TForm1::About1Click);

  // The Debug menu exists in a debug build only, and keeps its Japanese
  // captions in every language.
  if (DebugBuild) {
    ndg0_ = bar->addMenu(Q(caption::NDG0));
    ndg0_->setObjectName("NDG0");
    ndg0_->menuAction()->setObjectName("NDG0");
    auto debugItem = [this](const char* name, std::string_view caption, void (TForm1::*command)()) {
      QAction* action = ndg0_->addAction(Q(caption));
      action->setObjectName(name);
      connect(action, &QAction::triggered, this, [this, command] { Guarded([this, command] { (this->*command)(); }); });
    };
    debugItem("NDG1", caption::NDG1, &TForm1::NDG1Click);
    debugItem("NDG2", caption::NDG2, &TForm1::NDG2Click);
    debugItem("N1", caption::N1, &TForm1::N1Click);
  }

  dgLabel_ = bar->addAction(QString());
  dgLabel_->setObjectName("DGLabel");
  dgLabel2_ = bar->addAction(QString());
  dgLabel2_->setObjectName("DGLabel2");
}

// ---------------------------------------------------------------------------
// File

void TForm1::N01Click() {
  std::string dir;
  if (!ChooseDirectory || !ChooseDirectory(dir)) return;
  if (!ChangeDirectory(dir)) return;
  // In memory only: written by the command that saves the settings.
  cnf_.DataDir = dir;
}

// None of the saves commits the entry fields: what was typed for the shown
// image and not stored stays out of the file.
void TForm1::N02Click() { SaveDataFileInto("", true); }

void TForm1::N03Click() {
  // The dialog may move the current directory; the image directory is made
  // current again in every case, also when the save fails.
  const DirectoryKeeper imageDirectory;
  const std::optional<std::string> path = SaveDialog1();
  if (!path || path->empty()) return;
  // A copy under another name: not the image directory's data file, so not
  // through SaveDataFileInto.
  SaveDataFile(table_, *path, dialogs_, cnf_.Language);
}

std::optional<std::string> TForm1::RunSaveDialog1() {
  const std::unique_ptr<QFileDialog> dialog(MakeSaveDialog1(this));
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.front()).toStdString();
}

void TForm1::N04Click() { WriteFileSizeReport(dialogs_, cnf_.Language); }

void TForm1::N05Click() {
  if (RecompressAll) RecompressAll(files_.ToVector());
}

void TForm1::N06Click() { SaveAndExit(); }

void TForm1::Exit1Click() { close(); }

// ---------------------------------------------------------------------------
// View

void TForm1::N11Click() {
  if (ShowEchoData) ShowEchoData();
}

void TForm1::N12Click() {
  if (ShowMarkList) ShowMarkList();
}

void TForm1::N13Click() {
  if (ShowGraph) ShowGraph();
}

void TForm1::N14Click() {
  if (ShowHourly) ShowHourly();
}

// ---------------------------------------------------------------------------
// Settings

void TForm1::N21Click() {
  if (!ExecuteSettings || !ExecuteSettings(cnf_)) return;
  // ApplySettings moves the list to the settings' directory: the data in
  // the table still belong to the directory listed before, and are saved
  // there, never into the new directory's data file.
  const std::string listed = CurrentDirectory();
  const DirectoryId before = CurrentDirectoryId();
  std::exception_ptr settingsError;
  try {
    ApplySettings();
  } catch (...) {
    settingsError = std::current_exception();
  }
  if (CurrentDirectoryId() != before) ChangeDirectory(CurrentDirectory(), listed);
  if (settingsError) std::rethrow_exception(settingsError);
}

void TForm1::N22Click() { SaveSettings(cnf_); }

// ---------------------------------------------------------------------------
// Help

void TForm1::Help2Click() {
  if (ShowHelp) ShowHelp();
}

void TForm1::About1Click() {
  if (ShowAbout) ShowAbout();
}

// ---------------------------------------------------------------------------
// Debug

void TForm1::NDG1Click() { dialogs_.Message(SettingsReport(cnf_)); }

void TForm1::NDG2Click() { dialogs_.AskYesNo("ok"); }

void TForm1::N1Click() {
  dialogs_.Message("ImageView\r  Width:" + std::to_string(imageView_->width()) + "\r Height:" +
                   std::to_string(imageView_->height()) + "\rImageM.Width:" + std::to_string(imageM_->width()) +
                   "\rImageM.Picture.Bitmap.Width:" + std::to_string(Picture().width()) + "\r");
}

// ---------------------------------------------------------------------------
// The change of image directory

bool TForm1::ChangeDirectory(const std::string& dir, const std::string& leaving) {
  const std::string from = leaving.empty() ? CurrentDirectory() : leaving;
  // Given the directory being left, the list already shows the new one (the
  // settings dialog's ApplySettings moved it): when the change stops before
  // its move, the list goes back to the directory whose data the table holds.
  const bool listMoved = !leaving.empty();
  const bool leavingNamed = !from.empty() && from.front() == '/';
  auto backToLeaving = [&] {
    if (!listMoved || !leavingNamed) return;
    try {
      EnterDirectory(from);
      const std::size_t row = files_.FindIgnoringCase(recordName_);
      SelectRow(row == NameList::npos ? -1 : int(row));
      FillFields();
    } catch (const std::exception&) {
      // The directory being left is gone as well: the table keeps its data,
      // which "save as" can still write elsewhere.
    }
  };

  // 1. The data of the directory being left, saved into it on request.
  if (table_.IsModified() && dialogs_.AskYesNo(PickText(msg::SaveEchoData, cnf_.Language))) {
    bool saved = false;
    try {
      // A directory removed while the program ran has no name to save into.
      if (!leavingNamed) throw FileError::FromErrno(std::string(EchoDataFileName), ENOENT);
      saved = SaveDataFileInto(from, true);
    } catch (...) {
      backToLeaving();
      throw;
    }
    // Asked to save, the observer kept the file as it was: the tally stays
    // in memory and the window stays where it is.
    if (!saved) {
      backToLeaving();
      return false;
    }
  }

  // 2. The new directory, listed with the image mask, becomes current.
  const std::string mask = std::exchange(mask_, "*.png");
  try {
    EnterDirectory(dir);
  } catch (...) {
    mask_ = mask;
    backToLeaving();
    throw;
  }
  SelectRow(files_.empty() ? -1 : 0);

  // 3. The old directory's records and marks go; its mark list is not
  // written. Its journal goes with them: the values were saved, or the
  // observer chose to leave them. The journal follows the list.
  table_.ClearTable();
  Guarded([this] { journal_.Remove(); });
  journal_.SetDirectory(CurrentDirectory());
  journalFailureShown_ = false;

  // 4. The offer of the new directory's data file. A file that cannot be
  // read is reported and the change goes on.
  Guarded([this] { OfferDataFile(); });

  // 5. A record for each listed image; then the values that an earlier run
  // stored here and never saved, on request.
  table_.AddFiles(files_);
  Guarded([this] { OfferJournal(); });

  // 6. The fields of the old directory's image are emptied.
  // Other Data and the bookmark box too, so that a directory without images
  // shows nothing of the old one.
  ShowRecordName("");
  for (QLineEdit* field : {echoT_, echoEcho_, echoLong_, echoOthe_, echoTime_, echoMemo_}) field->clear();
  mark_->setChecked(false);

  // 7. The first image and its record, as at start-up; the new directory's
  // mark list is not read.
  Guarded([this] { FileListBox1Change(); });
  return true;
}

}  // namespace velt
