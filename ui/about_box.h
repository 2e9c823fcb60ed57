#pragma once
// TAboutBox, the version information: the program's icon, name, version and
// picture over an OK button. Always on top of the other windows. One box for
// the whole run.

#include <QDialog>
#include <QImage>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace velt {

// The picture of the box: stretched to its frame, or at its own size,
// centred and clipped to the frame. A click switches between the two.
class PictureFrame : public QWidget {
  Q_OBJECT
public:
  explicit PictureFrame(QWidget* parent = nullptr);
  void SetPicture(QImage picture);
  bool Stretched() const { return stretched_; }
  void SetStretched(bool on);

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QImage picture_;
  bool stretched_ = true;
};

class TAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Shows the box modally until OK (or Esc) closes it.
  void Execute();

  // --- Handlers ---
  void FormCreate();
  void ProgramIconClick();
  void BitBtn1Click();

  bool PictureStretched() const;

private:
  QFrame* panel1_ = nullptr;
  QLabel* image1_ = nullptr;
  QLabel* productName_ = nullptr;
  QLabel* version_ = nullptr;
  PictureFrame* programIcon_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
};

}  // namespace velt
