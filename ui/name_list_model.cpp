/*
 * Shows a NameList in a Qt list view by pointer only: the row count is the list's size, and each
 * row's text is made by ShownName when the view asks for it.
 */
#include "ui/name_list_model.h"

#include <QString>

#include "core/cp932.h"

namespace velt {

void NameListModel::SetNames(const NameList* names) {
  beginResetModel();
  names_ = names;
  endResetModel();
}

int NameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !names_ ? 0 : static_cast<int>(names_->size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
  // Any row at or past the list's size yields an empty QVariant.
  if (role != Qt::DisplayRole || !names_ || !index.isValid() || index.row() >= rowCount()) return {};
  return QString::fromStdString(ShownName((*names_)[static_cast<std::size_t>(index.row())]));
}

}  // namespace velt
