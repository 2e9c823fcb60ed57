#include "ui/dir_form.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTreeView>

#include "ui/file_list.h"
#include "ui/fixed_dialog.h"

namespace velt {
namespace {

// Set on a tree item once its subdirectories are asked for.
constexpr int AskedRole = TDirForm::PathRole + 1;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// `path` is `top` or lies below it.
bool IsUnder(const QString& path, const QString& top) {
  if (top == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  return path == top || path.startsWith(top + QLatin1Char('/'));
}

QString JoinPath(const QString& directory, const QString& name) {
  return directory == QLatin1String("/") ? directory + name : directory + QLatin1Char('/') + name;
}

// The row that stands for the entries of a directory not yet read: it gives
// the directory its expand mark.
QStandardItem* Placeholder() {
  auto* item = new QStandardItem;
  item->setFlags(Qt::NoItemFlags);
  return item;
}

bool IsPlaceholder(const QStandardItem* item) { return !item->data(TDirForm::PathRole).isValid(); }

}  // namespace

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

  connect(directoryListBox1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { TreeCurrentChanged(); });
  connect(directoryListBox1_, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { ReadChildren(dirModel_->itemFromIndex(index)); });
  connect(driveComboBox1_, &QComboBox::activated, this, [this](int index) { DriveComboBox1Change(index); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
}

TDirForm::~TDirForm() { StopWorkers(); }

bool TDirForm::Execute(std::string& directory) {
  FormCreate(QDir::currentPath());
  CentreOnScreen(*this);
  directoryListBox1_->setFocus();
  const bool ok = exec() == QDialog::Accepted;
  CloseDown();
  directory = kept_;
  return ok;
}

void TDirForm::FormCreate(const QString& start) {
  volumes_ = volumeSource_();
  if (volumes_.empty()) volumes_.push_back({"/", "/"});
  {
    const QSignalBlocker block(driveComboBox1_);
    driveComboBox1_->clear();
    for (const Volume& v : volumes_) driveComboBox1_->addItem(Q(VolumeCaption(v)));
  }
  // Directories change between showings: the tree is read afresh.
  treeTop_.clear();
  listDirectory_.clear();
  volume_ = int(VolumeOf(volumes_, QDir::cleanPath(QFileInfo(start).absoluteFilePath()).toStdString()));
  ShowDirectory(start);
}

void TDirForm::DriveComboBox1Change(int index) {
  if (index < 0 || size_t(index) >= volumes_.size()) return;
  volume_ = index;
  const QString top = Q(volumes_[size_t(index)].Path);
  const auto last = lastOnVolume_.find(volumes_[size_t(index)].Path);
  const bool lastUsable = last != lastOnVolume_.end() && QFileInfo(last->second).isDir();
  ShowDirectory(lastUsable ? last->second : top);
}

void TDirForm::ShowDirectory(const QString& directory) {
  QString dir = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
  // A directory beyond the selected volume belongs to the volume that holds it.
  if (volume_ < 0 || size_t(volume_) >= volumes_.size() || !IsUnder(dir, Q(volumes_[size_t(volume_)].Path)))
    volume_ = int(VolumeOf(volumes_, dir.toStdString()));
  {
    const QSignalBlocker block(driveComboBox1_);
    driveComboBox1_->setCurrentIndex(volume_);
  }
  const QString top = Q(volumes_[size_t(volume_)].Path);
  if (!IsUnder(dir, top) || !QFileInfo(dir).isDir()) dir = top;
  if (treeTop_ != top) BuildTree(top);

  // The path down to the directory, and the directory itself, opened.
  QStandardItem* target = ItemFor(dir);
  std::vector<QStandardItem*> chain;
  for (QStandardItem* i = target; i; i = i->parent()) chain.insert(chain.begin(), i);
  for (QStandardItem* i : chain) directoryListBox1_->expand(i->index());
  {
    const QSignalBlocker block(directoryListBox1_->selectionModel());
    directoryListBox1_->setCurrentIndex(target->index());
  }
  directoryListBox1_->scrollTo(target->index());
  if (listDirectory_ != dir) {
    lastOnVolume_[top.toStdString()] = dir;
    ListFiles(dir);
  }
}

// ---------------------------------------------------------------------------
// The tree

void TDirForm::BuildTree(const QString& top) {
  treeStop_.request_stop();
  treeStop_ = std::stop_source();
  ++tree_;
  treeReads_ = 0;
  items_.clear();
  dirModel_->clear();
  treeTop_ = top;
  auto* item = new QStandardItem(style()->standardIcon(QStyle::SP_DriveHDIcon), top);
  item->setEditable(false);
  item->setData(top, PathRole);
  item->appendRow(Placeholder());
  dirModel_->appendRow(item);
  items_.insert(top, item);
}

QStandardItem* TDirForm::ItemFor(const QString& directory) {
  if (QStandardItem* known = items_.value(directory)) return known;
  const int slash = directory.lastIndexOf(QLatin1Char('/'));
  QStandardItem* parent = ItemFor(slash <= 0 ? QStringLiteral("/") : directory.left(slash));
  const QString name = directory.mid(slash + 1);
  // Until the parent is read, its known entries are the paths shown so far.
  if (parent->rowCount() > 0 && IsPlaceholder(parent->child(0))) parent->removeRow(0);
  int row = 0;
  while (row < parent->rowCount() && FileNameLess(parent->child(row)->text(), name)) ++row;
  return AddDirectoryItem(parent, row, name, directory);
}

QStandardItem* TDirForm::AddDirectoryItem(QStandardItem* parent, int row, const QString& name, const QString& path) {
  auto* item = new QStandardItem(style()->standardIcon(QStyle::SP_DirIcon), name);
  item->setEditable(false);
  item->setData(path, PathRole);
  item->appendRow(Placeholder());
  parent->insertRow(row, item);
  items_.insert(path, item);
  return item;
}

void TDirForm::ReadChildren(QStandardItem* item) {
  if (!item || IsPlaceholder(item) || item->data(AskedRole).toBool()) return;
  item->setData(true, AskedRole);
  ++treeReads_;
  Spawn([this, path = item->data(PathRole).toString(), tree = tree_, stop = treeStop_.get_token()] {
    QStringList names = ListSubdirectories(path, stop);
    if (stop.stop_requested()) return;
    QMetaObject::invokeMethod(
        this, [this, path, tree, names = std::move(names)] { ChildrenRead(path, tree, names); },
        Qt::QueuedConnection);
  });
}

void TDirForm::ChildrenRead(const QString& path, quint64 tree, const QStringList& names) {
  if (tree != tree_) return;  // read for a tree since replaced
  --treeReads_;
  QStandardItem* item = items_.value(path);
  if (!item) return;
  for (int row = item->rowCount() - 1; row >= 0; --row)
    if (IsPlaceholder(item->child(row))) item->removeRow(row);
  // Both sides are in list order: the entries shown so far keep their items
  // (and the tree its current item), the others join between them.
  int row = 0;
  for (const QString& name : names) {
    while (row < item->rowCount() && FileNameLess(item->child(row)->text(), name)) ++row;
    if (row < item->rowCount() && item->child(row)->text() == name) {
      ++row;
      continue;
    }
    AddDirectoryItem(item, row++, name, JoinPath(path, name));
  }
  if (IsUnder(listDirectory_, path)) directoryListBox1_->scrollTo(directoryListBox1_->currentIndex());
}

void TDirForm::TreeCurrentChanged() {
  const QString dir = directoryListBox1_->currentIndex().data(PathRole).toString();
  if (dir.isEmpty() || dir == listDirectory_) return;
  if (volume_ >= 0 && size_t(volume_) < volumes_.size()) lastOnVolume_[volumes_[size_t(volume_)].Path] = dir;
  ListFiles(dir);
}

// ---------------------------------------------------------------------------
// The file list

void TDirForm::ListFiles(const QString& directory) {
  fileStop_.request_stop();
  fileStop_ = std::stop_source();
  listDirectory_ = directory;
  fileModel_->setStringList({});
  listing_ = true;
  const quint64 generation = ++generation_;
  FileListBox1Change();
  Spawn([this, generation, directory, stop = fileStop_.get_token()] {
    QStringList names = ListPngFiles(directory, stop);
    if (stop.stop_requested()) return;
    QMetaObject::invokeMethod(
        this, [this, generation, names = std::move(names)] { FilesRead(generation, names); }, Qt::QueuedConnection);
  });
}

void TDirForm::FilesRead(quint64 generation, const QStringList& names) {
  if (generation != generation_) return;  // a directory left before it was read
  listing_ = false;
  fileModel_->setStringList(names);
  FileListBox1Change();
  emit FilesListed();
}

QStringList TDirForm::FileNames() const { return fileModel_->stringList(); }

void TDirForm::FileListBox1Change() {
  // The fixed-size label shows both ends of a long path.
  label2_->setText(label2_->fontMetrics().elidedText(listDirectory_, Qt::ElideMiddle, label2_->width()));
  label2_->setToolTip(listDirectory_);
}

void TDirForm::Button1Click() {
  kept_ = listDirectory_.toStdString();
  accept();
}

void TDirForm::CloseDown() {
  fileStop_.request_stop();
  ++generation_;  // a listing already handed over is dropped
  listing_ = false;
  fileModel_->setStringList({});
}

// ---------------------------------------------------------------------------
// Workers

void TDirForm::Spawn(std::function<void()> work) {
  std::erase_if(workers_, [](const Worker& w) { return w.done->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::jthread([work = std::move(work), done] {
                        work();
                        done->store(true);
                      }),
                      done});
}

void TDirForm::StopWorkers() {
  fileStop_.request_stop();
  treeStop_.request_stop();
  workers_.clear();  // each joins its thread
}

}  // namespace velt
