#pragma once
// TViewCSV, the text viewer: the echo data as they would be saved, or the
// names of the marked images, as plain text in a small modal window.
//
// The window reads the table once, when it is made, and changes nothing: the
// text may be edited there, but closing discards it.

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "core/echo_table.h"

class QPlainTextEdit;
class QPushButton;

namespace velt {

// What the viewer shows.
enum class ViewKind {
  EchoData = 0,  // every record with data as its data file line, in table order, empty counts empty
  MarkList = 1,  // the names of the marked records, in table order
};

// The caption of the window for a kind (the same in both languages).
std::string_view ViewCaption(ViewKind kind);

// The lines the viewer shows for a kind, from the table as it is now.
std::vector<std::string> ViewLines(const EchoTable& table, ViewKind kind);

class TViewCSV : public QDialog {
  Q_OBJECT
public:
  // Made hidden, filled from the table (FormCreate).
  TViewCSV(ViewKind kind, const EchoTable& table, QWidget* parent = nullptr);
  ~TViewCSV() override;

  // The way in: makes the window, shows it modally centred on the screen,
  // and destroys it. True when it was closed with OK.
  static bool Execute(ViewKind kind, const EchoTable& table, QWidget* parent = nullptr);

  void FormCreate();
  ViewKind Kind() const { return kind_; }

private:
  ViewKind kind_;
  const EchoTable& table_;
  QPlainTextEdit* memo1_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
};

}  // namespace velt
