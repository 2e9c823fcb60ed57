/*
 * Builds the help dialog: a fixed-size window with two tabs and an OK button. The first tab shows
 * the key list in a read-only, non-wrapping memo set in a fixed-width Japanese font. The second
 * tab holds a second memo of the same kind. HelpKeyList hands out the same text the first tab
 * shows. Execute places the dialog and runs it modally until OK accepts it.
 */
#include "ui/help_form.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/fixed_dialog.h"

namespace velt {
namespace {

// The key list. The gaps are blanks and ideographic spaces (U+3000), so that
// in a fixed-width Japanese font, where a full-width character is two blanks
// wide, every description starts in the same column.
constexpr std::string_view KeyList =
    "★テンキー部分★\n"
    "\u3000リターン      次の画像を表示\n"
    "\u3000＋            前の画像を表示\n"
    "\u3000－            メモにノイズを記入([IF]変更可能)\n"
    "\u3000＊            メモにノイズを記入([ES]変更可能)\n"
    "\u3000／            メモにノイズを記入([NS]変更可能)\n"
    "\u3000．            入力項目の移動\n"
    "\n"
    "★フルキーボード部分★\n"
    "\u3000リターン、Ｎ  次の画像を表示\n"
    "\u3000↓、CapsLock  次の画像を表示\n"
    "\u3000Ｂ、↑\u3000      前の画像を表示\n"
    "\u3000Ｒ            画像を再表示\n"
    "\u3000Ｉ            メモにノイズ「IF」を記入\n"
    "\u3000Ｅ            メモにノイズ「ES」を記入\n"
    "\u3000Ｓ            メモにノイズ「NS」を記入\n"
    "\u3000Ｃ            メモにノイズ「CW」を記入\n"
    "\u3000Ｄ            メモにノイズ「DW」を記入\n"
    "\u3000Tab\u3000\u3000       入力項目の移動\n"
    "\u3000Ctrl\u3000\u3000\u3000\u3000\u3000値を１増やす\n"
    "\u3000Shift+Ctrl\u3000\u3000値を１減らす\n"
    "  Ｑ            終了\n"
    "\u3000Ｘ            エコーデータを保存して終了\n"
    "  PageUP        エコーデータの入力がない物を検索\n"
    "  PageDown      エコーデータの入力がない物を検索\n"
    "  Ｖ            エコーデータの一覧を表示\n"
    "  Ｇ            エコーデータの簡易グラフを表示\n"
    "  スペース      しおり機能のマークをつける(または消す)\n"
    "  Home、End     しおり機能のマークがついている物を検索\n"
    "  ←\u3000\u3000\u3000\u3000\u3000\u3000マウスカーソルを１ライン左へ動かす\n"
    "  →\u3000\u3000\u3000\u3000\u3000\u3000マウスカーソルを１ライン右へ動かす\n"
    "  Shift+←→    ロングエコーの継続時間測定\n"
    "\n"
    "※ただし、メモ覧にカーソルがある場合はメモに記述されるため、\n"
    "上記のキー操作は無効になります。\n"
    " \n"
    " ";

// A fixed-width Japanese font at 12 pixels: IPA Gothic draws a full-width
// character exactly two half-width characters wide.
QFont HelpFont() {
  QFont font;
  // Qt tries these families in order; the style hint and fixed pitch let font matching fall back
  // to some monospace face when none of them is installed, which keeps the columns aligned.
  font.setFamilies({"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP", "monospace"});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  return font;
}

QPlainTextEdit* MakeMemo(QWidget* page, const char* name) {
  auto* memo = new QPlainTextEdit(page);
  memo->setObjectName(name);
  memo->setFont(HelpFont());
  // Without wrapping, and with both scroll bars always present, a long line scrolls sideways
  // instead of breaking, so the aligned columns of the key list stay intact.
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}

}  // namespace

// A view of the constexpr text, so it stays valid for the whole run and always matches the first
// tab.
std::string_view HelpKeyList() { return KeyList; }

THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(*this, "HelpForm", QStringLiteral("VeltViewヘルプ"), QSize(419, 454));

  pageControl1_ = MakeControl<QTabWidget>(this, "PageControl1", {0, 0, 419, 417});
  tabSheet1_ = new QWidget;
  tabSheet1_->setObjectName("TabSheet1");
  tabSheet2_ = new QWidget;
  tabSheet2_->setObjectName("TabSheet2");
  pageControl1_->addTab(tabSheet1_, QStringLiteral("キー操作"));
  pageControl1_->addTab(tabSheet2_, QStringLiteral("機能別操作方法"));

  memo1_ = MakeMemo(tabSheet1_, "Memo1");
  memo1_->setReadOnly(true);
  memo1_->setPlainText(QString::fromUtf8(KeyList.data(), qsizetype(KeyList.size())));
  memo2_ = MakeMemo(tabSheet2_, "Memo2");
  // A zero-margin layout on each page makes its memo fill the tab and follow the tab's size.
  for (auto [page, memo] : {std::pair{tabSheet1_, memo1_}, std::pair{tabSheet2_, memo2_}}) {
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(memo);
  }
  pageControl1_->setCurrentIndex(0);

  button1_ = MakeControl<QPushButton>(this, "Button1", {172, 425, 75, 25});
  button1_->setText(QStringLiteral("OK"));
  // As the default button, OK also takes Enter, so Enter closes the dialog through accept.
  button1_->setDefault(true);
  button1_->setAutoDefault(true);
  connect(button1_, &QPushButton::clicked, this, &QDialog::accept);
}

void THelpForm::Execute() {
  // Placed anew before each showing; exec returns once OK accepts the dialog or it is closed.
  CentreOnScreen(*this);
  exec();
}

}  // namespace velt
