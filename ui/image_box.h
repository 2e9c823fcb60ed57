#pragma once
// An image control: shows its bitmap stretched to the control's size by the
// viewer's own stretch rule (whole pixels repeated when enlarging, AND of the
// covered pixels when shrinking). The stretched copy is kept until the bitmap
// or the size changes, so a repaint only blits.

#include <QImage>
#include <QWidget>

namespace velt {

class ImageBox : public QWidget {
  Q_OBJECT
public:
  explicit ImageBox(QWidget* parent = nullptr);

  // The bitmap, for drawing into it in place; call Changed() afterwards.
  QImage& Image() { return image_; }
  const QImage& Image() const { return image_; }
  void SetImage(QImage image);
  // The bitmap was drawn into: the next paint stretches it again.
  void Changed();

  // What a paint at the current size shows (the stretched bitmap).
  const QImage& Shown();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage image_;
  QImage shown_;
  bool stale_ = true;
};

}  // namespace velt
