#pragma once
// TGrafForm, the simple graph: the Echo count of every image with data as one
// navy line over the images in time order, the largest count at the top of
// the scale. The track bar "Start" chooses the first image drawn, so that the
// latest part of a long night can be spread over the full width.
//
// The window lives for the whole run and is only shown and hidden; it is not
// modal. Each drawing sorts the table by time (the order stays: the searches
// follow it afterwards) and reads the table as it is then; the graph is not
// redrawn by itself when the tally changes.
//
// The rules of a drawing are the plain functions below; the window moves
// their values into its controls and draws into a bitmap the size of the
// plot area.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/echo_table.h"

class QLabel;
class QPushButton;
class QSlider;

namespace velt {

class ImageBox;

// The plot area: the image that fills the sunken frame of the graph.
inline constexpr QSize GraphPlotSize{645, 205};
// The line of the curve: navy.
inline constexpr QRgb GraphLineColor = 0xff000080u;

// What the first pass over the table finds.
struct GraphSeries {
  int max = 0;                     // largest Echo count of all records, at least 0
  std::vector<int> counts;         // Echo counts of the records with data, in table order
  std::vector<std::string> slotTexts;  // their slot texts
  int n() const { return int(counts.size()); }
};

// The first pass: every record counts for the largest Echo count, the records
// with data give the points. An empty count is 0; a count that is not an
// integer (a hand-edited data file) raises the parser's error, with the text
// as the window shows it.
GraphSeries CollectSeries(const RecordsInOrder& records);

// The track bar's largest position for n images with data: the last five are
// always drawn together.
int TrackMaxOf(int n);
// Its tick frequency for that largest position.
int TickFrequencyOf(int trackMax);

// The span shown from position p: the slot of image p, "～", the slot of the
// last image (either may be empty).
std::string SpanText(const GraphSeries& series, int p);

// "MAX=12", or in a debug build "MAX=12 count=140".
std::string MaxLabelText(int max, int n, bool debug);

// Pixels per count and per image. With max 0 every count drawn is 0 and the
// vertical scale is 0 (the curve lies on the zero line); with no image from p
// on the horizontal scale is 0.
struct GraphScales {
  double ys = 0;
  double xs = 0;
};
GraphScales ScalesOf(QSize area, int max, int n, int p);

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double v);

// The points of the curve from image p on: image p at x = 5, each further one
// xs to the right; a count c at y = height - round(c * ys + 5).
std::vector<QPoint> GraphPoints(const GraphSeries& series, int p, QSize area);

// The plot: white, with the points joined by 1-pixel navy lines. Every point
// is drawn, the last one and a lone one included.
void DrawGraph(QImage& plot, const std::vector<QPoint>& points);

class TGrafForm : public QWidget {
  Q_OBJECT
public:
  // Created hidden at program start. `table` is the one table of the run;
  // errors of a drawing go to `dialogs`. The main window, as parent, gets the
  // keyboard back when the graph is closed.
  TGrafForm(EchoTable& table, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TGrafForm() override;

  // The menu command and the key "G": shows the window and draws; a window
  // already shown is only brought to the front, not redrawn.
  void ShowGraph();

  // Draws the table as it is now (after sorting it). A count that is not a
  // number raises the parser's error; the plot and the labels keep what they
  // showed.
  void PlotGraf();
  void FormShow();
  void Button2Click() { PlotGraf(); }
  void Button1Click() { close(); }

  // The plot area's bitmap (tests read its pixels).
  const QImage& Plot() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // "Q" or "q" closes the window; true when the key did.
  bool FormKeyPress(const QKeyEvent* event);

  EchoTable& table_;
  Dialogs& dialogs_;
  bool placed_ = false;

  ImageBox* graphic_ = nullptr;
  QLabel* maxLabel_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QLabel* label1_ = nullptr;
  QSlider* trackBarS_ = nullptr;
  QLabel* label2_ = nullptr;
};

}  // namespace velt
