#include "ui/file_list.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace velt {
namespace {

enum class Kind { PngFile, Directory };

bool IsPngName(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && ::strcasecmp(name + length - 4, ".png") == 0;
}

// One pass over the directory: readdir gives the entry's kind for nearly
// every file system, so a directory of many thousand images costs no stat
// per file; only links and entries of unknown kind are looked up.
QStringList ListEntries(const QString& directory, std::stop_token stop, Kind kind) {
  QStringList names;
  const QByteArray path = QFile::encodeName(directory);
  DIR* dir = ::opendir(path.constData());
  if (!dir) return names;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (stop.stop_requested()) break;
    const char* name = entry->d_name;
    if (name[0] == '.' || (kind == Kind::PngFile && !IsPngName(name))) continue;
    unsigned char type = entry->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      // A link counts as what it points to.
      struct stat st {};
      type = ::fstatat(dirFd, name, &st, 0) != 0 ? DT_UNKNOWN : S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type == (kind == Kind::PngFile ? DT_REG : DT_DIR)) names.push_back(QFile::decodeName(name));
  }
  ::closedir(dir);
  if (stop.stop_requested()) return {};
  SortFileNames(names);
  return names;
}

}  // namespace

bool FileNameLess(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

void SortFileNames(QStringList& names) { std::sort(names.begin(), names.end(), FileNameLess); }

QStringList ListPngFiles(const QString& directory, std::stop_token stop) {
  return ListEntries(directory, stop, Kind::PngFile);
}

QStringList ListSubdirectories(const QString& directory, std::stop_token stop) {
  return ListEntries(directory, stop, Kind::Directory);
}

}  // namespace velt
