/*
 * Lets the user pick a directory: a tree of the selected volume's directories read as they are
 * opened, a combo of volumes, the chosen directory's *.png files and a label with its path.
 * Execute calls FormCreate, which reads the volumes afresh and empties the tree, and ShowDirectory
 * opens the tree down to the start directory. Expanding an item reads its subdirectories and
 * changing the current item lists its files, both on worker threads; the results return through
 * queued calls and are dropped once tree_ or generation_ has moved on. OK keeps the listed
 * directory in kept_, which Execute hands back on OK and on cancel alike, and the destructor joins
 * every worker.
 */
#include "ui/dir_form.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTreeView>

#include <filesystem>
#include <system_error>

#include "core/cp932.h"
#include "core/directory_listing.h"
#include "core/errors.h"
#include "ui/fixed_dialog.h"

namespace velt {
namespace {

// Set on a tree item once its subdirectories are asked for.
constexpr int AskedRole = TDirForm::PathRole + 1;
// The bytes of the directory's own name.
constexpr int NameRole = TDirForm::PathRole + 2;

// Items keep paths and names as bytes; only the text on screen goes through ShownName.
QString Shown(std::string_view bytes) { return QString::fromStdString(ShownName(bytes)); }

// `path` is `top` or lies below it.
bool IsUnder(std::string_view path, std::string_view top) {
  // The root holds every absolute path.
  if (top == "/") return path.starts_with('/');
  // The '/' check keeps "/home/obsolete" out of "/home/obs", while "/home/obs" and "/home/obs/x"
  // are in.
  return path.starts_with(top) && (path.size() == top.size() || path[top.size()] == '/');
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  // Avoids a doubled separator under the root: "/" and "tmp" give "/tmp", "/a" and "b" give
  // "/a/b".
  return directory == "/" ? directory + name : directory + '/' + name;
}

// Absolute, without "." and "..", without a trailing separator but for "/".
std::string CleanPath(const std::string& path) {
  std::error_code error;
  std::string clean = std::filesystem::absolute(path, error).lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  // For example "/a/./b/../c/" normalises to "/a/c/" and loses its trailing separator to become
  // "/a/c"; "/" stays "/".
  return clean;
}

// A placeholder has no path, so its index yields an empty string, which TreeCurrentChanged skips.
std::string PathOf(const QModelIndex& index) { return index.data(TDirForm::PathRole).toByteArray().toStdString(); }

// The row that stands for the entries of a directory not yet read: it gives
// the directory its expand mark.
QStandardItem* Placeholder() {
  auto* item = new QStandardItem;
  // Without flags the row can be neither selected nor made current.
  item->setFlags(Qt::NoItemFlags);
  return item;
}

// Only placeholders lack PathRole: the top item and every directory item set it.
bool IsPlaceholder(const QStandardItem* item) { return !item->data(TDirForm::PathRole).isValid(); }

std::string NameOf(const QStandardItem* item) { return item->data(NameRole).toByteArray().toStdString(); }

// A directory that cannot be read has no entries to show.
template <typename List>
std::vector<std::string> Entries(List list) {
  // A FileError while reading gives an empty list; any other exception passes through.
  try {
    return list();
  } catch (const FileError&) {
    return {};
  }
}

}  // namespace

// The volume source is kept and called again at each showing, so newly mounted media appear.
TDirForm::TDirForm(QWidget* parent, VolumeSource volumes) : QDialog(parent), volumeSource_(std::move(volumes)) {
  SetUpFixedDialog(*this, "DirForm", QStringLiteral("ディレクトリの選択"), QSize(402, 244));

  dirModel_ = new QStandardItemModel(this);
  fileModel_ = new QStringListModel(this);

  directoryListBox1_ = MakeControl<QTreeView>(this, "DirectoryListBox1", {8, 8, 193, 129});
  directoryListBox1_->setModel(dirModel_);
  directoryListBox1_->setHeaderHidden(true);
  directoryListBox1_->setUniformRowHeights(true);
  directoryListBox1_->setIndentation(12);
  directoryListBox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A long name scrolls sideways rather than being shortened.
  directoryListBox1_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  directoryListBox1_->header()->setStretchLastSection(false);
  directoryListBox1_->setTextElideMode(Qt::ElideNone);

  driveComboBox1_ = MakeControl<QComboBox>(this, "DriveComboBox1", {8, 144, 193, 20});

  fileListBox1_ = MakeControl<QListView>(this, "FileListBox1", {208, 8, 185, 153});
  fileListBox1_->setModel(fileModel_);
  fileListBox1_->setUniformItemSizes(true);
  fileListBox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fileListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);

  label1_ = MakeControl<QLabel>(this, "Label1", {8, 176, 104, 14});
  label1_->setText(QStringLiteral("選択ディレクトリ名："));
  label2_ = MakeControl<QLabel>(this, "Label2", {112, 176, 273, 14});

  button1_ = MakeControl<QPushButton>(this, "Button1", {67, 209, 75, 25});
  button1_->setText(QStringLiteral("OK"));
  button1_->setDefault(true);
  button2_ = MakeControl<QPushButton>(this, "Button2", {263, 209, 75, 25});
  button2_->setText(QStringLiteral("キャンセル"));

  // Moving the current item lists its files; expanding an item asks for its subdirectories.
  connect(directoryListBox1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { TreeCurrentChanged(); });
  connect(directoryListBox1_, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { ReadChildren(dirModel_->itemFromIndex(index)); });
  connect(driveComboBox1_, &QComboBox::activated, this, [this](int index) { DriveComboBox1Change(index); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Cancel leaves kept_ untouched, so Execute hands back what an earlier OK kept.
  connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
}

// Joins every worker thread before the models and controls are destroyed.
TDirForm::~TDirForm() { StopWorkers(); }

bool TDirForm::Execute(std::string& directory) {
  FormCreate(CurrentDirectory());
  CentreOnScreen(*this);
  directoryListBox1_->setFocus();
  const bool ok = exec() == QDialog::Accepted;
  CloseDown();
  // The argument is written whether the box was accepted or not; the return value tells which.
  directory = kept_;
  return ok;
}

void TDirForm::FormCreate(const std::string& start) {
  volumes_ = volumeSource_();
  // An empty source still leaves the root, so volume_ always indexes a volume.
  if (volumes_.empty()) volumes_.push_back({"/", "/"});
  {
    // The combo's signals are blocked while it is refilled, so no change handler runs on a
    // half-filled list.
    const QSignalBlocker block(driveComboBox1_);
    driveComboBox1_->clear();
    for (const Volume& v : volumes_) driveComboBox1_->addItem(Shown(VolumeCaption(v)));
  }
  // Directories change between showings: the tree is read afresh.
  treeTop_.clear();
  listDirectory_.clear();
  volume_ = int(VolumeOf(volumes_, CleanPath(start)));
  ShowDirectory(start);
}

void TDirForm::DriveComboBox1Change(int index) {
  // An index outside the volumes read is ignored.
  if (index < 0 || size_t(index) >= volumes_.size()) return;
  volume_ = index;
  const std::string& top = volumes_[size_t(index)].Path;
  const auto last = lastOnVolume_.find(top);
  // Returns to the directory last shown on that volume if it still exists, otherwise to the
  // volume's top.
  ShowDirectory(last != lastOnVolume_.end() && IsDirectory(last->second) ? last->second : top);
}

void TDirForm::ShowDirectory(const std::string& directory) {
  std::string dir = CleanPath(directory);
  // A directory beyond the selected volume belongs to the volume that holds it.
  if (volume_ < 0 || size_t(volume_) >= volumes_.size() || !IsUnder(dir, volumes_[size_t(volume_)].Path))
    volume_ = int(VolumeOf(volumes_, dir));
  {
    const QSignalBlocker block(driveComboBox1_);
    driveComboBox1_->setCurrentIndex(volume_);
  }
  const std::string top = volumes_[size_t(volume_)].Path;
  // A directory off the volume or no longer present falls back to the top: "/gone" on the root
  // volume shows "/".
  if (!IsUnder(dir, top) || !IsDirectory(dir)) dir = top;
  // The tree is rebuilt only when the volume's top changes; otherwise items already read are kept.
  if (treeTop_ != top) BuildTree(top);

  // The path down to the directory, and the directory itself, opened.
  QStandardItem* target = ItemFor(dir);
  std::vector<QStandardItem*> chain;
  // The chain runs from the top down, so each parent is expanded, and its read started, before its
  // child.
  for (QStandardItem* i = target; i; i = i->parent()) chain.insert(chain.begin(), i);
  for (QStandardItem* i : chain) directoryListBox1_->expand(i->index());
  {
    // Setting the current item this way does not run TreeCurrentChanged; the files are listed
    // below only when the directory changed.
    const QSignalBlocker block(directoryListBox1_->selectionModel());
    directoryListBox1_->setCurrentIndex(target->index());
  }
  directoryListBox1_->scrollTo(target->index());
  if (listDirectory_ != dir) {
    lastOnVolume_[top] = dir;
    ListFiles(dir);
  }
}

// ---------------------------------------------------------------------------
// The tree

void TDirForm::BuildTree(const std::string& top) {
  // Bumping tree_ makes reads still running for the old tree drop their results; treeReads_ counts
  // the reads pending for the new one.
  ++tree_;
  treeReads_ = 0;
  items_.clear();
  dirModel_->clear();
  treeTop_ = top;
  // The top item shows its full path, and that path doubles as its name.
  auto* item = new QStandardItem(style()->standardIcon(QStyle::SP_DriveHDIcon), Shown(top));
  item->setEditable(false);
  item->setData(QByteArray::fromStdString(top), PathRole);
  item->setData(QByteArray::fromStdString(top), NameRole);
  item->appendRow(Placeholder());
  dirModel_->appendRow(item);
  items_[top] = item;
}

QStandardItem* TDirForm::ItemFor(const std::string& directory) {
  // Missing ancestors are made first. With tree "/" and nothing read, "/home/obs" calls
  // ItemFor("/home"), whose slash is at 0 and so calls ItemFor("/"), which is known; each name
  // then goes in at its place in list order.
  if (const auto known = items_.find(directory); known != items_.end()) return known->second;
  // A directory outside the tree maps to the top item.
  if (!IsUnder(directory, treeTop_)) return items_.at(treeTop_);
  const size_t slash = directory.rfind('/');
  QStandardItem* parent = ItemFor(slash == 0 ? std::string("/") : directory.substr(0, slash));
  const std::string name = directory.substr(slash + 1);
  // Until the parent is read, its known entries are the paths shown so far.
  if (parent->rowCount() > 0 && IsPlaceholder(parent->child(0))) parent->removeRow(0);
  int row = 0;
  while (row < parent->rowCount() && ListOrder(NameOf(parent->child(row)), name)) ++row;
  return AddDirectoryItem(parent, row, name, directory);
}

QStandardItem* TDirForm::AddDirectoryItem(QStandardItem* parent, int row, const std::string& name,
                                          const std::string& path) {
  auto* item = new QStandardItem(style()->standardIcon(QStyle::SP_DirIcon), Shown(name));
  item->setEditable(false);
  item->setData(QByteArray::fromStdString(path), PathRole);
  item->setData(QByteArray::fromStdString(name), NameRole);
  // Each new directory shows an expand mark until its entries are read.
  item->appendRow(Placeholder());
  parent->insertRow(row, item);
  items_[path] = item;
  return item;
}

void TDirForm::ReadChildren(QStandardItem* item) {
  // Each item is read at most once per tree; a null item or a placeholder is ignored.
  if (!item || IsPlaceholder(item) || item->data(AskedRole).toBool()) return;
  item->setData(true, AskedRole);
  ++treeReads_;
  // The worker gets the path and tree counter by value and touches no model; the names return on
  // the form's thread through a queued call.
  Spawn([this, path = PathOf(item->index()), tree = tree_] {
    std::vector<std::string> names = Entries([&] { return ListDirectoryNames(path); });
    QMetaObject::invokeMethod(
        this, [this, path, tree, names = std::move(names)] { ChildrenRead(path, tree, names); },
        Qt::QueuedConnection);
  });
}

void TDirForm::ChildrenRead(const std::string& path, quint64 tree, const std::vector<std::string>& names) {
  // treeReads_ is lowered only for reads that belong to the current tree.
  if (tree != tree_) return;  // read for a tree since replaced
  --treeReads_;
  const auto found = items_.find(path);
  if (found == items_.end()) return;
  QStandardItem* item = found->second;
  // Placeholders are removed from the last row back so the remaining row numbers stay valid.
  for (int row = item->rowCount() - 1; row >= 0; --row)
    if (IsPlaceholder(item->child(row))) item->removeRow(row);
  // Both sides are in list order: the entries shown so far keep their items
  // (and the tree its current item), the others join between them.
  int row = 0;
  for (const std::string& name : names) {
    while (row < item->rowCount() && ListOrder(NameOf(item->child(row)), name)) ++row;
    if (row < item->rowCount() && NameOf(item->child(row)) == name) {
      ++row;
      continue;
    }
    AddDirectoryItem(item, row++, name, JoinPath(path, name));
  }
  // Rows inserted above the current item can push it out of view, so the tree scrolls back to it
  // when the listed directory lies in the part just read.
  if (IsUnder(listDirectory_, path)) directoryListBox1_->scrollTo(directoryListBox1_->currentIndex());
}

void TDirForm::TreeCurrentChanged() {
  const std::string dir = PathOf(directoryListBox1_->currentIndex());
  // An empty path means a placeholder or nothing current; the directory already listed needs no
  // new listing.
  if (dir.empty() || dir == listDirectory_) return;
  // Remembered per volume, so switching volumes and back returns here.
  if (volume_ >= 0 && size_t(volume_) < volumes_.size()) lastOnVolume_[volumes_[size_t(volume_)].Path] = dir;
  ListFiles(dir);
}

// ---------------------------------------------------------------------------
// The file list

void TDirForm::ListFiles(const std::string& directory) {
  // The label shows the new path at once; the list stays empty until FilesRead.
  listDirectory_ = directory;
  fileModel_->setStringList({});
  // listing_ stays true until this listing arrives or CloseDown runs.
  listing_ = true;
  // Each listing gets its own number; only the latest may fill the list.
  const quint64 generation = ++generation_;
  FileListBox1Change();
  // The main window's own listing, so that both lists agree.
  Spawn([this, generation, directory] {
    // The names are converted for display on the worker, so the queued call only installs them.
    const std::vector<std::string> names = Entries([&] { return ListFileNames(directory, "*.png").ToVector(); });
    QStringList shown;
    shown.reserve(qsizetype(names.size()));
    for (const std::string& name : names) shown.push_back(Shown(name));
    QMetaObject::invokeMethod(
        this, [this, generation, shown = std::move(shown)] { FilesRead(generation, shown); }, Qt::QueuedConnection);
  });
}

void TDirForm::FilesRead(quint64 generation, const QStringList& names) {
  // listing_ and FilesListed are left alone for stale results, so they describe only the newest
  // directory.
  if (generation != generation_) return;  // a directory left before it was read
  listing_ = false;
  fileModel_->setStringList(names);
  FileListBox1Change();
  emit FilesListed();
}

QStringList TDirForm::FileNames() const { return fileModel_->stringList(); }

void TDirForm::FileListBox1Change() {
  // The fixed-size label shows both ends of a long path.
  const QString shown = Shown(listDirectory_);
  // The path is shortened in the middle to the label's fixed width; the tooltip keeps it whole.
  label2_->setText(label2_->fontMetrics().elidedText(shown, Qt::ElideMiddle, label2_->width()));
  label2_->setToolTip(shown);
}

void TDirForm::Button1Click() {
  // Keeps the directory whose files are listed, which follows the tree's current item.
  kept_ = listDirectory_;
  accept();
}

void TDirForm::CloseDown() {
  // Nothing bumps tree_ here, but the next FormCreate rebuilds the tree, which does.
  ++generation_;  // a listing already handed over is dropped
  listing_ = false;
  fileModel_->setStringList({});
}

// ---------------------------------------------------------------------------
// Workers

void TDirForm::Spawn(std::function<void()> work) {
  // Finished workers are pruned before each start, so the list does not grow with every read.
  std::erase_if(workers_, [](const Worker& w) { return w.done->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::jthread([work = std::move(work), done] {
                        work();
                        // The flag is set only after the work, so pruning joins only threads that
                        // have finished or are about to.
                        done->store(true);
                      }),
                      done});
}

void TDirForm::StopWorkers() {
  // The work functions take no stop token, so clearing waits for every running read and listing to
  // end.
  workers_.clear();  // each joins its thread
}

}  // namespace velt
