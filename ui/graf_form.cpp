#include "ui/graf_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "core/build_config.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/messages.h"
#include "ui/drawing.h"
#include "ui/entry.h"
#include "ui/image_box.h"
#include "ui/ui_font.h"

namespace velt {

// ---------------------------------------------------------------------------
// The rules of a drawing

namespace {

// An Echo count as a number. The record holds the data file's bytes; a count
// that is not a number is reported as the window would show its text.
int EchoValue(const std::string& bytes) {
  try {
    return CountValue(bytes);
  } catch (const VeltError&) {
    throw VeltError(Substitute(msg::NotAnInteger, ShownText(bytes)));
  }
}

}  // namespace

GraphSeries CollectSeries(const RecordsInOrder& records) {
  GraphSeries series;
  for (const TEData0& record : records) {
    const int count = EchoValue(record.EchoCount);
    series.max = std::max(series.max, count);
    if (!record.HasData()) continue;
    series.counts.push_back(count);
    series.slotTexts.push_back(record.SlotText);
  }
  return series;
}

int TrackMaxOf(int n) { return n >= 5 ? n - 5 : 0; }

int TickFrequencyOf(int trackMax) { return trackMax / 10; }

std::string SpanText(const GraphSeries& series, int p) {
  const int n = series.n();
  std::string span = p >= 0 && p < n ? series.slotTexts[size_t(p)] : std::string();
  span += "～";
  if (n > 0) span += series.slotTexts.back();
  return span;
}

std::string MaxLabelText(int max, int n, bool debug) {
  std::string text = "MAX=" + std::to_string(max);
  if (debug) text += " count=" + std::to_string(n);
  return text;
}

GraphScales ScalesOf(QSize area, int max, int n, int p) {
  GraphScales scales;
  if (max > 0) scales.ys = double(area.height() - 10) / max;
  if (n - p > 0) scales.xs = double(area.width() - 10) / (n - p);
  return scales;
}

int RoundHalfEven(double v) {
  // Far beyond any plot; keeps the conversion to int defined.
  v = std::clamp(v, -1e9, 1e9);
  double r = std::round(v);  // halves away from zero ...
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);  // ... but to even here
  return int(r);
}

std::vector<QPoint> GraphPoints(const GraphSeries& series, int p, QSize area) {
  const int n = series.n();
  const GraphScales scales = ScalesOf(area, series.max, n, p);
  std::vector<QPoint> points;
  if (p < 0 || p >= n) return points;
  points.reserve(size_t(n - p));
  for (int i = p; i < n; ++i) {
    const double count = series.counts[size_t(i)];
    points.emplace_back(RoundHalfEven((i - p) * scales.xs + 5),
                        area.height() - RoundHalfEven(count * scales.ys + 5));
  }
  return points;
}

void DrawGraph(QImage& plot, const std::vector<QPoint>& points) {
  plot.fill(Qt::white);
  for (size_t i = 1; i < points.size(); ++i) DrawLine(plot, points[i - 1], points[i], GraphLineColor);
  // A line stops before its second point, which the next line covers: only
  // the last point is left to draw (or the only one).
  if (!points.empty() && plot.rect().contains(points.back())) plot.setPixel(points.back(), GraphLineColor);
}

// ---------------------------------------------------------------------------
// The window

namespace {

constexpr QSize ClientSize{665, 303};

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

}  // namespace

TGrafForm::TGrafForm(EchoTable& table, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      table_(table),
      dialogs_(dialogs) {
  setObjectName("GrafForm");
  setWindowTitle(QStringLiteral("簡易グラフ"));
  setFont(UiFont());
  setFixedSize(ClientSize);

  auto* panel1 = Make<QFrame>(this, "Panel1", {8, 8, 649, 209});
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setLineWidth(2);
  graphic_ = Make<ImageBox>(panel1, "Graphic", QRect(QPoint(2, 2), GraphPlotSize));
  QImage blank(GraphPlotSize, QImage::Format_RGB32);
  blank.fill(Qt::white);
  graphic_->SetImage(blank);
  // Over the plot, on its white.
  maxLabel_ = Make<QLabel>(graphic_, "max_label", {8, 8, 0, 0});

  button2_ = Make<QPushButton>(this, "Button2", {40, 232, 75, 25});
  button2_->setText(QStringLiteral("再計算"));
  button1_ = Make<QPushButton>(this, "Button1", {40, 264, 75, 25});
  button1_->setText(QStringLiteral("閉じる"));
  label1_ = Make<QLabel>(this, "Label1", {160, 248, 0, 0});
  label1_->setText("Start");
  label1_->adjustSize();
  trackBarS_ = Make<QSlider>(this, "TrackBarS", {192, 231, 457, 34});
  trackBarS_->setOrientation(Qt::Horizontal);
  trackBarS_->setTickPosition(QSlider::TicksAbove);
  trackBarS_->setRange(0, 0);
  label2_ = Make<QLabel>(this, "Label2", {200, 272, 0, 0});
  setTabOrder(button2_, button1_);
  setTabOrder(button1_, trackBarS_);

  for (QWidget* w : std::initializer_list<QWidget*>{button1_, button2_, trackBarS_}) w->installEventFilter(this);
  connect(button2_, &QPushButton::clicked, this, [this] { Guarded(dialogs_, [this] { Button2Click(); }); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(trackBarS_, &QSlider::valueChanged, this, [this] { Guarded(dialogs_, [this] { PlotGraf(); }); });
}

TGrafForm::~TGrafForm() = default;

const QImage& TGrafForm::Plot() const { return graphic_->Image(); }

void TGrafForm::ShowGraph() {
  if (isVisible()) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return;
  }
  if (!placed_) {
    // Centred on the screen at the first showing; afterwards where the
    // observer left it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    placed_ = true;
  }
  show();
  activateWindow();
  FormShow();
}

void TGrafForm::FormShow() {
  Guarded(dialogs_, [this] { PlotGraf(); });
  button1_->setFocus();
}

void TGrafForm::PlotGraf() {
  table_.SortByTime();
  // Nothing on the window changes until the whole table has been read.
  const GraphSeries series = CollectSeries(table_.Records());
  const int trackMax = TrackMaxOf(series.n());
  {
    // The range keeps the position within it; a drawing is under way.
    const QSignalBlocker block(trackBarS_);
    trackBarS_->setRange(0, trackMax);
    trackBarS_->setTickInterval(TickFrequencyOf(trackMax));
  }
  // The position as the range left it: a smaller table since the last
  // drawing brings a far position back onto its last five images.
  const int p = trackBarS_->value();
  label2_->setText(Q(SpanText(series, p)));
  label2_->adjustSize();
  maxLabel_->setText(Q(MaxLabelText(series.max, series.n(), DebugBuild)));
  maxLabel_->adjustSize();
  DrawGraph(graphic_->Image(), GraphPoints(series, p, graphic_->Image().size()));
  graphic_->Changed();
}

bool TGrafForm::FormKeyPress(const QKeyEvent* event) {
  const QString typed = event->text();
  if (typed != QLatin1String("q") && typed != QLatin1String("Q")) return false;
  close();
  return true;
}

bool TGrafForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent*>(event))) return true;
  return QWidget::eventFilter(watched, event);
}

void TGrafForm::keyPressEvent(QKeyEvent* event) {
  if (!FormKeyPress(event)) QWidget::keyPressEvent(event);
}

void TGrafForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Closed, not minimised: the keyboard goes back to the main window, so the
  // tally goes on at once.
  if (!event->spontaneous() && parentWidget() && parentWidget()->isVisible())
    parentWidget()->window()->activateWindow();
}

}  // namespace velt
