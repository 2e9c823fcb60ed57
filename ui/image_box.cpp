#include "ui/image_box.h"

#include <QPainter>

#include "ui/drawing.h"

namespace velt {

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageBox::SetImage(QImage image) {
  image_ = std::move(image);
  Changed();
}

void ImageBox::Changed() {
  stale_ = true;
  update();
}

const QImage& ImageBox::Shown() {
  // At its own size a bitmap is shown as it is; holding no second reference
  // to it keeps drawing into it from copying it.
  if (image_.isNull() || image_.size() == size()) {
    shown_ = QImage();
    return image_;
  }
  if (stale_ || shown_.size() != size()) {
    shown_ = Stretched(image_, size());
    stale_ = false;
  }
  return shown_;
}

void ImageBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& shown = Shown();
  if (shown.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.drawImage(QPoint(0, 0), shown);
}

void ImageBox::resizeEvent(QResizeEvent*) { stale_ = true; }

}  // namespace velt
