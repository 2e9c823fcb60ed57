#pragma once
// The application object of the viewer: an error that escapes any event
// handler is shown in the standard error box and the program goes on.

#include <QApplication>

#include "core/dialogs.h"

namespace velt {

class Application final : public QApplication {
public:
  Application(int& argc, char** argv);
  // Where escaped errors are shown; none means they are swallowed.
  void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

  bool notify(QObject* receiver, QEvent* event) override;

private:
  Dialogs* dialogs_ = nullptr;
};

}  // namespace velt
