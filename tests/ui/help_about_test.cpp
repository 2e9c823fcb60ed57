// The help window and the About box: the key list byte for byte in a
// fixed-width font whose columns line up, the page and the notes kept between
// showings, and the About picture's stretching.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/build_config.h"
#include "ui/about_box.h"
#include "ui/help_form.h"
#include "ui/program_pictures.h"

namespace velt {
namespace {

// The 37 lines of the key list. Blanks and ideographic spaces (\u3000) are
// part of the text.
const char* const KeyLines[] = {
      "★テンキー部分★",  // 1
      "\u3000リターン      次の画像を表示",  // 2
      "\u3000＋            前の画像を表示",  // 3
      "\u3000－            メモにノイズを記入([IF]変更可能)",  // 4
      "\u3000＊            メモにノイズを記入([ES]変更可能)",  // 5
      "\u3000／            メモにノイズを記入([NS]変更可能)",  // 6
      "\u3000．            入力項目の移動",  // 7
      "",  // 8
      "★フルキーボード部分★",  // 9
      "\u3000リターン、Ｎ  次の画像を表示",  // 10
      "\u3000↓、CapsLock  次の画像を表示",  // 11
      "\u3000Ｂ、↑\u3000      前の画像を表示",  // 12
      "\u3000Ｒ            画像を再表示",  // 13
      "\u3000Ｉ            メモにノイズ「IF」を記入",  // 14
      "\u3000Ｅ            メモにノイズ「ES」を記入",  // 15
      "\u3000Ｓ            メモにノイズ「NS」を記入",  // 16
      "\u3000Ｃ            メモにノイズ「CW」を記入",  // 17
      "\u3000Ｄ            メモにノイズ「DW」を記入",  // 18
      "\u3000Tab\u3000\u3000       入力項目の移動",  // 19
      "\u3000Ctrl\u3000\u3000\u3000\u3000\u3000値を１増やす",  // 20
      "\u3000Shift+Ctrl\u3000\u3000値を１減らす",  // 21
      "  Ｑ            終了",  // 22
      "\u3000Ｘ            エコーデータを保存して終了",  // 23
      "  PageUP        エコーデータの入力がない物を検索",  // 24
      "  PageDown      エコーデータの入力がない物を検索",  // 25
      "  Ｖ            エコーデータの一覧を表示",  // 26
      "  Ｇ            エコーデータの簡易グラフを表示",  // 27
      "  スペース      しおり機能のマークをつける(または消す)",  // 28
      "  Home、End     しおり機能のマークがついている物を検索",  // 29
      "  ←\u3000\u3000\u3000\u3000\u3000\u3000マウスカーソルを１ライン左へ動かす",  // 30
      "  →\u3000\u3000\u3000\u3000\u3000\u3000マウスカーソルを１ライン右へ動かす",  // 31
      "  Shift+←→    ロングエコーの継続時間測定",  // 32
      "",  // 33
      "※ただし、メモ覧にカーソルがある場合はメモに記述されるため、",  // 34
      "上記のキー操作は無効になります。",  // 35
      " ",  // 36
      " ",  // 37
};

// The expected text joins the 37 entries with newlines and drops the last one, so the list carries
// no final line break; the same bytes must come back from HelpKeyList and from the read-only
// Memo1, whose document then holds exactly 37 blocks, the empty entries included.
TEST(HelpForm, KeyListIsThe37LinesByteForByte) {
  std::string expected;
  for (const char* line : KeyLines) expected += std::string(line) + "\n";
  // Without this the text would end in a newline, and the memo would count an empty 38th block.
  expected.pop_back();
  EXPECT_EQ(std::size(KeyLines), 37u);
  EXPECT_EQ(std::string(HelpKeyList()), expected);

  THelpForm help;
  auto* memo1 = help.findChild<QPlainTextEdit*>("Memo1");
  ASSERT_TRUE(memo1);
  EXPECT_EQ(memo1->toPlainText().toStdString(), expected);
  EXPECT_TRUE(memo1->isReadOnly());
  EXPECT_EQ(memo1->document()->blockCount(), 37);
  EXPECT_EQ(help.windowTitle(), "VeltViewヘルプ");
}

TEST(HelpForm, KeyColumnsLineUpInItsFixedWidthFont) {
  THelpForm help;
  auto* memo1 = help.findChild<QPlainTextEdit*>("Memo1");
  ASSERT_TRUE(memo1);
  // IPA Gothic (installed by the setup script): a full-width character is
  // exactly two half-width ones wide.
  EXPECT_EQ(QFontInfo(memo1->font()).family(), "IPAGothic");
  const QFontMetrics metrics(memo1->font());
  // `half` is the advance of one ASCII blank; every column check below is a multiple of it, so the
  // checks do not depend on the font's point size.
  const int half = metrics.horizontalAdvance(QLatin1Char(' '));
  EXPECT_EQ(metrics.horizontalAdvance(QChar(0x3000)), 2 * half);
  // Every key line's description starts after 16 half-width columns.
  const QStringList lines = QString::fromUtf8(HelpKeyList().data(), qsizetype(HelpKeyList().size())).split('\n');
  // Zero-based positions in the split list, so index i is entry i + 1 of KeyLines, which is what a
  // failure prints; the headings, the blank entries and the closing note lines are not in the set.
  for (int i : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}) {
    const QString& line = lines[i];
    // Walks back from the end of the line to just after the last ASCII or ideographic blank, so
    // left(keyEnd) is the key with all its padding; a description holding a blank would cut the
    // measured part short, and a line with no blank gives 0.
    int keyEnd = line.size();
    // The description is the text after the last run of blanks.
    while (keyEnd > 0 && line[keyEnd - 1] != ' ' && line[keyEnd - 1] != QChar(0x3000)) --keyEnd;
    // Worked case, entry 2: one ideographic blank (2 half widths), リターン (4 full-width, 8), six
    // blanks (6) make 16, which holds in pixels only because of the two-to-one width checked
    // above.
    EXPECT_EQ(metrics.horizontalAdvance(line.left(keyEnd)), 16 * half) << "line " << i + 1;
  }
}

TEST(HelpForm, OpensAgainAtThePageLastShownWithTheNotesKept) {
  THelpForm help;
  auto* pages = help.findChild<QTabWidget*>("PageControl1");
  auto* memo2 = help.findChild<QPlainTextEdit*>("Memo2");
  ASSERT_TRUE(pages && memo2);
  // The zero-delay timer fires only once the event loop inside Execute is running, so the window
  // is already shown when the page is switched, the notes typed and Button1 clicked; that click
  // must end Execute.
  QTimer::singleShot(0, &help, [&] {
    EXPECT_EQ(pages->currentIndex(), 0) << "the first page at the first showing";
    pages->setCurrentIndex(1);
    memo2->setFocus();
    QTest::keyClicks(memo2, "notes");
    help.findChild<QPushButton*>("Button1")->click();
  });
  help.Execute();
  EXPECT_FALSE(help.isVisible());
  // The same THelpForm object is shown again, so the page index and Memo2's text must survive the
  // hide; Escape must end Execute as Button1 did.
  QTimer::singleShot(0, &help, [&] {
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(memo2->toPlainText(), "notes");
    QTest::keyClick(&help, Qt::Key_Escape);
  });
  help.Execute();
  EXPECT_FALSE(help.isVisible());
}

TEST(AboutBox, ShowsNameVersionAndIconAndStaysOnTop) {
  TAboutBox about;
  EXPECT_EQ(about.findChild<QLabel*>("ProductName")->text(), "VeltView");
  EXPECT_EQ(about.findChild<QLabel*>("Version")->text(), "Version 2.20");
  // The button's caption follows DebugBuild from the build configuration, so this expectation
  // holds in both kinds of build.
  EXPECT_EQ(about.findChild<QPushButton*>("BitBtn1")->text(), DebugBuild ? "デバッグ中" : "OK");
  EXPECT_EQ(about.findChild<QLabel*>("Image1")->pixmap().size(), QSize(32, 32));
  EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(about.windowTitle(), "ﾊﾞｰｼﾞｮﾝ情報");
  // Clicking BitBtn1 from inside Execute's loop must close the box and let Execute return.
  QTimer::singleShot(0, &about, [&] { about.findChild<QPushButton*>("BitBtn1")->click(); });
  about.Execute();
  EXPECT_FALSE(about.isVisible());
}

TEST(AboutBox, EachClickOnThePictureSwitchesItsStretching) {
  TAboutBox about;
  about.show();
  QWidget* frame = about.findChild<QWidget*>("ProgramIcon");
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->size(), QSize(57, 57));
  const QImage picture = ProgramPictureImage();
  // Grabs the frame as it is drawn and converts it to a single format, so a later grab can be
  // compared with operator== against the first.
  auto shown = [&] { return frame->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage stretched = shown();
  // Stretching is on from the start, before any click.
  EXPECT_TRUE(about.PictureStretched());
  // Stretched: the picture's top band (its black header) reaches the frame's top.
  EXPECT_EQ(stretched.pixel(28, 0), picture.pixel(50, 0));

  QTest::mouseClick(frame, Qt::LeftButton);
  EXPECT_FALSE(about.PictureStretched());
  // Own size, centred and clipped: frame pixel (x, y) is picture pixel
  // (x + 21, y + 21).
  const QImage own = shown();
  // The fixed offset of 21 is half of the picture's surplus over the 57-pixel frame, so corner
  // (56, 56) maps to (77, 77) and stays inside the picture.
  for (QPoint p : {QPoint(0, 0), QPoint(28, 28), QPoint(56, 56), QPoint(10, 40)})
    EXPECT_EQ(own.pixel(p), picture.pixel(p + QPoint(21, 21))) << p.x() << "," << p.y();

  QTest::mouseClick(frame, Qt::LeftButton);
  EXPECT_TRUE(about.PictureStretched());
  // A second click must give back the first drawing pixel for pixel.
  EXPECT_EQ(shown(), stretched);
}

}  // namespace
}  // namespace velt
