#pragma once
// The recompression of the images with the strongest deflate level: one at
// a time on commit (AutoRecompressImage, the echo table's hook), and all at
// once with the progress window TPNGForm.
//
// TPNGForm lives for the whole run, hidden; each batch (RecompressAll) resets
// its controls, copies the list of names and hands them to a new pool of
// workers (PngSave, png/recompress_batch.h). The workers touch no control:
// every report reaches the window's thread as a queued call. The window
// stays open until the last worker has ended, also when the observer stops
// the batch (Esc, the close button or Stop): the files in hand are finished,
// no further file is started, and the files already done stay done.

#include <QDialog>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "png/recompress_batch.h"
#include "settings/settings.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velt {

class TPNGForm : public QDialog {
  Q_OBJECT
public:
  // A file of a batch that failed or was left untouched: its place in the
  // list and what became of it.
  struct Problem {
    std::size_t Index = 0;
    BatchFileResult Result;
  };
  // The end report lists this many problem files and counts the rest.
  static constexpr std::size_t ReportLimit = 20;

  // The window over `parent`; boxes go through dialogs, in the language of
  // the settings record.
  TPNGForm(Dialogs& dialogs, const TCnfData& cnf, QWidget* parent = nullptr);
  ~TPNGForm() override;

  // One batch over the names, in list order, shown modally. At the end the
  // files that failed or were left untouched are listed in one box (none
  // when every file was done). Returns whether the batch ran to its end
  // (false when it was stopped).
  bool RecompressAll(const std::vector<std::string>& names);

  // How many workers a batch uses; 0 (the default) as many as the cores.
  void SetWorkers(unsigned workers) { workers_ = workers; }
  // The per-file step of the workers (tests); empty is RecompressImage.
  void SetStep(PngSave::Step step) { step_ = std::move(step); }

  // Esc, the close button and Stop: no further file is started.
  void StopBatch();
  bool Running() const { return save_ && !ended_; }
  bool StopRequested() const { return stopRequested_; }
  // The problems of the last batch (the first ReportLimit), and their
  // count; read them once the batch has ended.
  const std::vector<Problem>& Problems() const { return problems_; }
  std::size_t ProblemCount() const { return problemCount_; }

protected:
  // FormShow: starts the workers of the batch.
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc.
  void reject() override;

private:
  void Begin(const std::vector<std::string>& names);
  // From the workers: one queued Refresh at a time.
  void QueueRefresh();
  // The file line and the bar from the state of the run.
  void Refresh();
  void Ended();

  Dialogs& dialogs_;
  const TCnfData& cnf_;
  unsigned workers_ = 0;
  PngSave::Step step_;
  bool ended_ = false;
  bool stopRequested_ = false;

  // The state of a run, written by the workers.
  std::atomic<std::size_t> started_{0};   // the latest file started, counted from 1
  std::atomic<std::size_t> finished_{0};  // files done, failed or refused
  std::atomic<bool> refreshQueued_{false};
  std::mutex problemsLock_;
  std::vector<Problem> problems_;
  std::size_t problemCount_ = 0;
  bool anyFailed_ = false;

  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QProgressBar* progressBar1_ = nullptr;
  QPushButton* stop_ = nullptr;

  std::unique_ptr<PngSave> save_;  // last: its workers end before the window goes
};

// The text of the end report: the heading, then "<name>: <reason>" for each
// problem file; empty when there is none. `total` counts every problem file,
// also those beyond the listed ones.
std::string RecompressReportText(const std::vector<std::string>& names,
                                 const std::vector<TPNGForm::Problem>& problems, std::size_t total,
                                 int language);

// The automatic recompression on commit, the echo table's hook. Only with
// AutoRecompress set and a file of that name in the image directory (the
// current directory): the image is re-saved at level 9 and the answer is
// true. A file that a re-save would make lose information is left as it is,
// the observer is told once (a notice naming the file and the reason), and
// the answer is true as well, so the tally goes on and the image is not
// tried again this run. A file that cannot be read or written raises its
// error. Otherwise the answer is false and nothing is touched.
bool AutoRecompressImage(const std::string& fileName, const TCnfData& cnf, Dialogs& dialogs);

}  // namespace velt
