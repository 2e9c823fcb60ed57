#pragma once
// Every language-paired text of the program: messages and menu captions.
// A pair is (Japanese, English), chosen by the setting Language: 0 Japanese,
// 1 English. "\r" inside a message is a line break. Texts that exist in one
// language only stand below the pairs.

#include <string>
#include <string_view>

namespace velt {

struct TextPair {
  std::string_view ja;
  std::string_view en;
};

// The text of a pair for a language. Only 1 selects English; every other
// value, including a meaningless one from a damaged settings file, gives the
// Japanese text, which is also the design language of every caption.
constexpr std::string_view Pick(const TextPair& pair, int language) {
  return language == 1 ? pair.en : pair.ja;
}

inline std::string PickText(const TextPair& pair, int language) {
  return std::string(Pick(pair, language));
}

// A message with its "%s" replaced by the text (the first "%s" only).
inline std::string Substitute(std::string_view pattern, std::string_view text) {
  const size_t at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  std::string out;
  out.reserve(pattern.size() + text.size());
  out.append(pattern.substr(0, at)).append(text).append(pattern.substr(at + 2));
  return out;
}

// A message with its "%d" replaced by the number (the first "%d" only).
inline std::string SubstituteNumber(std::string_view pattern, long long number) {
  const size_t at = pattern.find("%d");
  if (at == std::string_view::npos) return std::string(pattern);
  return std::string(pattern.substr(0, at)) + std::to_string(number) + std::string(pattern.substr(at + 2));
}

namespace msg {

// Echo data file: follows the path, without a blank, in the overwrite question.
inline constexpr TextPair FileExistsOverwrite{
    "ファイルが既に存在します。\r上書きしてもよろしいですか？", " file exist.\rOver write OK?"};
// Offer to read "veltdata.csv" at start and after a change of directory.
inline constexpr TextPair ReadEchoData{
    "エコーデータファイルが存在します。\rデータを読み込みますか",
    "veltdata.csv file exist\rWant to read echo data ?"};
// Close question and the question before a change of directory.
inline constexpr TextPair SaveEchoData{"エコーデータをファイルに保存しますか？",
                                       "Want to Save veltdata.csv ?"};
// Commit rejected by the input-error rule.
inline constexpr TextPair InputError{"入力ミスがありますので、データを破棄します。",
                                     "Error input data."};
// File-size report written.
inline constexpr TextPair FileSizeSaved{"ファイルサイズのデータを filesize.csv に保存しました。",
                                        "File size Data saved to filesize.csv."};
// A file that the PNG reader finished without a picture (it ends before its
// image data, e.g. while it is still being written). "%s" stands for the name.
inline constexpr TextPair NoImageData{"画像データがありません - %s", "No image data - %s"};

// Recompression left a file untouched because re-saving it would lose
// information; the file name goes in front.
inline constexpr TextPair RecompressSixteenBit{
    "16ビットのサンプルを含むため、再圧縮しませんでした。",
    "not recompressed: it has 16-bit samples, which would be cut to 8 bits."};
inline constexpr TextPair RecompressPaletteAlpha{
    "パレットの部分透明を含むため、再圧縮しませんでした。",
    "not recompressed: its partial palette transparency would be lost."};
inline constexpr TextPair RecompressTransformedRows{
    "行データが変換されているため、再圧縮しませんでした。",
    "not recompressed: its rows are transformed and cannot be restored."};
inline constexpr TextPair RecompressWouldChange{
    "再圧縮すると画像が変わるため、再圧縮しませんでした。",
    "not recompressed: the re-saved image would differ from the original."};
// The end of a batch recompression in which some files could not be read or
// written, or were left untouched: this line, then "<name>: <reason>" for
// each such file; a long list ends after its first lines with the count of
// the rest ("%s" stands for it).
inline constexpr TextPair RecompressReport{"次のファイルは再圧縮できませんでした。",
                                           "These files were not recompressed:"};
inline constexpr TextPair RecompressReportMore{"ほか %s 件", "and %s more"};

// The settings dialog kept the image directory because the typed name names
// no directory, or one whose name does not fit the settings file (255 bytes).
// "%s" stands for the typed name.
inline constexpr TextPair DirectoryNotFound{
    "ディレクトリ「%s」が見つかりません。\r画像のディレクトリは変更しませんでした。",
    "Directory \"%s\" not found.\rThe image directory was not changed."};
inline constexpr TextPair DirectoryNameTooLong{
    "ディレクトリ名が長すぎます(255バイトまで)。\r画像のディレクトリは変更しませんでした。\r%s",
    "The directory name is too long (255 bytes at most).\rThe image directory was not changed.\r%s"};

// The hourly counts window wrote one of its files; "%s" stands for its name.
inline constexpr TextPair HourlySaved{"時間別集計を %s に保存しました。", "Hourly counts saved to %s."};
// Records the hourly counts leave out; "%s" stands for their number.
inline constexpr TextPair HourlyNoStamp{"タイムスタンプのない %s 件は集計外", "%s without a time stamp not counted"};
inline constexpr TextPair HourlyUnreadable{"数値でない値の %s 件は集計外", "%s with a value that is no number not counted"};

// The recovery journal of the image directory (core/echo_journal.h). At
// start-up, when it holds values stored and never saved; "%d" stands for the
// number of its entries.
inline constexpr TextPair JournalRestore{"前回保存されていない入力が %d 件あります。復元しますか？",
                                         "%d unsaved entries from the last run were found. Restore them?"};
// Lines of the journal that could not be read were skipped; "%d" stands for
// their number. The journal as it was is kept beside it.
inline constexpr TextPair JournalDamaged{
    "読めない行が %d 行あったため、その行は復元しませんでした。\r元の記録は .veltdata.journal.bak に残してあります。",
    "%d damaged lines could not be restored and were skipped.\rThe journal as it was is kept as .veltdata.journal.bak."};
// The journal cannot be written (a read-only directory, a full disk); shown
// once, with the system's message in place of "%s".
inline constexpr TextPair JournalUnwritable{
    "復元用の記録を書き込めません。保存するまで、入力はメモリの中だけにあります。\r%s",
    "The recovery journal cannot be written: entered values stay in memory only until they are saved.\r%s"};

// Japanese only, whatever the language.
inline constexpr std::string_view SettingsInvalid =
    "設定ファイルの中身が違います。\rデフォルト値を設定しました。";
// "%s" stands for the name.
inline constexpr std::string_view InvalidFileName = "不正なファイル名 - %s";
// "%s" stands for the text that is not a number.
inline constexpr std::string_view NotAnInteger = "'%s' は整数ではありません";

}  // namespace msg

namespace caption {

inline constexpr std::string_view WindowTitle = "VeltView Ver.2.20";

inline constexpr TextPair N00{"ファイル(&F)", "File(&F)"};
inline constexpr TextPair N01{"ディレクトリ指定(&D)", "Directry(&D)"};
inline constexpr TextPair N02{"エコーデータの保存(&S)", "Save veltdata.csv(&S)"};
inline constexpr TextPair N03{"名前をつけてデータ保存", "Save as ..."};
inline constexpr TextPair N04{"ファイルサイズデータの出力", "Out of filesize"};
inline constexpr TextPair N05{"全pngファイルの再圧縮", "Recompress all PNGfile"};
inline constexpr TextPair N06{"エコーデータを保存して終了", "Save && Exit"};
inline constexpr TextPair Exit1{"終了(&X)", "Exit(&X)"};
inline constexpr TextPair N10{"表示(&V)", "View(&V)"};
inline constexpr TextPair N11{"エコーデータの表示", "Echo Data"};
inline constexpr TextPair N12{"マークの一覧表示", "Mark file list"};
inline constexpr TextPair N13{"簡易グラフの表示(&G)", "Graph(&G)"};
inline constexpr TextPair N14{"時間別集計(&H)", "Hourly counts(&H)"};
inline constexpr TextPair N20{"設定(&C)", "Setup(&C)"};
inline constexpr TextPair N21{"環境設定(&C)", "Setup(&C)"};
inline constexpr TextPair N22{"設定値を保存", "Save setup..."};
inline constexpr TextPair Help1{"ヘルプ(&H)", "Help(&H)"};
inline constexpr TextPair Help2{"ヘルプ(&H)", "Help(Japanese)"};
inline constexpr TextPair About1{"バージョン情報(&A)", "About(&A)"};

// The hourly counts window.
inline constexpr TextPair HourForm{"時間別集計", "Hourly counts"};
inline constexpr TextPair HourFormRecalc{"再計算", "Recalculate"};
inline constexpr TextPair HourFormClose{"閉じる", "Close"};
inline constexpr TextPair HourFormSaveCsv{"hourly.csv に保存", "Save hourly.csv"};
inline constexpr TextPair HourFormSaveTable{"hourly.txt に保存", "Save hourly.txt"};
// The figures of the cell under the pointer: the hour's suffix, the unit of
// the minutes, the word before a noise code, an hour without data; the
// summary of the month ("%s" the number of hours).
inline constexpr TextPair HourFormHour{"時", "h"};
inline constexpr TextPair HourFormMinutes{"分", " min"};
inline constexpr TextPair HourFormCode{"コード", "Code"};
inline constexpr TextPair HourFormNoData{"データなし", "no data"};
inline constexpr TextPair HourFormHours{"%s 時間分のデータ", "%s hours with data"};
// The chart's title after the month.
inline constexpr TextPair HourFormChartTitle{"時間別エコー数", "Hourly echo counts"};
// The legend: the unit of the rates, the code cells, the cells without data.
inline constexpr TextPair HourFormRateUnit{"個/時", "per hour"};
inline constexpr TextPair HourFormCodeCells{"コード", "code"};
inline constexpr TextPair HourFormEmptyCells{"データなし", "no data"};

// The recompression window is in Japanese only, whatever the language.
inline constexpr std::string_view PNGForm = "全pngファイルの再圧縮";
inline constexpr std::string_view PNGFormLabel2 = "PNG ファイルを再圧縮しています。";
inline constexpr std::string_view PNGFormLabel3 = "しばらく、お待ちください。";
// Follows the name of the file in work.
inline constexpr std::string_view PNGFormInWork = "を処理中";
inline constexpr std::string_view PNGFormStop = "中止";

// The Debug menu is never translated.
inline constexpr std::string_view NDG0 = "デバッグ";
inline constexpr std::string_view NDG1 = "設定の表示";
inline constexpr std::string_view NDG2 = "テスト";
inline constexpr std::string_view N1 = "テスト２";

}  // namespace caption
}  // namespace velt
