/*
 * A modal, fixed-size dialog that shows an EchoTable's lines as one text: the marked list for
 * ViewKind::MarkList, the data lines for any other kind. Execute builds the dialog, centres it on
 * the primary screen, runs it and then gives the keyboard back to the parent's window. The
 * constructor places a text area and an OK button, then calls FormCreate to set the caption and
 * fill the text.
 */
#include "ui/view_csv.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "ui/ui_font.h"

namespace velt {

std::string_view ViewCaption(ViewKind kind) {
  return kind == ViewKind::MarkList ? "マークファイルの一覧" : "エコーデータの表示";
}

std::vector<std::string> ViewLines(const EchoTable& table, ViewKind kind) {
  std::vector<std::string> lines;
  if (kind == ViewKind::MarkList)
    table.ListMarked(lines);
  else
    table.ListDataLines(lines);
  return lines;
}

namespace {

constexpr QSize ClientSize{373, 353};

// The lines as one text, made in one piece: a year of records is 52,560
// lines, and the text area takes them at once far faster than line by line.
QString TextOf(const std::vector<std::string>& lines) {
  size_t bytes = 0;
  // Each line reserves one extra byte for its separator. For "ab" and "c" that reserves 5 bytes,
  // while the text "ab\nc" uses 4, since the last line gets no newline.
  for (const std::string& line : lines) bytes += line.size() + 1;
  std::string all;
  all.reserve(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) all += '\n';
    all += lines[i];
  }
  return QString::fromUtf8(all.data(), qsizetype(all.size()));
}

}  // namespace

TViewCSV::TViewCSV(ViewKind kind, const EchoTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), kind_(kind), table_(table) {
  setObjectName("ViewCSV");
  setFont(UiFont());
  setFixedSize(ClientSize);
  setSizeGripEnabled(false);

  memo1_ = new QPlainTextEdit(this);
  memo1_->setObjectName("Memo1");
  memo1_->setGeometry(0, 0, ClientSize.width(), 297);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

  bitBtn1_ = new QPushButton(this);
  bitBtn1_->setObjectName("BitBtn1");
  // The button is centred: 149 + 75/2 = 186.5, which is half of the 373-pixel width.
  bitBtn1_->setGeometry(149, 312, 75, 25);
  bitBtn1_->setText("OK");
  bitBtn1_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  // As the default button, OK is pressed by Return.
  bitBtn1_->setDefault(true);
  connect(bitBtn1_, &QPushButton::clicked, this, &QDialog::accept);

  // FormCreate writes into memo1_, so it must run after the text area exists.
  FormCreate();
}

TViewCSV::~TViewCSV() = default;

void TViewCSV::FormCreate() {
  const std::string_view caption = ViewCaption(kind_);
  setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
  memo1_->setPlainText(TextOf(ViewLines(table_, kind_)));
}

bool TViewCSV::Execute(ViewKind kind, const EchoTable& table, QWidget* parent) {
  TViewCSV window(kind, table, parent);
  // Without a primary screen the dialog keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->availableGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
  // Only OK accepts the dialog. Closing it any other way gives Rejected, so Execute returns false.
  const bool ok = window.exec() == QDialog::Accepted;
  // The keyboard goes back to the window the viewer stood over.
  if (parent && parent->isVisible()) parent->window()->activateWindow();
  return ok;
}

}  // namespace velt
