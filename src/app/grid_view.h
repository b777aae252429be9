#pragma once

#include <QTableView>

namespace rpo {

// The record table's view. Its vertical scroll range reaches the last row, so that any row can be
// made the first one under the header, also near the end of the table (the rest stays empty).
class GridView final : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;

 protected:
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
};

}  // namespace rpo
