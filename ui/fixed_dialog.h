#pragma once
// What the program's fixed-size dialogs share: the window font, a client area
// of a fixed size that the user cannot resize, no "?" button, the place they
// open at (the middle of the screen), and their controls made with the
// system's names at fixed places. Header only, so that the settings dialog,
// which lives in a library of its own, uses the same.

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include "ui/ui_font.h"

namespace velt {

inline void SetUpFixedDialog(QDialog& dialog, const char* objectName, const QString& caption, QSize clientSize) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(caption);
  dialog.setFont(UiFont());
  dialog.setFixedSize(clientSize);
  dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  dialog.setSizeGripEnabled(false);
}

// A control of kind W named `name` at `geometry` in `parent`.
template <typename W>
W* MakeControl(QWidget* parent, const char* name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

inline void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace velt
