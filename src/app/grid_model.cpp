#include "app/grid_model.h"

#include "app/qt_text.h"
#include "table/record_table.h"

namespace rpo {

GridModel::GridModel(RecordTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.RowCount() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.ColCount(); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return ToQString(table_.Cell(index.column(), index.row() + 1));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ToQString(table_.Cell(section, 0));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const int row = index.row() + 1;
  const Text text = FromQString(value.toString());
  // The table stores the text only when it differs; the report comes either way.
  if (table_.Cell(index.column(), row) != text) {
    table_.SetCell(index.column(), row, text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  }
  emit cellTextSet(index.column(), row);
  return true;
}

void GridModel::Reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace rpo
