/*
 * Shows one month of hourly tally figures as a coloured chart of cells. The free functions hold
 * the chart's rules: month naming, the run of months, the day-by-hour grid, rate colours, cell
 * geometry, the readout and the drawing. THourForm uses them in a fixed order. Recalculate
 * rebuilds tally_ and months_ from the table, refills the month selector, then calls ShowMonth.
 * ShowMonth builds grid_ from tally_, draws into the chart's bitmap and refreshes the pointer
 * readout. grid_ points into tally_.Hours, so every new tally must be followed by ShowMonth before
 * grid_ is read again.
 */
#include "ui/hourly_form.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdio>

#include "core/cp932.h"
#include "core/messages.h"
#include "ui/image_box.h"
#include "ui/ui_font.h"

namespace velt {

// ---------------------------------------------------------------------------
// The rules of the chart

std::string MonthName(YearMonth month) {
  char text[16];
  // The year is padded to four digits and the month to two: {2026, 3} gives "2026/03".
  std::snprintf(text, sizeof text, "%04d/%02d", month.Year, month.Month);
  return text;
}

std::vector<YearMonth> MonthsWithData(const std::vector<HourFigures>& hours) {
  std::vector<YearMonth> months;
  for (const HourFigures& h : hours) {
    const YearMonth month{h.When.Year, h.When.Month};
    // Each hour is compared only with the last month listed, so a month is added once for each run
    // of its hours; with hours in time order, each month appears once.
    if (months.empty() || !(months.back() == month)) months.push_back(month);
  }
  return months;
}

MonthGrid GridOf(const std::vector<HourFigures>& hours, YearMonth month) {
  MonthGrid grid;
  grid.Month = month;
  // Days sets how many columns are drawn and hit-tested; cells past it stay null.
  grid.Days = DaysInMonth(month.Year, month.Month);
  // The hours are in time order: the month's are one run of them.
  const auto first = std::find_if(hours.begin(), hours.end(), [month](const HourFigures& h) {
    return h.When.Year == month.Year && h.When.Month == month.Month;
  });
  for (auto it = first; it != hours.end() && it->When.Year == month.Year && it->When.Month == month.Month; ++it)
    grid.Cells[std::size_t((it->When.Day - 1) * 24 + it->When.Hour)] = &*it;
  return grid;
}

QRgb RateColor(std::int64_t rate) {
  // The colour belongs to the last step whose From is at or below the rate. A rate of 60 passes
  // the steps 0 to 50 and fails 75, so it gets the colour of the step from 50. A rate below 0
  // keeps the first step's colour.
  QRgb color = RateScale.front().Color;
  for (const RateStep& step : RateScale)
    if (rate >= step.From) color = step.Color;
  return color;
}

QRect CellRect(int day, int hour) {
  // Hour 23 is the top row, so rows count down from it. Day 3, hour 0 gives x = 34 + 2 * 20 = 74,
  // y = 24 + 23 * 15 = 369, with size 19 by 14. The missing pixel on the right and lower edges
  // lets the grid colour show as the line.
  return {ChartGridOrigin.x() + (day - 1) * ChartCell.width(), ChartGridOrigin.y() + (23 - hour) * ChartCell.height(),
          ChartCell.width() - 1, ChartCell.height() - 1};
}

std::optional<CellPlace> CellAt(QPoint at, int days) {
  const int x = at.x() - ChartGridOrigin.x(), y = at.y() - ChartGridOrigin.y();
  // Points left of or above the grid are rejected here; the division below would round small
  // negative offsets towards zero, into column or row 0.
  if (x < 0 || y < 0) return std::nullopt;
  const int column = x / ChartCell.width(), row = y / ChartCell.height();
  if (column >= days || row >= 24) return std::nullopt;
  // Rows count down from hour 23. The point (80, 30) gives offsets 46 and 6, so column 2 and row
  // 0, which is day 3, hour 23.
  return CellPlace{column + 1, 23 - row};
}

std::string CellReadout(const MonthGrid& grid, CellPlace place, int language) {
  char when[32];
  std::snprintf(when, sizeof when, "%s/%02d %02d", MonthName(grid.Month).c_str(), place.Day, place.Hour);
  std::string text = when + PickText(caption::HourFormHour, language) + "  ";
  const HourFigures* h = grid.Cell(place.Day, place.Hour);
  // An hour with no figures gets only its date and the no-data caption.
  if (!h) return text + PickText(caption::HourFormNoData, language);
  text += "Echo " + std::to_string(h->Echo) + "  Long " + std::to_string(h->LongEcho) + "  Other " +
          std::to_string(h->Other) + "  Time " + std::to_string(h->Minutes) +
          PickText(caption::HourFormMinutes, language) + "  ";
  if (h->HasRate()) return text + "Rate " + std::to_string(h->Rate) + "/h";
  // Without a rate, the hour's noise code is shown in its place.
  return text + PickText(caption::HourFormCode, language) + " " + ShownText(h->Code);
}

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

constexpr QRgb LabelColor = 0xff303030u;
// The grid of 31 days ends at 34 + 31 * 20 = 654, so the legend at 668 stays clear of it.
constexpr int LegendLeft = 668;
constexpr QSize LegendSwatch{14, 18};

QFont ChartFont(int pixels, bool bold = false) {
  QFont font = UiFont();
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The text of a scale step: "0", "1–4", ..., "500–".
QString StepText(std::size_t i) {
  const std::int64_t from = RateScale[i].From;
  // The last step is open upwards, so it has no upper bound: "500–".
  if (i + 1 == RateScale.size()) return QString::number(from) + QStringLiteral("–");
  // The upper bound is one below the next step's start: step 1 covers 1 to 4. A one-value step,
  // such as 0, is shown as a single number.
  const std::int64_t to = RateScale[i + 1].From - 1;
  return from == to ? QString::number(from) : QString::number(from) + QStringLiteral("–") + QString::number(to);
}

void DrawLegend(QPainter& p, int language) {
  p.setFont(ChartFont(10));
  p.setPen(QColor(LabelColor));
  const int labelLeft = LegendLeft + LegendSwatch.width() + 4;
  p.drawText(QRect(LegendLeft, 4, ChartSize.width() - LegendLeft, 16), Qt::AlignLeft | Qt::AlignVCenter,
             Q(Pick(caption::HourFormRateUnit, language)));
  // The highest step on top, as the rates run in the chart's columns.
  int y = ChartGridOrigin.y();
  // k counts down from the last step, so the highest rates are drawn first, at the top. 13
  // swatches of 18 pixels run from y = 24 to 258.
  for (std::size_t k = RateScale.size(); k-- > 0; y += LegendSwatch.height()) {
    p.fillRect(QRect(QPoint(LegendLeft, y), LegendSwatch), QColor(RateScale[k].Color));
    p.drawText(QRect(labelLeft, y, ChartSize.width() - labelLeft, LegendSwatch.height()),
               Qt::AlignLeft | Qt::AlignVCenter, StepText(k));
  }
  // A 12-pixel gap separates the rate steps from the two extra swatches.
  y += 12;
  const struct {
    QRgb color;
    const TextPair* text;
  } others[] = {{CodeCellColor, &caption::HourFormCodeCells}, {EmptyCellColor, &caption::HourFormEmptyCells}};
  for (const auto& other : others) {
    const QRect swatch(QPoint(LegendLeft, y), LegendSwatch);
    p.fillRect(swatch, QColor(ChartGridColor));
    // The swatch is filled with the grid colour and then inset by a pixel, so the white empty-cell
    // swatch still shows an outline.
    p.fillRect(swatch.adjusted(1, 1, -1, -1), QColor(other.color));
    p.drawText(QRect(labelLeft, y, ChartSize.width() - labelLeft, LegendSwatch.height()),
               Qt::AlignLeft | Qt::AlignVCenter, Q(Pick(*other.text, language)));
    y += LegendSwatch.height() + 4;
  }
}

}  // namespace

void DrawHourChart(QImage& chart, const MonthGrid& grid, int language) {
  // The whole bitmap is cleared each time, so nothing of the month drawn before remains.
  chart.fill(Qt::white);
  QPainter p(&chart);
  p.setRenderHint(QPainter::TextAntialiasing);

  p.setPen(QColor(LabelColor));
  // An empty grid (Days 0) draws no title, grid, cells or labels, only the legend.
  if (grid.Days > 0) {
    p.setFont(ChartFont(14, true));
    QRect title;
    // The bounding rectangle of the month name is returned in title, so the caption can start 10
    // pixels after the name's real end.
    p.drawText(QRect(ChartGridOrigin.x(), 2, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, Q(MonthName(grid.Month)),
               &title);
    p.setFont(ChartFont(12));
    p.drawText(QRect(title.right() + 10, 2, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
               Q(Pick(caption::HourFormChartTitle, language)));
  }

  // The grid: one line around and between the cells of the month's days.
  const QRect gridArea(ChartGridOrigin, QSize(grid.Days * ChartCell.width(), 24 * ChartCell.height()));
  // The grid colour is filled one pixel beyond the cells on the top and left. Together with the
  // one-pixel gap in each CellRect, this leaves a line around and between all cells.
  if (grid.Days > 0) p.fillRect(gridArea.adjusted(-1, -1, 0, 0), QColor(ChartGridColor));

  QFont codeFont = ChartFont(10, true);
  for (int day = 1; day <= grid.Days; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const QRect cell = CellRect(day, hour);
      const HourFigures* h = grid.Cell(day, hour);
      if (!h) {
        p.fillRect(cell, QColor(EmptyCellColor));
      } else if (h->HasRate()) {
        p.fillRect(cell, QColor(RateColor(h->Rate)));
      } else {
        p.fillRect(cell, QColor(CodeCellColor));
        p.setFont(codeFont);
        p.setPen(Qt::black);
        // Clipping to the cell keeps a long code from spilling into neighbouring cells. It is
        // switched off again before the next cell.
        p.setClipRect(cell);
        p.drawText(cell, Qt::AlignCenter, Q(ShownText(h->Code)));
        p.setClipping(false);
      }
    }
  }

  // Hours at the left of their rows, days under their columns.
  p.setPen(QColor(LabelColor));
  p.setFont(ChartFont(10));
  if (grid.Days > 0) {
    for (int hour = 0; hour < 24; ++hour) {
      // Row labels are right-aligned in the margin left of the grid, 5 pixels short of it.
      const QRect row = CellRect(1, hour);
      p.drawText(QRect(0, row.top(), ChartGridOrigin.x() - 5, row.height() + 1), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(hour));
    }
    for (int day = 1; day <= grid.Days; ++day) {
      const QRect column = CellRect(day, 0);
      p.drawText(QRect(column.left(), gridArea.bottom() + 3, column.width() + 1, 14), Qt::AlignCenter,
                 QString::number(day));
    }
  }
  DrawLegend(p, language);
}

// ---------------------------------------------------------------------------
// The window

namespace {

constexpr QSize ClientSize{764, 515};

template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
  // The widget is owned by its parent through Qt's object tree.
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(geometry);
  return w;
}

}  // namespace

THourForm::THourForm(const EchoTable& table, const TCnfData& cnf, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      table_(table),
      cnf_(cnf),
      dialogs_(dialogs) {
  setObjectName("HourForm");
  setFont(UiFont());
  setFixedSize(ClientSize);

  monthBox_ = Make<QComboBox>(this, "MonthBox", {8, 8, 96, 24});
  // The selector is shown only when Recalculate finds several months; label2_ takes its place
  // otherwise.
  monthBox_->hide();
  label2_ = Make<QLabel>(this, "Label2", {8, 8, ClientSize.width() - 16, 24});

  auto* panel1 = Make<QFrame>(this, "Panel1", {8, 40, ChartSize.width() + 4, ChartSize.height() + 4});
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setLineWidth(2);
  chart_ = Make<ImageBox>(panel1, "Chart", QRect(QPoint(2, 2), ChartSize));
  QImage blank(ChartSize, QImage::Format_RGB32);
  // The bitmap starts as the chart of an empty grid, which shows only the legend, so the window
  // has a chart before its first calculation.
  DrawHourChart(blank, MonthGrid{}, 0);
  chart_->SetImage(blank);
  chart_->setMouseTracking(true);
  // The filter receives the chart's mouse moves and leave events for the readout below it; mouse
  // tracking makes moves arrive without a button held.
  chart_->installEventFilter(this);

  label1_ = Make<QLabel>(this, "Label1", {8, 456, ClientSize.width() - 16, 18});
  button2_ = Make<QPushButton>(this, "Button2", {8, 482, 90, 25});
  csvButton_ = Make<QPushButton>(this, "CsvButton", {106, 482, 150, 25});
  tableButton_ = Make<QPushButton>(this, "TableButton", {264, 482, 150, 25});
  button1_ = Make<QPushButton>(this, "Button1", {ClientSize.width() - 98, 482, 90, 25});
  ApplyLanguage();
  setTabOrder(monthBox_, button2_);
  setTabOrder(button2_, csvButton_);
  setTabOrder(csvButton_, tableButton_);
  setTabOrder(tableButton_, button1_);

  // Keys typed while a child has focus reach these widgets, not the form, so they are filtered for
  // the close key.
  for (QWidget* w : std::initializer_list<QWidget*>{monthBox_, button1_, button2_, csvButton_, tableButton_})
    w->installEventFilter(this);
  connect(monthBox_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Guarded(dialogs_, [this, i] { MonthBoxChange(i); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { Guarded(dialogs_, [this] { Recalculate(); }); });
  connect(csvButton_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { SaveFile(HourlyFile::Csv); }); });
  connect(tableButton_, &QPushButton::clicked, this,
          [this] { Guarded(dialogs_, [this] { SaveFile(HourlyFile::Table); }); });
  // Closing only hides the window, which is kept for the whole run.
  connect(button1_, &QPushButton::clicked, this, [this] { close(); });
}

THourForm::~THourForm() = default;

const QImage& THourForm::Chart() const { return chart_->Image(); }

void THourForm::ApplyLanguage() {
  const int language = cnf_.Language;
  setWindowTitle(Q(Pick(caption::HourForm, language)));
  button2_->setText(Q(Pick(caption::HourFormRecalc, language)));
  csvButton_->setText(Q(Pick(caption::HourFormSaveCsv, language)));
  tableButton_->setText(Q(Pick(caption::HourFormSaveTable, language)));
  button1_->setText(Q(Pick(caption::HourFormClose, language)));
}

void THourForm::ShowHourly() {
  // A window already on screen is only restored and raised, with no new calculation.
  if (isVisible()) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return;
  }
  // The window is centred on the primary screen the first time only; later showings keep wherever
  // it was moved.
  if (!placed_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    placed_ = true;
  }
  show();
  activateWindow();
  // FormShow runs after show(), so the focus calls in it reach widgets that are visible.
  FormShow();
}

void THourForm::FormShow() {
  ApplyLanguage();
  Guarded(dialogs_, [this] { Recalculate(); });
  // The selector is visible only after Recalculate has found several months, so this follows the
  // calculation.
  if (monthBox_->isVisible())
    monthBox_->setFocus();
  else
    button1_->setFocus();
}

void THourForm::Recalculate() {
  std::vector<std::string> keys{cnf_.NoiseKey1, cnf_.NoiseKey2, cnf_.NoiseKey3};
  // The three noise keys of the settings are passed to ReportCodes, which turns them into codes
  // for the matcher.
  tally_ = HourlyCounts(table_.Records(), CodeMatcher(ReportCodes(keys)));
  months_ = MonthsWithData(tally_.Hours);

  const int language = cnf_.Language;
  // The optional notes are added only when records were left out for lack of a time stamp or for
  // being unreadable.
  std::string summary = Substitute(Pick(caption::HourFormHours, language), std::to_string(tally_.Hours.size()));
  if (!tally_.NoStamp.empty())
    summary += "  " + Substitute(Pick(msg::HourlyNoStamp, language), std::to_string(tally_.NoStamp.size()));
  if (!tally_.Unreadable.empty())
    summary += "  " + Substitute(Pick(msg::HourlyUnreadable, language), std::to_string(tally_.Unreadable.size()));
  label2_->setText(Q(summary));

  // The month shown before, when it still has data; otherwise the latest.
  YearMonth month = months_.empty() ? YearMonth{} : months_.back();
  // grid_.Month is still the month shown before, because grid_ is rebuilt only in ShowMonth.
  if (std::find(months_.begin(), months_.end(), grid_.Month) != months_.end()) month = grid_.Month;
  {
    // Blocking the signals stops clear() and setCurrentIndex from calling MonthBoxChange, which
    // would draw the chart before the month is settled. ShowMonth is called once below instead.
    const QSignalBlocker block(monthBox_);
    monthBox_->clear();
    for (const YearMonth& m : months_) monthBox_->addItem(Q(MonthName(m)));
    monthBox_->setCurrentIndex(int(std::find(months_.begin(), months_.end(), month) - months_.begin()));
  }
  // The selector is shown only for two or more months. label2_ moves to x 112 so that it starts
  // right of the selector, which ends at 104.
  const bool several = months_.size() > 1;
  monthBox_->setVisible(several);
  label2_->move(several ? 112 : 8, 8);
  ShowMonth(month);
}

void THourForm::MonthBoxChange(int index) {
  // An index of -1 comes from an empty selector and is ignored, as is anything outside months_.
  if (index >= 0 && index < int(months_.size())) ShowMonth(months_[std::size_t(index)]);
}

void THourForm::ShowMonth(YearMonth month) {
  // The grid points into tally_.Hours, so it is rebuilt here after each new tally.
  grid_ = months_.empty() ? MonthGrid{} : GridOf(tally_.Hours, month);
  DrawHourChart(chart_->Image(), grid_, cnf_.Language);
  chart_->Changed();
  // The readout is refreshed for where the pointer already is, because the cell under a still
  // pointer may now hold other figures.
  const QPoint pointer = chart_->mapFromGlobal(QCursor::pos());
  PointerAt(chart_->rect().contains(pointer) ? std::optional<QPoint>(pointer) : std::nullopt);
}

void THourForm::PointerAt(std::optional<QPoint> at) {
  // The column bound is grid_.Days, so after the last day of the month a point shows no cell.
  const std::optional<CellPlace> place = at ? CellAt(*at, grid_.Days) : std::nullopt;
  label1_->setText(place ? Q(CellReadout(grid_, *place, cnf_.Language)) : QString());
}

void THourForm::SaveFile(HourlyFile file) {
  // The tally is recalculated first, so the file holds the table as it is now rather than as last
  // shown.
  Recalculate();
  const char* name = HourlyFileName(file);
  if (SaveHourlyFile(file, name, tally_.Hours, dialogs_, cnf_.Language))
    dialogs_.Inform(Substitute(Pick(msg::HourlySaved, cnf_.Language), name));
}

bool THourForm::FormKeyPress(const QKeyEvent* event) {
  const QString typed = event->text();
  // The typed text is compared, not the key, so only a key producing "q" or "Q" closes the window.
  if (typed != QLatin1String("q") && typed != QLatin1String("Q")) return false;
  close();
  return true;
}

bool THourForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chart_) {
    if (event->type() == QEvent::MouseMove) PointerAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::Leave) PointerAt(std::nullopt);
    // Chart events are only observed; they are passed on in every case.
    return QWidget::eventFilter(watched, event);
  }
  // Returning true consumes the key, so the widget with focus does not also handle "q".
  if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent*>(event))) return true;
  return QWidget::eventFilter(watched, event);
}

void THourForm::keyPressEvent(QKeyEvent* event) {
  // Keys that are not "q" or "Q" go on to the normal handling.
  if (!FormKeyPress(event)) QWidget::keyPressEvent(event);
}

void THourForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Closed, not minimised: the keyboard goes back to the main window.
  if (!event->spontaneous() && parentWidget() && parentWidget()->isVisible())
    parentWidget()->window()->activateWindow();
}

}  // namespace velt
