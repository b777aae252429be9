#pragma once

#include <QAbstractTableModel>

namespace rpo {

class RecordTable;

// A thin adapter that shows a RecordTable: table row 0 is the horizontal header, table row r > 0 is
// model row r - 1. A QString is made only for a cell that the view asks for.
class GridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(RecordTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // The open editor's text, stored in its cell at every change as the editor is typed in, and the
  // report of it. The editor is not given its own text back.
  void SetEditText(const QModelIndex& index, const QString& text);

  RecordTable& table() { return table_; }
  // After the table changed as a whole (the fill).
  void Reload();
  // After the records changed places (a sort): the view keeps its current cell, selection and scroll.
  void RefreshCells();

 signals:
  // The editor handed its text to a cell (changed or not).
  void cellTextSet(int col, int row);

 private:
  // Stores the text when it differs from the cell's; true when it did.
  bool Store(const QModelIndex& index, const QString& text);

  RecordTable& table_;
};

}  // namespace rpo
