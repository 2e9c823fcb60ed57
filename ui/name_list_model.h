#pragma once
// The rows of the main window's file list: the names of a NameList, shown
// readably (ShownName) when a row is drawn, so that a year of images costs
// the list no object per name.

#include <QAbstractListModel>

#include "core/directory_listing.h"

namespace velt {

class NameListModel : public QAbstractListModel {
public:
  explicit NameListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  // The list shows these names from now on; they must outlive the model or
  // the next call.
  void SetNames(const NameList* names);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  const NameList* names_ = nullptr;
};

}  // namespace velt
