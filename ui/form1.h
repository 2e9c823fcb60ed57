#pragma once
// TForm1, the main window: the file list of the image directory, the image
// whole, its three magnified strips and the magnifier, the entry panel of the
// shown image's echo record, and the menu bar.
//
// The window owns the echo record table and the settings record for the whole
// run. The image directory is the process's current directory. The rules it
// applies live in ui/display.h and ui/entry.h; this class moves values between
// them and its controls. Public operations raise errors; the slots that Qt
// calls show them in the standard error box and the program goes on.

#include <QImage>
#include <QMainWindow>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dialogs.h"
#include "core/directory_listing.h"
#include "core/echo_journal.h"
#include "core/echo_table.h"
#include "core/messages.h"
#include "settings/settings.h"
#include "ui/display.h"
#include "ui/entry.h"
#include "ui/key_map.h"
#include "ui/pointer.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSpinBox;
class QTimer;

namespace velt {

class ImageBox;
class NameListModel;
class RangeSpin;

// The save dialog of the command that saves the echo data under another
// name: CSV files or all files, the suffix "csv" added to a bare name, opening
// in the image directory, and no overwrite question of its own (the save asks
// its own).
QFileDialog* MakeSaveDialog1(QWidget* parent);

// The automatic recompression on commit, given the image's file name, the
// settings and the message boxes; answers whether the image counts as done.
using AutoRecompressHook = std::function<bool(const std::string& fileName, const TCnfData& cnf, Dialogs& dialogs)>;

// The window is also what the pointer tracker draws on and reads from.
class TForm1 : public QMainWindow, private PointerHost {
  Q_OBJECT
public:
  // Creates the controls, shows the window and runs the start-up sequence
  // (FormCreate), so that its questions appear over the window. The settings
  // file is the program's path with the extension ".ini". The automatic
  // recompression, when given, becomes the echo table's recompression hook
  // before the start-up sequence.
  TForm1(Dialogs& dialogs, std::string programPath, AutoRecompressHook autoRecompress = {},
         QWidget* parent = nullptr);
  ~TForm1() override;

  // --- Start-up, navigation and closing ---
  void FormCreate();
  // The close question and the mark list; false vetoes the close.
  bool FormCloseQuery();
  // Shows the selected image: decode, strips, fields. A file that cannot be
  // decoded raises its error and leaves picture, strips and fields as they
  // were.
  void FileListBox1Change();
  void NextImage();
  void PrevImage();
  // Selects a file by name, or changes the directory when the text names
  // another one.
  void ApplyFilePath(const std::string& text);
  void ApplySettings();
  void ApplyLanguage();
  void OfferDataFile();
  // When the image directory's recovery journal holds values stored in an
  // earlier run and never saved, asks whether to restore them: Yes brings
  // the records to their journaled state (the fields are not refilled: the
  // caller shows the image), No moves the journal aside to ".bak".
  void OfferJournal();
  void SaveAndExit();
  // Writes "veltdata.csv" into the image directory `dir` ("" is the current
  // one), after the overwrite question when `askOverwrite`. Every save of the
  // tally into an image directory comes here; false when the observer
  // declined. A write failure raises its error and leaves the file as it was.
  bool SaveDataFileInto(const std::string& dir, bool askOverwrite);

  // --- Menu commands (ui/form1_menu.cpp) ---
  // File
  void N01Click();  // choose the image directory
  void N02Click();  // save the echo data into the image directory
  void N03Click();  // save the echo data under another name
  void N04Click();  // file-size report
  void N05Click();  // recompress every listed image
  void N06Click();  // save the echo data and exit, asking nothing
  void Exit1Click();
  // View
  void N11Click();  // the echo data in the text viewer
  void N12Click();  // the marked files in the text viewer
  void N13Click();  // the graph window
  void N14Click();  // the hourly counts window
  // Settings
  void N21Click();  // the settings dialog, then its settings applied
  void N22Click();  // save the settings
  // Help
  void Help2Click();
  void About1Click();
  // Debug (the menu exists in a debug build only)
  void NDG1Click();  // settings report
  void NDG2Click();  // a test question
  void N1Click();    // image sizes

  // The change of image directory to `dir`, leaving `leaving` (the current
  // directory when empty; given, the list has already moved to `dir`, as the
  // settings applied first do): the save question while the data still
  // belong to the directory being left, and their save into it; the new
  // directory's list; the table emptied of the old directory's records and
  // marks (its mark list is not written); the offer to read the new
  // directory's data file; a record for each listed image; the fields
  // emptied; the first image shown. Its mark list is not read.
  // Returns false, with nothing changed, when the observer declined to
  // overwrite the data file of the directory being left after asking to save.
  // Raises the error, with the window still on the directory being left and
  // the table as it was, when that save fails or the new directory cannot be
  // listed or entered. Failures after the move (a data file that cannot be
  // read, a first image that cannot be decoded) are reported in the error
  // box, and the change completes.
  bool ChangeDirectory(const std::string& dir, const std::string& leaving = {});

  // --- Display ---
  void RebuildStrips();
  void SpinEMaxExit();
  void SpinEMinExit();
  void MakeViewBitmap();
  // The 4-times view around picture pixel (px, py) of the pointer over the
  // named control; failures are ignored.
  void UpdateMagnifier(const std::string& senderName, int px, int py);

  // --- Entry ---
  void FillFields();
  // The name of the record named in echoF: its bytes, which the field shows
  // as text (ShownName).
  std::string RecordName() const;
  // Checks the fields and stores them into the record named in echoF. An
  // input error is reported and nothing is stored; a text that is not an
  // integer raises the conversion error. A change of the record is in the
  // recovery journal before the commit's automatic recompression runs.
  void CommitFields();
  // Back to the fresh state (key "K"), journaled as a change.
  void ResetRecordOf(const std::string& name);

  // --- Keys ---
  // The key map of the entry controls, the list and the spin fields: each
  // handler returns whether it consumed the key or the character.
  bool KeyDownS(QObject* sender, int keyCode, const KeyModifiers& modifiers);
  bool KeyPressS(QObject* sender, char32_t typed);
  void KeyUpS(QObject* sender, const KeyModifiers& modifiers);
  // Return in the memo commits and steps; every other key edits the memo.
  bool EchoMemoKeyPress(char32_t typed);
  // The memo becomes the code; Echo and Time follow the noise-code rule.
  void InsertNoiseCode(std::string_view code);

  // --- Pointer, bookmarks and searches ---
  // Shows the image of that name as a click in the list would; an empty
  // name or the shown one changes nothing.
  void JumpTo(const std::string& name);
  void MarkMouseUp();
  void ImageViewClick();
  const PointerTracker& Pointer() const { return pointer_; }

  // The graph window ("G", View menu), the echo data in the text viewer
  // ("V", View menu) and the mark list in it (View menu), installed where the
  // program creates its windows. Empty, the keys do nothing.
  std::function<void()> ShowGraph;
  std::function<void()> ShowEchoData;
  std::function<void()> ShowMarkList;
  // The hourly counts window (View menu only).
  std::function<void()> ShowHourly;
  // The batch recompression of the named files with its progress window;
  // answers whether it ran to its end. Installed with that window.
  std::function<bool(const std::vector<std::string>& names)> RecompressAll;
  // The directory chooser (File menu): true when a directory was confirmed
  // into `directory`.
  std::function<bool(std::string& directory)> ChooseDirectory;
  // The settings dialog (Settings menu) on the window's settings record:
  // true when it closed with OK and the record holds its values.
  std::function<bool(TCnfData& cnf)> ExecuteSettings;
  // The help window and the About box, modal (Help menu).
  std::function<void()> ShowHelp;
  std::function<void()> ShowAbout;
  // The save dialog of "save as": the chosen path as the file system's
  // bytes, nothing when cancelled. By default MakeSaveDialog1, run modally.
  std::function<std::optional<std::string>()> SaveDialog1;

  // --- State, for the other windows and for tests ---
  EchoTable& Table() { return table_; }
  TCnfData& Settings() { return cnf_; }
  const QImage& Picture() const;
  int TopRow() const { return range_.TopRow(); }
  int BottomRow() const { return range_.BottomRow(); }
  int TimeMarkX() const override { return timeMarkX_; }
  bool CloseFlag() const { return closeFlag_; }
  const QImage& ViewOverlay() const { return overlay_; }
  // The names of the file list, in list order, as the directory gives their
  // bytes.
  const NameList& FileNames() const { return files_; }
  int SelectedIndex() const;

signals:
  // The window has closed: the program ends (also when save-and-exit hid the
  // window before closing it).
  void Closed();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  void CreateMenus();
  void LayoutControls();
  // The list becomes `listed`, with no row current.
  void SetFileNames(NameList listed);
  // Lists `dir` by the mask and makes it the current directory and the
  // list's: nothing changes when it cannot be listed or entered.
  void EnterDirectory(const std::string& dir);
  std::optional<std::string> RunSaveDialog1();
  void ShowRecordName(const std::string& name);
  void SelectRow(int row);
  void ApplyFieldLayout();
  void ApplyOtherFieldState();
  // Key events of the key map's controls and the memo; true consumes.
  bool KeyEvent(QObject* watched, QKeyEvent* event);
  // Pointer events of the image controls and the bookmark box.
  bool PointerEvent(QObject* watched, QEvent* event);
  // The held modifier key's repeated key-down (see KeyEvent).
  void RepeatHeldModifier();
  KeyFocus FocusOf(const QObject* control) const;
  bool IsCountField(const QObject* control) const;
  void MoveToNextField(QObject* sender);
  ImageBox* Box(PointerSource control) const;

  // PointerHost
  QImage& Bitmap(PointerSource control) override;
  QSize ControlSize(PointerSource control) const override;
  void BitmapChanged(PointerSource control) override;
  std::string SlotText() const override;
  int LineStep() const override;
  bool FiveMinuteMode() const override;
  void ShowReadout(const std::string& text) override;
  void UpdateMagnifier(PointerSource sender, int px, int py) override;
  void SwitchLineStep() override;
  void PointerOver(PointerSource control) override;
  // Runs a handler body; an error that leaves it goes to the error box.
  template <typename Body>
  void Guarded(Body&& body) {
    velt::Guarded(dialogs_, std::forward<Body>(body));
  }
  // Appends the line to the recovery journal; the first failure is
  // reported, and the tally goes on.
  void Journal(const std::string& line);
  // Journals the record of that name when its line differs from the last
  // one journaled for it.
  void JournalIfChanged(std::string_view name, const std::string& lastLine);
  void ReportJournalFailure(const std::exception& e);
  // Shows the selected image again before a question or a save; a file that
  // cannot be decoded no longer stops anything here.
  void RefreshShownImage();
  QLineEdit* Field(EntryField field) const;
  EntryMode Mode() const { return {cnf_.MissingTime, cnf_.SpecialMode}; }

  Dialogs& dialogs_;
  std::string programPath_;
  EchoTable table_;
  TCnfData cnf_;
  // The changes stored since the last save into the image directory.
  EchoJournal journal_;
  bool journalFailureShown_ = false;
  DisplayRange range_;
  FieldLayout layout_;
  QImage overlay_;
  NameList files_;
  std::string mask_ = "*.png";
  // The name of the record that echoF shows, as bytes (echoF shows it as
  // text).
  std::string recordName_;
  int timeMarkX_ = DefaultTimeMarkX;

  // Window state.
  bool closeFlag_ = false;
  // The pointer read-outs, the cursor lines and the start line.
  PointerTracker pointer_{*this};
  // Modifier keys held, as the last key event reported them, and the
  // window's own repeat of a held Ctrl.
  KeyModifiers heldModifiers_;
  QTimer* modifierRepeat_ = nullptr;
  int repeatKeyCode_ = 0;
  bool platformRepeatsModifiers_ = false;

  // Controls, named as the system names them.
  QFrame* panel1_ = nullptr;
  QFrame* panel2_ = nullptr;
  QFrame* panel3_ = nullptr;
  QFrame* panel4_ = nullptr;
  QFrame* panel5_ = nullptr;
  QFrame* panel6_ = nullptr;
  QFrame* panel7_ = nullptr;
  ImageBox* imageM_ = nullptr;
  ImageBox* imageVT_ = nullptr;
  ImageBox* imageVD_ = nullptr;
  ImageBox* imageVL_ = nullptr;
  ImageBox* imageView_ = nullptr;
  QListView* fileListBox1_ = nullptr;
  NameListModel* fileModel_ = nullptr;
  bool selecting_ = false;  // the window itself moves the selection
  QLabel* label6_ = nullptr;
  QLabel* label7_ = nullptr;
  RangeSpin* spinEMax_ = nullptr;
  RangeSpin* spinEMin_ = nullptr;
  QLineEdit* echoF_ = nullptr;
  QCheckBox* mark_ = nullptr;
  QLineEdit* echoT_ = nullptr;
  QLabel* labelEcho_ = nullptr;
  QLabel* labelLong_ = nullptr;
  QLabel* labelOthe_ = nullptr;
  QLabel* labelTime_ = nullptr;
  QLabel* labelMemo_ = nullptr;
  QLineEdit* echoEcho_ = nullptr;
  QLineEdit* echoLong_ = nullptr;
  QLineEdit* echoOthe_ = nullptr;
  QLineEdit* echoTime_ = nullptr;
  QLineEdit* echoMemo_ = nullptr;
  QLabel* label0_ = nullptr;

  // Menus and items.
  QMenu* n00_ = nullptr;
  QMenu* n10_ = nullptr;
  QMenu* n20_ = nullptr;
  QMenu* help1_ = nullptr;
  QMenu* ndg0_ = nullptr;
  QAction* dgLabel_ = nullptr;
  QAction* dgLabel2_ = nullptr;
  struct MenuItem {
    QAction* action;
    const TextPair* caption;
  };
  std::vector<MenuItem> captioned_;
};

}  // namespace velt
