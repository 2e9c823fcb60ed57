#pragma once
// TDirForm, the directory chooser: a volume selector ("drives"), the
// directory tree of the selected volume and the PNG files of the directory
// looked at, chained: choosing a volume moves the tree to it, choosing a
// directory in the tree lists its PNG files. OK keeps that directory for the
// whole run and hands it out.
//
// Directories are read on worker threads, the tree's and the file list's
// alike, so a directory of tens of thousands of images never holds up the
// window: the path down to the directory looked at shows at once, the other
// entries join as they are read. Paths are kept as the bytes the file system
// gives (a directory copied from a Windows machine keeps its cp932 name) and
// converted only to be shown.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/directory_chooser.h"
#include "ui/volumes.h"

class QComboBox;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QStringListModel;
class QTreeView;

namespace velt {

class TDirForm : public QDialog, public DirectoryChooser {
  Q_OBJECT
public:
  using VolumeSource = std::function<std::vector<Volume>()>;
  // The full path (its bytes, a QByteArray) of a directory of the tree, in
  // its model.
  static constexpr int PathRole = Qt::UserRole + 1;

  // `volumes` gives the volumes each time the dialog opens (the machine's
  // mounted volumes unless a test gives others).
  explicit TDirForm(QWidget* parent = nullptr, VolumeSource volumes = MountedVolumes);
  ~TDirForm() override;

  // Opens at the image directory in use (the current directory), modally.
  // True when closed with OK; `directory` receives the kept directory either
  // way.
  bool Execute(std::string& directory) override;

  // --- Handlers ---
  // Fills the volume selector and opens the tree at `start`.
  void FormCreate(const std::string& start);
  // The file list's directory or contents changed: Label2 follows.
  void FileListBox1Change();
  // OK: the file list's directory is kept; the dialog closes with OK.
  void Button1Click();
  // The volume selector chose volume `index`: the tree and the file list
  // move to the directory last looked at on it in this run, else its top.
  void DriveComboBox1Change(int index);

  // --- Moving and reading, for the menu and for tests ---
  // Opens the tree at `directory` and lists its files.
  void ShowDirectory(const std::string& directory);
  // The directory the file list shows (no trailing separator but for "/").
  const std::string& ListDirectory() const { return listDirectory_; }
  // The file list's names as shown, once listed (empty while a listing runs).
  QStringList FileNames() const;
  bool Listing() const { return listing_; }
  // Some directory of the tree is still being read.
  bool ReadingTree() const { return treeReads_ > 0; }
  const std::string& KeptDirectory() const { return kept_; }

signals:
  // The file list holds the PNG files of ListDirectory().
  void FilesListed();

private:
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Runs `work` on a worker thread; it hands its results to the window's
  // thread itself. The form waits for every worker before it goes.
  void Spawn(std::function<void()> work);
  void StopWorkers();

  // The tree: the volume at the top, the path down to `directory` made at
  // once, each directory's other entries read when it is opened.
  void BuildTree(const std::string& top);
  QStandardItem* ItemFor(const std::string& directory);
  QStandardItem* AddDirectoryItem(QStandardItem* parent, int row, const std::string& name, const std::string& path);
  void ReadChildren(QStandardItem* item);
  void ChildrenRead(const std::string& path, quint64 tree, const std::vector<std::string>& names);
  void TreeCurrentChanged();

  void ListFiles(const std::string& directory);
  void FilesRead(quint64 generation, const QStringList& names);
  void CloseDown();

  VolumeSource volumeSource_;
  std::vector<Volume> volumes_;
  int volume_ = 0;
  // The directory last looked at on each volume, by volume path.
  std::map<std::string, std::string> lastOnVolume_;
  std::string kept_;
  std::string listDirectory_;
  std::string treeTop_;
  quint64 generation_ = 0;  // of the file listing
  quint64 tree_ = 0;        // of the tree: a new volume makes a new tree
  int treeReads_ = 0;
  bool listing_ = false;
  std::unordered_map<std::string, QStandardItem*> items_;  // the tree's items by path
  std::vector<Worker> workers_;

  QStandardItemModel* dirModel_ = nullptr;
  QStringListModel* fileModel_ = nullptr;
  QTreeView* directoryListBox1_ = nullptr;
  QComboBox* driveComboBox1_ = nullptr;
  QListView* fileListBox1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
};

}  // namespace velt
