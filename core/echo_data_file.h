#pragma once
// The echo data file, "veltdata.csv": the values typed for the images of one
// directory, kept between runs.
//
// One line per record with data, in time order, CR LF after every line, no
// header. Seven fields joined by "," without quoting, each written byte for
// byte as the record holds it: texts as they were read or as the window
// stored them (cp932), names as the directory listing gives them.
//
//   1 FileName       image file name
//   2 SlotText       "YYYY/MM/DD hh:m0", or empty; recomputed when read
//   3 EchoCount      decimal; "0" when empty
//   4 LongEchoCount  decimal; "0" when empty
//   5 OtherCount     decimal; "0" when empty
//   6 ObsMinutes     observed minutes (never missing minutes), or empty
//   7 Memo           to the end of the line, commas included
//
// 2601021234.png,2026/01/02 12:30,3,1,0,6,NS
//
// When the file is rewritten the previous one is kept under the same name
// with the extension ".bak".

#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "core/echo_table.h"

namespace velt {

// The standard name, in the image directory.
inline constexpr const char* EchoDataFileName = "veltdata.csv";

// The seven fields of a record as they stand, joined by ",", no line end.
std::string FormatDataLine(const TEData0& record);

// The record's line as the file holds it: FormatDataLine with a CR or LF
// inside a text written as a blank, since a line break pasted into a memo
// would end the record early and make a bogus record of the rest when the
// file is read.
std::string DataFileLine(const TEData0& record);

// The fields of one line, split off from the left: a field is the text up to
// the first ","; the memo is the rest of the line after the sixth ",", commas
// included; fields that the line does not reach are empty. The slot text is
// given as it stands (a reader makes it again from the name).
struct DataLineFields {
  std::string_view FileName, SlotText, EchoCount, LongEchoCount, OtherCount, ObsMinutes, Memo;
  int Count = 0;  // how many of the seven fields the line reaches
};
DataLineFields ParseDataLine(std::string_view line);

// The same line as the window shows it: the name by ShownName, the other
// fields by ShownText.
std::string ShownDataLine(const TEData0& record);

// The path with its extension replaced by ".bak" (a path without extension
// gets ".bak" appended).
std::string BackupPathOf(const std::string& path);

// Sorts the table by time and writes every record with data, filling empty
// counts with "0" in the records themselves; the previous file becomes the
// ".bak" once the new one is complete (WriteFileBytesKeepingBackup). A CR or
// LF inside a text is written as a blank: one record, one line. Throws
// FileError when the file cannot be written; the table keeps everything, and
// the file and its backup stay as they were.
void WriteDataFile(EchoTable& table, const std::string& path);

// The overwrite question of every save that asks one: when a file exists at
// the path, the path followed by the message of the language, Yes or No.
// True when there is no file or the answer is Yes.
bool AskOverwrite(const std::string& path, Dialogs& dialogs, int language);

// Asks before overwriting an existing file (AskOverwrite), then WriteDataFile. Returns false when the user said No:
// nothing was written and no backup made.
bool SaveDataFile(EchoTable& table, const std::string& path, Dialogs& dialogs, int language);

// Reads the file into the table: each line updates the record of its name or
// appends one. Does nothing when no file exists. LF-only line ends are
// accepted. Throws FileError when the file cannot be read.
void ReadDataFile(EchoTable& table, const std::string& path);

// Whether a regular file (or anything but a directory) exists at the path.
bool FileExists(const std::string& path);

}  // namespace velt
