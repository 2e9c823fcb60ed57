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
// entries join as they are read.

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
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
  // The full path of a directory of the tree, in its model.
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
  void FormCreate(const QString& start);
  // The file list's directory or contents changed: Label2 follows.
  void FileListBox1Change();
  // OK: the file list's directory is kept; the dialog closes with OK.
  void Button1Click();
  // The volume selector chose volume `index`: the tree and the file list
  // move to the directory last looked at on it in this run, else its top.
  void DriveComboBox1Change(int index);

  // --- Moving and reading, for the menu and for tests ---
  // Opens the tree at `directory` and lists its files.
  void ShowDirectory(const QString& directory);
  // The directory the file list shows (no trailing separator but for "/").
  const QString& ListDirectory() const { return listDirectory_; }
  // The file list's names once listed (empty while a listing runs).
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
  void BuildTree(const QString& top);
  QStandardItem* ItemFor(const QString& directory);
  QStandardItem* AddDirectoryItem(QStandardItem* parent, int row, const QString& name, const QString& path);
  void ReadChildren(QStandardItem* item);
  void ChildrenRead(const QString& path, quint64 tree, const QStringList& names);
  void TreeCurrentChanged();

  void ListFiles(const QString& directory);
  void FilesRead(quint64 generation, const QStringList& names);
  void CloseDown();

  VolumeSource volumeSource_;
  std::vector<Volume> volumes_;
  int volume_ = 0;
  // The directory last looked at on each volume, by volume path.
  std::map<std::string, QString> lastOnVolume_;
  std::string kept_;
  QString listDirectory_;
  QString treeTop_;
  quint64 generation_ = 0;  // of the file listing
  quint64 tree_ = 0;        // of the tree: a new volume makes a new tree
  int treeReads_ = 0;
  bool listing_ = false;
  QHash<QString, QStandardItem*> items_;  // the tree's items by path
  std::stop_source fileStop_;
  std::stop_source treeStop_;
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
