/*
 * Presents the RecordTable to Qt's table view, shifting rows by one because table row 0 is the
 * header. Reads build QStrings on request: display text comes from DisplayText and edit text from
 * the whole cell. Writes never touch the table; they emit cellTextSet with the table's row number,
 * for the form to store. Reload and RefreshCells make the view read the table again after it
 * changed.
 */
#include "app/grid_model.h"

#include "app/qt_text.h"
#include "table/display_text.h"
#include "table/record_table.h"

namespace rpo {

GridModel::GridModel(const RecordTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

// The header row is not a model row: a table of 5 rows gives 4.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.RowCount() - 1; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.ColCount(); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int row = index.row() + 1;
  // The editor gets the whole text; the view shows a bounded part of it.
  if (role == Qt::EditRole) return ToQString(table_.Cell(index.column(), row));
  return ToQString(DisplayText(table_, index.column(), row));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ToQString(DisplayText(table_, section, 0));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Flags are read on every edit attempt, so SetEditable takes effect at once.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable_ ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  SetEditText(index, value.toString());
  return true;
}

void GridModel::SetEditText(const QModelIndex& index, const QString& text) {
  if (!index.isValid()) return;
  // Example: model row 0 reaches the form as row 1.
  emit cellTextSet(index.column(), index.row() + 1, text);
}

void GridModel::Reload() {
  beginResetModel();
  endResetModel();
}

void GridModel::RefreshCells() {
  if (rowCount() > 0 && columnCount() > 0) {
    // One dataChanged over every cell keeps the current cell and selection, which a reset would
    // lose; an empty model sends nothing.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
  }
}

}  // namespace rpo
