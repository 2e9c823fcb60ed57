#pragma once
// THourForm, the hourly counts: a colour chart of one month of the tally,
// the days across and the hours 0 to 23 upwards, one cell per hour coloured
// by its rate on a fixed scale (the legend beside it), an hour without a
// rate grey with its noise code, an hour without data white. The cell under
// the pointer is named with its figures below the chart. A month selector
// appears when the tally spans several months. Two buttons write the report
// files of veltview-report into the image directory, asking before they
// replace one.
//
// Like the simple graph the window lives for the whole run, is only shown
// and hidden, and is not modal; it reads the table when it is shown and on
// "再計算", and changes nothing in it (not even its order). The figures are
// those of core/hourly_counts.h, with the noise keys of the settings as
// codes besides the five standard ones.
//
// The rules of the chart are the plain functions below; the window draws
// into a bitmap the size of the chart, which tests read.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/echo_table.h"
#include "core/hourly_counts.h"
#include "core/hourly_report.h"
#include "settings/settings.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace velt {

class ImageBox;

// A month of the calendar.
struct YearMonth {
  int Year = 0;
  int Month = 0;
  friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// "2026/12".
std::string MonthName(YearMonth month);

// The months that hold data, in time order.
std::vector<YearMonth> MonthsWithData(const std::vector<HourFigures>& hours);

// The hours of one month by day and hour: Cell(day, hour) is the hour's
// figures or null for an hour without data. The grid points into the hours
// it was made from, which must outlive it (hence no grid of a temporary).
struct MonthGrid {
  YearMonth Month;
  int Days = 0;  // days of the month, 28 to 31
  std::array<const HourFigures*, 31 * 24> Cells{};
  const HourFigures* Cell(int day, int hour) const { return Cells[std::size_t((day - 1) * 24 + hour)]; }
};
MonthGrid GridOf(const std::vector<HourFigures>& hours, YearMonth month);
MonthGrid GridOf(std::vector<HourFigures>&& hours, YearMonth month) = delete;

// The fixed colour scale: each step from its lowest rate up to the next
// step's; the last one open upwards.
struct RateStep {
  std::int64_t From;
  QRgb Color;
};
inline constexpr std::array<RateStep, 13> RateScale{{
    {0, 0xff2b2d6eu},   {1, 0xff26479cu},   {5, 0xff1f6fc4u},   {10, 0xff1497d6u},  {20, 0xff20b8c0u},
    {30, 0xff4cc48au},  {50, 0xff9bd25au},  {75, 0xffe3dc3cu},  {100, 0xfffbb633u}, {150, 0xfff7862bu},
    {200, 0xffe8512au}, {300, 0xffc41e3au}, {500, 0xff8c0f5au},
}};
inline constexpr QRgb CodeCellColor = 0xffb4b4b4u;   // an hour without a rate
inline constexpr QRgb EmptyCellColor = 0xffffffffu;  // an hour without data
inline constexpr QRgb ChartGridColor = 0xffdcdcdcu;  // the lines between cells

// The colour of a rate.
QRgb RateColor(std::int64_t rate);

// The chart's geometry: a cell is ChartCell pixels with the grid line on its
// right and lower edge; day 1 is the leftmost column, hour 0 the lowest row.
inline constexpr QSize ChartSize{744, 406};
inline constexpr QSize ChartCell{20, 15};
inline constexpr QPoint ChartGridOrigin{34, 24};  // top left of the cell of day 1, hour 23
QRect CellRect(int day, int hour);
// The day and hour of the cell at a point of the chart, when there is one.
struct CellPlace {
  int Day = 0;
  int Hour = 0;
};
std::optional<CellPlace> CellAt(QPoint at, int days);

// The figures of an hour as the window names them under the pointer, e.g.
// "2026/12/13 03時  Echo 25  Long 2  Other 0  Time 60分  Rate 25/h".
std::string CellReadout(const MonthGrid& grid, CellPlace place, int language);

// Draws the chart of a month: title, grid, cells, hour and day labels, the
// legend. Codes and labels are drawn with the window font.
void DrawHourChart(QImage& chart, const MonthGrid& grid, int language);

class THourForm : public QWidget {
  Q_OBJECT
public:
  // Created hidden at program start. The table and the settings are those of
  // the run (the language and the noise keys are read at each calculation);
  // questions, notices and errors go to `dialogs`.
  THourForm(const EchoTable& table, const TCnfData& cnf, Dialogs& dialogs, QWidget* parent = nullptr);
  ~THourForm() override;

  // The menu command: shows the window and calculates; a window already
  // shown is only brought to the front.
  void ShowHourly();

  // Reads the table: the figures, the months, the chart of the month shown
  // (the one shown before when it still has data, otherwise the last).
  void Recalculate();
  void FormShow();
  // Shows a month of the selector.
  void MonthBoxChange(int index);
  // Write "hourly.csv" or "hourly.txt" into the image directory (the current
  // directory) from the table as it is now, asking before replacing a file;
  // a notice names the file written.
  void SaveFile(HourlyFile file);

  // The chart's bitmap and what the window holds (tests).
  const QImage& Chart() const;
  const HourlyTally& Tally() const { return tally_; }
  YearMonth ShownMonth() const { return grid_.Month; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void ApplyLanguage();
  void ShowMonth(YearMonth month);
  void PointerAt(std::optional<QPoint> at);
  bool FormKeyPress(const QKeyEvent* event);

  const EchoTable& table_;
  const TCnfData& cnf_;
  Dialogs& dialogs_;
  bool placed_ = false;
  HourlyTally tally_;
  std::vector<YearMonth> months_;
  MonthGrid grid_;

  QComboBox* monthBox_ = nullptr;
  QLabel* label2_ = nullptr;  // the summary: hours with data, records left out
  ImageBox* chart_ = nullptr;
  QLabel* label1_ = nullptr;  // the cell under the pointer
  QPushButton* button2_ = nullptr;
  QPushButton* csvButton_ = nullptr;
  QPushButton* tableButton_ = nullptr;
  QPushButton* button1_ = nullptr;
};

}  // namespace velt
