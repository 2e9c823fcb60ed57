// The viewer on the sample observation day: what the window finds in the
// spectrograms that the sample maker writes like the FFT program does.
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/sample/sample_day.h"
#include "core/dialogs.h"
#include "ui/display.h"
#include "ui/form1.h"
#include "ui/picture.h"

namespace velt {
namespace {

// The time mark is the tick one minute after the slot's first column.
TEST(SampleDay, TimeMarkStandsOneMinuteAfterTheSlotStart) {
  for (int startColumn = 16; startColumn <= 20; ++startColumn) {
    for (int startMinute : {0, 3}) {
      SpectrogramOptions options;
      options.SlotStartColumn = startColumn;
      options.StartMinute = startMinute;
      options.Seed = uint32_t(startColumn * 10 + startMinute);
      const QImage picture = ToQImage(MakeSpectrogram(options));
      ASSERT_EQ(picture.size(), QSize(720, 720));
      EXPECT_EQ(FindTimeMark(picture), startColumn + 60) << startColumn << "/" << startMinute;
    }
  }
}

TEST(SampleDay, TheWindowStepsThroughADay) {
  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  SampleDayOptions options;
  options.Images = 8;  // slot 5 starts minutes into its slot
  const std::vector<std::string> names = MakeSampleDay(dir.path().toStdString(), options);
  {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, dir.filePath("veltview").toStdString());
    EXPECT_EQ(form.FileNames().ToVector(), names);
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(form.findChild<QLineEdit*>("echoF")->text().toStdString(), names[i]);
      EXPECT_EQ(form.Picture().size(), QSize(720, 720));
      EXPECT_GE(form.TimeMarkX(), 76);
      EXPECT_LE(form.TimeMarkX(), 80);
      const std::string expectedTime = names[i][9] == '0' ? "10" : std::to_string(10 - (names[i][9] - '0'));
      EXPECT_EQ(form.findChild<QLineEdit*>("EchoTime")->text().toStdString(), expectedTime) << names[i];
      form.NextImage();
    }
    EXPECT_TRUE(dialogs.Log().empty());
    form.hide();
  }
  QDir::setCurrent(previous);
}

}  // namespace
}  // namespace velt
