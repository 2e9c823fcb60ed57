#include "ui/png_form.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "core/cp932.h"
#include "core/errors.h"
#include "core/messages.h"
#include "png/recompress.h"
#include "ui/ui_font.h"

namespace velt {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

template <typename W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

// A message about a file as the window shows it: the codec's and the file
// layer's messages start with the name's bytes, which become the name as
// the window shows it; a message without the name gets it in front.
std::string AboutFile(const std::string& name, const std::string& message) {
  if (message.compare(0, name.size(), name) == 0) return ShownName(name) + message.substr(name.size());
  return ShownName(name) + ": " + message;
}

// What the report says of one file.
std::string ProblemLine(const std::string& name, const BatchFileResult& result, int language) {
  return AboutFile(name, result.Failed() ? result.Error : RecompressReason(result.Outcome, language));
}

}  // namespace

TPNGForm::TPNGForm(Dialogs& dialogs, const TCnfData& cnf, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), cnf_(cnf) {
  setObjectName("PNGForm");
  setWindowTitle(Q(caption::PNGForm));
  setFont(UiFont());
  setModal(true);
  // The client of 294 x 117 with a row below the bar for the Stop button.
  resize(294, 135);
  label2_ = Make<QLabel>(this, "Label2");
  label2_->setText(Q(caption::PNGFormLabel2));
  label2_->setGeometry(40, 16, 250, 14);
  label3_ = Make<QLabel>(this, "Label3");
  label3_->setText(Q(caption::PNGFormLabel3));
  label3_->setGeometry(40, 32, 250, 14);
  label1_ = Make<QLabel>(this, "Label1");
  label1_->setGeometry(40, 56, 250, 14);
  progressBar1_ = Make<QProgressBar>(this, "ProgressBar1");
  progressBar1_->setGeometry(16, 80, 265, 16);
  progressBar1_->setTextVisible(false);
  progressBar1_->setRange(0, 0);
  stop_ = Make<QPushButton>(this, "Stop");
  stop_->setText(Q(caption::PNGFormStop));
  stop_->setGeometry(206, 104, 75, 23);
  stop_->setAutoDefault(false);
  connect(stop_, &QPushButton::clicked, this, [this] { StopBatch(); });
}

TPNGForm::~TPNGForm() = default;

void TPNGForm::Begin(const std::vector<std::string>& names) {
  // Temporaries that a killed run left beside the images go first.
  RemoveStaleTemporaries(".");
  ended_ = false;
  stopRequested_ = false;
  started_ = 0;
  finished_ = 0;
  {
    std::lock_guard<std::mutex> lock(problemsLock_);
    problems_.clear();
    problemCount_ = 0;
    anyFailed_ = false;
  }
  label1_->clear();
  progressBar1_->setRange(0, int(names.size()));
  progressBar1_->setValue(0);
  stop_->setEnabled(true);
  // The workers keep the state of the run and hand the window's thread one
  // queued call to show it, never more than one at a time: files that go
  // fast (a year of them) must not pile up calls faster than the window
  // can take them. The window outlives the workers, so a queued call never
  // finds it gone.
  PngSave::Events events;
  events.Started = [this](std::size_t index) {
    started_ = index + 1;
    QueueRefresh();
  };
  events.Finished = [this](std::size_t index, const BatchFileResult& result) {
    if (result.Problem()) {
      std::lock_guard<std::mutex> lock(problemsLock_);
      ++problemCount_;
      anyFailed_ = anyFailed_ || result.Failed();
      if (problems_.size() < ReportLimit) problems_.push_back({index, result});
    }
    ++finished_;
    QueueRefresh();
  };
  events.Ended = [this] { QMetaObject::invokeMethod(this, [this] { Ended(); }, Qt::QueuedConnection); };
  const unsigned workers = workers_ ? workers_ : PngSave::WorkersFor(names.size());
  save_ = std::make_unique<PngSave>(names, workers, std::move(events), step_);
}

void TPNGForm::QueueRefresh() {
  if (refreshQueued_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        refreshQueued_ = false;
        Refresh();
      },
      Qt::QueuedConnection);
}

void TPNGForm::Refresh() {
  if (!save_) return;
  const std::size_t started = started_;
  if (started > 0) label1_->setText(Q(ShownName(save_->Names()[started - 1])) + Q(caption::PNGFormInWork));
  progressBar1_->setValue(int(finished_.load()));
}

bool TPNGForm::RecompressAll(const std::vector<std::string>& names) {
  Begin(names);
  const bool completed = exec() == QDialog::Accepted;
  // The loop ends with the workers, unless the whole program is leaving.
  if (!ended_) save_->RequestStop();
  save_->Wait();
  save_.reset();
  const std::string report = RecompressReportText(names, problems_, problemCount_, cnf_.Language);
  if (!report.empty()) {
    if (anyFailed_)
      dialogs_.ShowError(report);
    else
      dialogs_.Inform(report);
  }
  return completed;
}

void TPNGForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (save_ && !ended_) save_->Start();
}

void TPNGForm::StopBatch() {
  if (!Running() || stopRequested_) return;
  stopRequested_ = true;
  stop_->setEnabled(false);
  save_->RequestStop();
}

void TPNGForm::closeEvent(QCloseEvent* event) {
  if (Running()) {
    StopBatch();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TPNGForm::reject() {
  if (Running()) {
    StopBatch();
    return;
  }
  QDialog::reject();
}

void TPNGForm::Ended() {
  // Every report of the workers came before: the window shows the last state.
  Refresh();
  ended_ = true;
  stop_->setEnabled(false);
  done(stopRequested_ ? QDialog::Rejected : QDialog::Accepted);
}

std::string RecompressReportText(const std::vector<std::string>& names,
                                 const std::vector<TPNGForm::Problem>& problems, std::size_t total,
                                 int language) {
  if (total == 0) return {};
  std::string text = PickText(msg::RecompressReport, language);
  for (const TPNGForm::Problem& p : problems) {
    text += '\r';
    text += ProblemLine(names[p.Index], p.Result, language);
  }
  if (total > problems.size()) {
    text += '\r';
    text += Substitute(Pick(msg::RecompressReportMore, language), std::to_string(total - problems.size()));
  }
  return text;
}

bool AutoRecompressImage(const std::string& fileName, const TCnfData& cnf, Dialogs& dialogs) {
  if (!cnf.AutoRecompress) return false;
  struct stat st;
  if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  RecompressResult result;
  try {
    result = RecompressImage(fileName);
  } catch (const VeltError& e) {
    throw VeltError(AboutFile(fileName, e.what()));
  }
  if (!result.Done()) dialogs.Inform(AboutFile(fileName, RecompressReason(result.Outcome, cnf.Language)));
  return true;
}

}  // namespace velt
