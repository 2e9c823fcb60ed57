// Recompression in the viewer: the automatic re-save on commit with its
// rules, and the batch in its progress window (order, bar, closing, the end
// report, stopping), on small directories of sample spectrograms.
#include "ui/png_form.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "app/sample/sample_day.h"
#include "core/errors.h"
#include "core/text_file.h"
#include "png/zuzizi.h"
#include "settings/settings.h"
#include "tests/png/png_builder.h"
#include "ui/form1.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The deflate level the zlib header of the first IDAT chunk announces:
// 3 "maximum compression" (level 9), 2 the default level.
int ZlibLevelOf(const std::string& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(png.data() + at);
    const uint32_t length = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if (png.compare(at + 4, 4, "IDAT") == 0) return p[9] >> 6;
    at += 12 + length;
  }
  return -1;
}

std::vector<uint32_t> Pixels(const std::string& path) {
  TZUZIZI png;
  png.LoadFromFile(path);
  std::vector<uint32_t> out;
  const Dib& image = png.ImageBitmap;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) out.push_back(image.ColorAt(x, y));
  return out;
}

// A 16-bit grey image: re-saving it would cut its samples to 8 bits.
std::string SixteenBitPng() {
  testing_png::Bytes raw;
  for (int y = 0; y < 4; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 4; ++x) raw.insert(raw.end(), {uint8_t(x * 60), uint8_t(y * 50 + 1)});
  }
  const testing_png::Bytes png = testing_png::PngBuilder().Start(4, 4, 16, 0).Idat(raw).Iend().bytes;
  return std::string(png.begin(), png.end());
}

class Recompression : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previousDir_ = QDir::currentPath();
    SampleDayOptions options;
    options.Images = 3;
    options.Width = 640;
    options.Height = 400;
    names_ = MakeSampleDay(dir_.path().toStdString(), options);
    for (const std::string& name : names_) originals_.push_back(Bytes(Path(name)));
  }
  void TearDown() override {
    if (form_) {
      form_->hide();
      form_.reset();
    }
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    QDir::setCurrent(previousDir_);
  }

  // The path of a name's bytes in the directory.
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) { WriteFileBytes(Path(name), bytes); }

  // The main window over the directory, with the automatic recompression
  // installed as the viewer installs it.
  TForm1& Start(bool autoRecompress) {
    TCnfData cnf;
    DefaultSettings(cnf, Path("veltview"));
    cnf.AutoRecompress = autoRecompress;
    const SettingsImage image = MakeSettingsImage(cnf);
    WriteFileBytes(Path("veltview.ini"), std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    form_ = std::make_unique<TForm1>(dialogs_, Path("veltview"), AutoRecompressImage);
    return *form_;
  }
  void Type(const char* field, const char* text) { form_->findChild<QLineEdit*>(field)->setText(text); }
  const TEData0& Record(size_t i) { return *form_->Table().Find(names_[i]); }
  bool Untouched(size_t i) { return Bytes(Path(names_[i])) == originals_[i]; }
  bool RewrittenAtLevelNine(size_t i) {
    const std::string now = Bytes(Path(names_[i]));
    return now != originals_[i] && ZlibLevelOf(now) == 3 && Pixels(Path(names_[i])) == Pixels(OriginalCopy(i));
  }
  // The original bytes of image i, written beside the directory for decoding.
  std::string OriginalCopy(size_t i) {
    const std::string path = (fs::path(dir_.path().toStdString()) / ("original-" + std::to_string(i))).string();
    WriteFileBytes(path, originals_[i]);
    return path;
  }

  QTemporaryDir dir_;
  QString previousDir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> names_;
  std::vector<std::string> originals_;
};

// ---------------------------------------------------------------------------
// On commit

TEST_F(Recompression, TheFirstChangedCommitRewritesTheImageOnce) {
  TForm1& form = Start(true);
  ASSERT_EQ(form.FileNames().ToVector(), names_);
  form.NextImage();  // nothing typed: the commit changes nothing
  EXPECT_TRUE(Untouched(0));
  EXPECT_TRUE(Record(0).PngPending);
  form.PrevImage();

  Type("EchoEcho", "3");
  form.NextImage();
  EXPECT_TRUE(RewrittenAtLevelNine(0));
  EXPECT_FALSE(Record(0).PngPending);
  EXPECT_EQ(Record(0).EchoCount, "3");
  EXPECT_EQ(form.SelectedIndex(), 1);

  // A second changed commit of the same image leaves its file alone.
  form.PrevImage();
  const std::string once = Bytes(Path(names_[0]));
  Type("EchoEcho", "4");
  form.NextImage();
  EXPECT_EQ(Bytes(Path(names_[0])), once);
  EXPECT_EQ(Record(0).EchoCount, "4");

  // At the last image the step stays; the shown picture is the one decoded
  // before its file was rewritten.
  form.NextImage();
  const QImage last = form.Picture();
  const qint64 lastKey = form.Picture().cacheKey();
  Type("EchoEcho", "1");
  form.NextImage();
  EXPECT_TRUE(RewrittenAtLevelNine(2));
  EXPECT_EQ(form.Picture().cacheKey(), lastKey);
  EXPECT_EQ(form.Picture(), last);
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(Recompression, WithoutAutoRecompressNoCommitTouchesAnImage) {
  TForm1& form = Start(false);
  for (int i = 0; i < 3; ++i) {
    Type("EchoEcho", "2");
    form.NextImage();
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Untouched(i));
    EXPECT_TRUE(Record(i).PngPending);  // a later commit with the setting on re-saves it
    EXPECT_EQ(Record(i).EchoCount, "2");
  }
  form.Settings().AutoRecompress = true;
  form.PrevImage();
  Type("EchoEcho", "5");
  form.NextImage();
  EXPECT_TRUE(RewrittenAtLevelNine(1));
}

TEST_F(Recompression, ADeletedImageKeepsItsValuesAndStaysPending) {
  TForm1& form = Start(true);
  fs::remove(Path(names_[0]));
  Type("EchoEcho", "3");
  form.NextImage();
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(Record(0).EchoCount, "3");
  EXPECT_TRUE(Record(0).Edited);
  EXPECT_TRUE(Record(0).PngPending);
  EXPECT_FALSE(fs::exists(Path(names_[0])));
  EXPECT_TRUE(dialogs_.Log().empty());
}

// A file that a re-save would make lose information is no failure of the
// tally: one notice, and the step goes on.
TEST_F(Recompression, ALossyImageIsNamedOnceAndTheStepGoesOn) {
  TForm1& form = Start(true);
  // The file became 16-bit since it was shown.
  const std::string sixteen = SixteenBitPng();
  Put(names_[0], sixteen);
  Type("EchoEcho", "3");
  form.findChild<QCheckBox*>("Mark")->setChecked(true);
  form.NextImage();
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "inform");
  EXPECT_EQ(dialogs_.Log()[0].text, names_[0] + ": 16ビットのサンプルを含むため、再圧縮しませんでした。");
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_FALSE(Record(0).PngPending);
  EXPECT_TRUE(Record(0).Marked);
  EXPECT_EQ(Bytes(Path(names_[0])), sixteen);
  // Not again for the same image.
  form.PrevImage();
  Type("EchoEcho", "4");
  form.NextImage();
  EXPECT_EQ(dialogs_.Log().size(), 1u);
}

// A file that cannot be read stops the step with the error box; the values
// just stored stay and the next changed commit tries again.
TEST_F(Recompression, AnUnreadableImageStopsTheStepAndStaysPending) {
  TForm1& form = Start(true);
  Put(names_[0], "damaged since it was shown");
  Type("EchoEcho", "3");
  QCheckBox* mark = form.findChild<QCheckBox*>("Mark");
  mark->setChecked(true);
  QTest::keyClick(form.findChild<QLineEdit*>("EchoEcho"), Qt::Key_Return);  // the step, as typed
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "error");
  EXPECT_EQ(dialogs_.Log()[0].text, names_[0] + ": PNG LoadStream: Not PNG Format");
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(Record(0).EchoCount, "3");
  EXPECT_TRUE(Record(0).Edited);
  EXPECT_TRUE(Record(0).PngPending);
  EXPECT_FALSE(Record(0).Marked);  // the mark of a failed commit is not stored
  EXPECT_EQ(Bytes(Path(names_[0])), "damaged since it was shown");

  Put(names_[0], originals_[0]);  // mended
  Type("EchoEcho", "5");
  form.NextImage();
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_TRUE(RewrittenAtLevelNine(0));
  EXPECT_FALSE(Record(0).PngPending);
}

// A name is the bytes of the directory listing: a name in cp932 (copied from
// a Windows machine) opens by those bytes, and the notice and the error show
// it as the window shows the name.
TEST_F(Recompression, NamesInNoticesAndErrorsAreShownAsTheListShowsThem) {
  QDir::setCurrent(dir_.path());
  const std::string name = "\x83\x65\x83\x58\x83\x67.png";  // "テスト.png" in cp932
  TCnfData cnf;
  cnf.AutoRecompress = true;
  Put(name, SixteenBitPng());
  EXPECT_TRUE(AutoRecompressImage(name, cnf, dialogs_));
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].text, "テスト.png: 16ビットのサンプルを含むため、再圧縮しませんでした。");
  Put(name, "damaged");
  try {
    AutoRecompressImage(name, cnf, dialogs_);
    ADD_FAILURE() << "no error";
  } catch (const VeltError& e) {
    EXPECT_EQ(std::string(e.what()), "テスト.png: PNG LoadStream: Not PNG Format");
  }
  Put(name, originals_[0]);
  EXPECT_TRUE(AutoRecompressImage(name, cnf, dialogs_));
  EXPECT_EQ(ZlibLevelOf(Bytes(Path(name))), 3);
  cnf.AutoRecompress = false;
  EXPECT_FALSE(AutoRecompressImage(name, cnf, dialogs_));
}

// ---------------------------------------------------------------------------
// The batch window

class Batch : public Recompression {
protected:
  void SetUp() override {
    Recompression::SetUp();
    QDir::setCurrent(dir_.path());  // the image directory, as the viewer keeps it
  }
  TPNGForm& Window() {
    if (!window_) window_ = std::make_unique<TPNGForm>(dialogs_, cnf_);
    return *window_;
  }
  QString Line() { return Window().findChild<QLabel*>("Label1")->text(); }
  QProgressBar* Bar() { return Window().findChild<QProgressBar*>("ProgressBar1"); }

  TCnfData cnf_;
  std::unique_ptr<TPNGForm> window_;
};

TEST_F(Batch, TheWindowIsInJapaneseInBothLanguages) {
  for (int language : {0, 1}) {
    cnf_.Language = language;
    TPNGForm w(dialogs_, cnf_);
    EXPECT_EQ(w.windowTitle(), "全pngファイルの再圧縮");
    EXPECT_EQ(w.findChild<QLabel*>("Label2")->text(), "PNG ファイルを再圧縮しています。");
    EXPECT_EQ(w.findChild<QLabel*>("Label3")->text(), "しばらく、お待ちください。");
    EXPECT_EQ(w.findChild<QPushButton*>("Stop")->text(), "中止");
  }
}

TEST_F(Batch, AnEmptyListClosesAtOnce) {
  EXPECT_TRUE(Window().RecompressAll({}));
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(Bar()->maximum(), 0);
  EXPECT_TRUE(dialogs_.Log().empty());
}

// One worker, held at each file until the window shows that file: the file
// line names the files in list order, the bar counts the finished ones.
TEST_F(Batch, ThreeFilesInListOrderThenTheWindowCloses) {
  std::mutex lock;
  std::condition_variable wake;
  int allowed = -1;
  Window().SetWorkers(1);
  Window().SetStep([&](const std::string& name) {
    const int index = int(std::find(names_.begin(), names_.end(), name) - names_.begin());
    std::unique_lock<std::mutex> hold(lock);
    wake.wait(hold, [&] { return allowed >= index; });
    return RecompressImage(name);
  });
  std::vector<std::pair<QString, int>> seen;  // file line and bar, as each file started
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!Window().isVisible() || (!seen.empty() && seen.back().first == Line())) return;
    const int index = int(seen.size());
    if (index >= 3 || Line() != QString::fromStdString(names_[size_t(index)]) + "を処理中") return;
    seen.emplace_back(Line(), Bar()->value());
    std::lock_guard<std::mutex> g(lock);
    allowed = index;
    wake.notify_all();
  });
  watch.start(1);
  EXPECT_TRUE(Window().RecompressAll(names_));
  ASSERT_EQ(seen.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[size_t(i)].first.toStdString(), names_[size_t(i)] + "を処理中");
    EXPECT_EQ(seen[size_t(i)].second, i);
  }
  EXPECT_EQ(Bar()->maximum(), 3);
  EXPECT_EQ(Bar()->value(), 3);
  EXPECT_FALSE(Window().isVisible());
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(RewrittenAtLevelNine(i)) << names_[i];
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(Batch, RunningTwiceRewritesTwice) {
  auto stamps = [&] {
    std::vector<fs::file_time_type> t;
    for (const std::string& name : names_) t.push_back(fs::last_write_time(Path(name)));
    return t;
  };
  const auto before = stamps();
  EXPECT_TRUE(Window().RecompressAll(names_));
  const auto first = stamps();
  EXPECT_TRUE(Window().RecompressAll(names_));
  const auto second = stamps();
  for (size_t i = 0; i < names_.size(); ++i) {
    EXPECT_NE(first[i], before[i]);
    EXPECT_NE(second[i], first[i]);
    EXPECT_TRUE(RewrittenAtLevelNine(i));
  }
}

// The batch neither shows nor changes what the main window shows, nor the
// records: the picture is the bitmap decoded before.
TEST_F(Batch, TheShownPictureAndTheRecordsStayAsTheyWere) {
  TForm1& form = Start(true);
  const QImage shown = form.Picture();
  const qint64 key = form.Picture().cacheKey();
  TPNGForm window(dialogs_, form.Settings(), &form);
  EXPECT_TRUE(window.RecompressAll(form.FileNames().ToVector()));
  EXPECT_EQ(form.Picture().cacheKey(), key);
  EXPECT_EQ(form.Picture(), shown);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(RewrittenAtLevelNine(i));
    EXPECT_TRUE(Record(i).PngPending);
  }
}

// Files that cannot be read, cannot be written, or would lose information
// do not stop the batch; one box at the end lists each with its reason.
TEST_F(Batch, ProblemFilesAreListedInOneBoxAtTheEnd) {
  // Five files: the three images, a damaged one and a 16-bit one; and a
  // file-size limit that the larger, first image cannot be written under,
  // as on a full disk.
  names_.insert(names_.begin() + 1, "2612130005.png");
  Put(names_[1], "not a png");
  names_.push_back("2612130035.png");
  Put(names_[4], SixteenBitPng());
  const std::string big = names_[0];
  {
    SampleDayOptions o;
    o.Images = 1;
    const std::string bigDir = dir_.filePath("big").toStdString();
    fs::create_directory(bigDir);
    const std::string made = MakeSampleDay(bigDir, o)[0];
    fs::copy_file(fs::path(bigDir) / made, Path(big), fs::copy_options::overwrite_existing);
  }
  const std::string bigBytes = Bytes(Path(big));
  const size_t limit = 180000;
  ASSERT_GT(bigBytes.size(), limit + 50000);
  for (size_t i : {2, 3}) ASSERT_LT(Bytes(Path(names_[i])).size(), limit - 20000);

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = limit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Window().SetWorkers(2);
  const bool completed = Window().RecompressAll(names_);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(completed);
  EXPECT_EQ(Bar()->value(), 5);
  EXPECT_EQ(Window().ProblemCount(), 3u);
  EXPECT_EQ(Bytes(Path(big)), bigBytes);
  EXPECT_EQ(Bytes(Path(names_[1])), "not a png");
  for (size_t i : {2, 3}) EXPECT_EQ(ZlibLevelOf(Bytes(Path(names_[i]))), 3) << names_[i];
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "error");
  const std::string& text = dialogs_.Log()[0].text;
  EXPECT_EQ(text.rfind("次のファイルは再圧縮できませんでした。\r", 0), 0u) << text;
  EXPECT_NE(text.find("\r" + big + ": File too large"), std::string::npos) << text;
  EXPECT_NE(text.find("\r2612130005.png: PNG LoadStream: Not PNG Format"), std::string::npos) << text;
  EXPECT_NE(text.find("\r2612130035.png: 16ビットのサンプルを含むため、再圧縮しませんでした。"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path().toStdString()), fs::directory_iterator()), 6);  // no temporary left
}

TEST_F(Batch, OnlyRefusedFilesMakeANoticeInTheProgramsLanguage) {
  cnf_.Language = 1;
  const std::string cp932Name = "\x83\x65\x83\x58\x83\x67.png";  // "テスト.png" in cp932
  Put(cp932Name, SixteenBitPng());
  names_.push_back(cp932Name);
  EXPECT_TRUE(Window().RecompressAll(names_));
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "inform");
  EXPECT_EQ(dialogs_.Log()[0].text,
            "These files were not recompressed:\rテスト.png: not recompressed: it has 16-bit samples, which would be "
            "cut to 8 bits.");
}

TEST(RecompressReport, ALongListEndsWithTheCountOfTheRest) {
  std::vector<std::string> names;
  std::vector<TPNGForm::Problem> problems;
  for (size_t i = 0; i < 30; ++i) {
    std::string name(1, 'f');  // appended, not "f" + ...: GCC 12 warns wrongly at -O3 (-Wrestrict)
    name += std::to_string(i);
    name += ".png";
    names.push_back(name);
    if (problems.size() < TPNGForm::ReportLimit)
      problems.push_back({i, {RecompressOutcome::Recompressed, name + ": Permission denied"}});
  }
  const std::string ja = RecompressReportText(names, problems, 30, 0);
  EXPECT_EQ(std::count(ja.begin(), ja.end(), '\r'), 21);
  EXPECT_TRUE(ja.ends_with("\rf19.png: Permission denied\rほか 10 件")) << ja;
  EXPECT_TRUE(RecompressReportText(names, {}, 0, 0).empty());
  // An error text that does not start with the name gets it in front.
  EXPECT_EQ(RecompressReportText(names, {{3, {RecompressOutcome::Recompressed, "std::bad_alloc"}}}, 1, 1),
            "These files were not recompressed:\rf3.png: std::bad_alloc");
}

// Esc, the window's close button and Stop all stop the batch: the file in
// work is finished, no other is started, the window stays until the worker
// has ended, and the files already done stay done.
TEST_F(Batch, StoppingInTheMiddle) {
  names_ = MakeSampleDay(dir_.path().toStdString(), [] {
    SampleDayOptions o;
    o.Images = 5;
    o.Width = 640;
    o.Height = 400;
    return o;
  }());
  const std::vector<std::string> originals = [&] {
    std::vector<std::string> b;
    for (const std::string& n : names_) b.push_back(Bytes(Path(n)));
    return b;
  }();
  const struct {
    const char* way;
    std::function<void(TPNGForm&)> stop;
  } ways[] = {
      {"Esc", [](TPNGForm& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"close button", [](TPNGForm& w) { w.close(); }},
      {"Stop", [](TPNGForm& w) { QTest::mouseClick(w.findChild<QPushButton*>("Stop"), Qt::LeftButton); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    for (size_t i = 0; i < names_.size(); ++i) Put(names_[i], originals[i]);
    dialogs_.Clear();
    std::atomic<bool> stopped{false};
    bool aliveWhileInWork = false;
    Window().SetWorkers(1);
    Window().SetStep([&](const std::string& name) {
      if (name == names_[1]) {
        // The observer stops while file 1 is in work.
        QMetaObject::invokeMethod(
            &Window(),
            [&] {
              way.stop(Window());
              aliveWhileInWork = Window().isVisible() && Window().Running() && Window().StopRequested();
              stopped = true;
            },
            Qt::QueuedConnection);
        while (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return RecompressImage(name);
    });
    EXPECT_FALSE(Window().RecompressAll(names_));
    EXPECT_TRUE(aliveWhileInWork);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Bar()->value(), 2);
    EXPECT_EQ(Bar()->maximum(), 5);
    for (size_t i = 0; i < names_.size(); ++i)
      EXPECT_EQ(Bytes(Path(names_[i])) == originals[i], i >= 2) << names_[i];
    EXPECT_TRUE(dialogs_.Log().empty());
  }
}

// A year of images: the bar counts to 52,560 and the window keeps only the
// first problem files for its report, not one entry per file.
TEST_F(Batch, AYearOfNamesRunsToItsEnd) {
  std::vector<std::string> year;
  for (int i = 0; i < 52560; ++i) {
    std::string name(1, 'y');  // appended, not "y" + ...: GCC 12 warns wrongly at -O3 (-Wrestrict)
    name += std::to_string(i);
    name += ".png";
    year.push_back(std::move(name));
  }
  std::atomic<int> steps{0};
  Window().SetStep([&](const std::string& name) {
    ++steps;
    if (name.ends_with("000.png")) throw FileError(name, "Input/output error");
    return RecompressResult{RecompressOutcome::AlreadySmaller};
  });
  EXPECT_TRUE(Window().RecompressAll(year));
  EXPECT_EQ(steps, 52560);
  EXPECT_EQ(Bar()->maximum(), 52560);
  EXPECT_EQ(Bar()->value(), 52560);
  EXPECT_EQ(Window().ProblemCount(), 52u);
  EXPECT_EQ(Window().Problems().size(), TPNGForm::ReportLimit);
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_TRUE(dialogs_.Log()[0].text.ends_with("\rほか 32 件")) << dialogs_.Log()[0].text;
}

// A temporary that a killed run left beside an image goes with the next batch.
TEST_F(Batch, AStaleTemporaryGoesWithTheNextBatch) {
  const std::string temporary = "." + names_[0] + ".tmpAb12Cd";
  Put(temporary, originals_[0].substr(0, 1000));
  EXPECT_TRUE(Window().RecompressAll(names_));
  EXPECT_FALSE(fs::exists(Path(temporary)));
}

}  // namespace
}  // namespace velt
