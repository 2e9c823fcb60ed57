#pragma once
// What the program's fixed-size dialogs share: the window font, a client area
// of a fixed size that the user cannot resize, no "?" button, and the place
// they open at: the middle of the screen. Header only, so that the settings
// dialog, which lives in a library of its own, uses the same.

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

inline void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace velt
