/*
 * Checks that an exception escaping an event handler reaches the error box through the
 * application's dialogs. It also checks that Qt message boxes turn the message tables' carriage
 * returns into line feeds, put Yes as the default and answer Escape with No or Cancel. The box
 * tests answer each modal box with a key queued before the blocking call opens it.
 */
#include "ui/application.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QObject>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/errors.h"
#include "ui/qt_dialogs.h"

namespace velt {
namespace {

// Every event sent here throws a FileError, so the exception leaves Qt's event delivery from
// inside sendEvent.
class Throwing : public QObject {
public:
  bool event(QEvent*) override { throw FileError("veltdata.csv", "No space left on device"); }
};

TEST(Application, AnErrorLeavingAHandlerGoesToTheErrorBox) {
  auto* app = static_cast<Application*>(QCoreApplication::instance());
  ScriptedDialogs dialogs;
  app->SetDialogs(&dialogs);
  Throwing receiver;
  QEvent event(QEvent::User);
  // The handler never returns true, so sendEvent reports false. The exception is taken by the
  // application and turned into one error box; it does not reach the test.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
  app->SetDialogs(nullptr);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].kind, "error");
  EXPECT_EQ(dialogs.Log()[0].text, "veltdata.csv: No space left on device");
  EXPECT_EQ(QCoreApplication::applicationName(), "VeltView");
}

TEST(QtDialogs, LineBreaksOfTheMessageTables) {
  EXPECT_EQ(QtDialogs::BoxText("エコーデータファイルが存在します。\rデータを読み込みますか"),
            QString::fromUtf8("エコーデータファイルが存在します。\nデータを読み込みますか"));
  // Both CR LF and a lone CR become one LF.
  EXPECT_EQ(QtDialogs::BoxText("a\r\nb\rc"), "a\nb\nc");
}

}  // namespace
}  // namespace velt

namespace velt {
namespace {

// Answers the next message box with a key, as the user would.
void AnswerNextBoxWith(int key, QString* title = nullptr, QString* text = nullptr) {
  // A zero-delay timer fires only once the modal box's own event loop runs, so the key reaches the
  // box that the next Ask call opened.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (title) *title = box->windowTitle();
    if (text) *text = box->text();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
  });
}

TEST(QtDialogs, YesIsTheDefaultAndEscapeSaysNoOrCancel) {
  QtDialogs dialogs;
  QString title, text;
  AnswerNextBoxWith(Qt::Key_Return, &title, &text);
  EXPECT_TRUE(dialogs.AskYesNo("veltdata.csv file exist\rWant to read echo data ?"));
  EXPECT_EQ(title, "VeltView");
  EXPECT_EQ(text, "veltdata.csv file exist\nWant to read echo data ?");
  AnswerNextBoxWith(Qt::Key_Escape);
  EXPECT_FALSE(dialogs.AskYesNo("ok"));
  AnswerNextBoxWith(Qt::Key_Return);
  EXPECT_EQ(dialogs.AskYesNoCancel("Want to Save veltdata.csv ?"), Answer::Yes);
  AnswerNextBoxWith(Qt::Key_Escape);
  EXPECT_EQ(dialogs.AskYesNoCancel("Want to Save veltdata.csv ?"), Answer::Cancel);
}

}  // namespace
}  // namespace velt
