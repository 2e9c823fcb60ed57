#pragma once
// TConfigForm, the environment settings dialog: shows the settings record in
// its controls and copies them back on Apply or Save (Save also writes the
// settings file). A key chord switches the special mode at once.
//
// The rules it applies are the plain functions below; the window only moves
// values between them, its controls and the record.

#include <QDialog>
#include <QSpinBox>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "core/directory_chooser.h"
#include "settings/settings.h"
#include "ui/range_spin.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velt {

// --- Rules ---

// The display range fields f1(High) and f2(Low) with their moving limits.
struct SpinState {
  int value;
  int low;   // lowest allowed value
  int high;  // highest allowed value
};
struct RangeFields {
  SpinState max{1050, 0, 1100};  // f1(High), design limits 0 to 1100
  SpinState min{900, 600, 1100};  // f2(Low), design limits 600 to 1100
};
enum class RangeSide { Max, Min };

// Leaving a range field with the text `typed`: the upper field's lowest
// allowed value becomes the lower field's value + 1, the lower field's highest
// allowed value the upper field's value - 1, and the field left brings its
// value into its limits (a text that is not a whole number counts as its
// lowest allowed value). The other field's limit follows the value the left
// field kept, so that it never excludes the other field's own value. A moving
// limit never leaves its field's design limits.
RangeFields LeaveRangeField(RangeFields fields, RangeSide left, std::string_view typed);

// The special mode a key selects with Shift, Ctrl and Alt held and no other
// modifier: 1, 2 or 3; 0 for every other key or combination.
int ChordMode(int qtKey, Qt::KeyboardModifiers modifiers);
// The mode after the chord for `chosen`: back to 0 when it was already on.
std::uint8_t ToggledMode(std::uint8_t current, int chosen);
// "" for 0, "tac", "5min", "3lines"; "" for any other value.
std::string_view SpecialModeName(std::uint8_t mode);

// A text as the settings file keeps it: at most 255 bytes of cp932, cut after
// a whole character.
std::string CutSettingsText(std::string_view text);

// What Apply does with the typed image directory.
enum class DirectoryVerdict {
  Taken,      // a directory: DataDir becomes its absolute path
  Unchanged,  // the text is DataDir already
  NotFound,   // no such directory: DataDir stays, the user is told
  TooLong,    // its path does not fit the settings file: DataDir stays, the user is told
};
struct DirectoryChoice {
  DirectoryVerdict verdict;
  std::string dataDir;  // DataDir after Apply
};
DirectoryChoice ChooseDataDir(const std::string& typed, const std::string& dataDir);

// --- The dialog ---

class TConfigForm : public QDialog {
  Q_OBJECT
public:
  // Questions and notices go through `dialogs`; the Change button asks
  // `chooser` (the directory chooser).
  TConfigForm(Dialogs& dialogs, DirectoryChooser& chooser, QWidget* parent = nullptr);

  // Shows the record modally. True when closed with Save or Apply: the record
  // then holds the dialog's values and the main window applies them again. A
  // special-mode chord changes the record at once, whatever the result.
  bool Execute(TCnfData& cnf);

  // --- Handlers (the record is the one Execute was given, or Attach's) ---
  void Attach(TCnfData& cnf) { cnf_ = &cnf; }
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button4Click();
  void SpinEExit(RangeSpin* left, const QString& typed);
  void FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  // Copies the controls into the record (Apply's step 1 and 2).
  void CopyToRecord();
  // A range field still being typed in is left first.
  void FinishRangeEdit();
  RangeFields Ranges() const;
  void SetRanges(const RangeFields& fields);

  Dialogs& dialogs_;
  DirectoryChooser& chooser_;
  TCnfData* cnf_ = nullptr;

  QGroupBox* groupBox1_ = nullptr;
  QLineEdit* dirName_ = nullptr;
  QPushButton* button1_ = nullptr;
  QGroupBox* groupBox2_ = nullptr;
  QCheckBox* cbOtherData_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QCheckBox* cbTime_ = nullptr;
  QLabel* label1_ = nullptr;
  QGroupBox* vwSize_ = nullptr;
  QRadioButton* vwSize10_ = nullptr;
  QRadioButton* vwSize20_ = nullptr;
  QGroupBox* groupBox4_ = nullptr;
  QLabel* label6_ = nullptr;
  RangeSpin* spinEMax_ = nullptr;
  QLabel* label7_ = nullptr;
  RangeSpin* spinEMin_ = nullptr;
  QGroupBox* groupBox5_ = nullptr;
  QCheckBox* cbMark_ = nullptr;
  QGroupBox* groupBox6_ = nullptr;
  QCheckBox* cbPng_ = nullptr;
  QGroupBox* groupBox7_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* nk1_ = nullptr;
  QLabel* label3_ = nullptr;
  QLineEdit* nk2_ = nullptr;
  QLabel* label4_ = nullptr;
  QLineEdit* nk3_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPushButton* button3_ = nullptr;
  QPushButton* button4_ = nullptr;
};

}  // namespace velt
