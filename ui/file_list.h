#pragma once
// The file lists of the program's windows: names sorted by name ignoring
// letter case (names that differ only in case by their code), and the
// entries of a directory read without blocking the window that shows them.

#include <QString>
#include <QStringList>
#include <stop_token>

namespace velt {

bool FileNameLess(const QString& a, const QString& b);
void SortFileNames(QStringList& names);

// The names of the files matching "*.png" in any letter case in `directory`,
// sorted. Hidden files (a leading dot) and directories are left out, as the
// main window's list leaves them out. A directory that cannot be read gives an
// empty list. Stops between entries once a stop is requested and then gives
// an empty list. Safe to run on a worker thread.
QStringList ListPngFiles(const QString& directory, std::stop_token stop = {});

// The names of the subdirectories of `directory` (links to directories
// included, hidden ones left out), sorted; otherwise as ListPngFiles.
QStringList ListSubdirectories(const QString& directory, std::stop_token stop = {});

}  // namespace velt
