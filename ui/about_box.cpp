/*
 * Builds the version box: a sunken panel with the program's icon, name and version labels and a
 * clickable picture, above one OK button. The constructor places every control at fixed
 * coordinates, loads both pictures, connects the picture's click to a toggle between stretched and
 * natural-size painting, and then fills in the texts through FormCreate. Execute centres the box
 * and runs it modally; OK accepts it.
 */
#include "ui/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "core/build_config.h"
#include "ui/fixed_dialog.h"
#include "ui/program_pictures.h"

namespace velt {

PictureFrame::PictureFrame(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void PictureFrame::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void PictureFrame::SetStretched(bool on) {
  stretched_ = on;
  update();
}

// With no picture set nothing is drawn. Unstretched, the offset is half the size difference, which
// goes negative for a larger picture: a 100 x 80 picture in the 57 x 57 frame is drawn at (-21,
// -11), so its centre meets the frame's centre and the widget clips the edges.
void PictureFrame::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  if (stretched_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
  } else {
    // Own size, centred; the widget's edge clips it.
    painter.drawImage(QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2), picture_);
  }
}

void PictureFrame::mouseReleaseEvent(QMouseEvent* event) {
  // A release counts as a click only inside the widget, so a press dragged off the picture leaves
  // the mode unchanged.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(*this, "AboutBox", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), QSize(242, 188));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);

  panel1_ = MakeControl<QFrame>(this, "Panel1", {8, 8, 225, 129});
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  image1_ = MakeControl<QLabel>(panel1_, "Image1", {8, 8, 73, 73});
  image1_->setAlignment(Qt::AlignCenter);
  // The labels take the size of their texts (FormCreate).
  productName_ = MakeControl<QLabel>(panel1_, "ProductName", {102, 8, 0, 0});
  version_ = MakeControl<QLabel>(panel1_, "Version", {102, 24, 0, 0});
  programIcon_ = MakeControl<PictureFrame>(panel1_, "ProgramIcon", {144, 40, 57, 57});

  bitBtn1_ = MakeControl<QPushButton>(this, "BitBtn1", {76, 152, 89, 25});
  bitBtn1_->setDefault(true);

  try {
    image1_->setPixmap(QPixmap::fromImage(ProgramIconImage()));
    programIcon_->SetPicture(ProgramPictureImage());
  } catch (const std::exception&) {
    // A box without pictures still tells the version.
  }
  // stretched_ starts true, so the first click shows the picture at its own size and the next one
  // stretches it again.
  connect(programIcon_, &PictureFrame::Clicked, this, [this] { ProgramIconClick(); });
  connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // FormCreate runs last because it sizes the labels made above to their texts with adjustSize.
  FormCreate();
}

void TAboutBox::FormCreate() {
  productName_->setText(QStringLiteral("VeltView"));
  productName_->adjustSize();
  version_->setText(QStringLiteral("Version 2.20"));
  version_->adjustSize();
  // In a debug build only the caption changes; the button still accepts the box.
  bitBtn1_->setText(DebugBuild ? QStringLiteral("デバッグ中") : QStringLiteral("OK"));
}

void TAboutBox::Execute() {
  CentreOnScreen(*this);
  exec();
}

void TAboutBox::ProgramIconClick() { programIcon_->SetStretched(!programIcon_->Stretched()); }

void TAboutBox::BitBtn1Click() { accept(); }

// Reports the picture's current mode, which each click on the picture flips.
bool TAboutBox::PictureStretched() const { return programIcon_->Stretched(); }

}  // namespace velt
