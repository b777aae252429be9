#pragma once

#include <QAbstractTableModel>

namespace rpo {

class RecordTable;

// A thin adapter that shows a RecordTable: table row 0 is the horizontal header, table row r > 0 is
// model row r - 1. A QString is made only for a cell that the view asks for. It stores nothing: an
// editor's text goes out through cellTextSet, and the form stores it.
class GridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(const RecordTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // The open editor's text, handed to its cell at every change as the editor is typed in.
  void SetEditText(const QModelIndex& index, const QString& text);

  const RecordTable& table() const { return table_; }
  // Cells are editable only while a record file is shown: an empty table is never a change.
  void SetEditable(bool editable) { editable_ = editable; }
  // After the table changed as a whole (the fill).
  void Reload();
  // After the records changed places (a sort): the view keeps its current cell, selection and scroll.
  void RefreshCells();

 signals:
  // The editor handed its text to a cell (changed or not); `row` counts the header as 0.
  void cellTextSet(int col, int row, const QString& text);

 private:
  const RecordTable& table_;
  bool editable_ = false;
};

}  // namespace rpo
