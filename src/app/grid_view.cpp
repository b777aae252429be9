#include "app/grid_view.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace rpo {

void GridView::updateGeometries() {
  // The table's own range ends at the last full page and would pull a row set at the top back down.
  QScrollBar* bar = verticalScrollBar();
  const int top = bar->value();
  QTableView::updateGeometries();
  if (verticalScrollMode() != ScrollPerItem || model() == nullptr) return;
  bar->setRange(0, std::max(0, model()->rowCount(rootIndex()) - 1));
  bar->setValue(top);
}

void GridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (dy == 0 || verticalScrollMode() != ScrollPerItem) return;
  // At the end of its range the table shows the last full page; here the range's end is the last row
  // on top.
  QHeaderView* rows = verticalHeader();
  const int value = verticalScrollBar()->value();
  const int before = rows->offset();
  if (before == rows->sectionPosition(rows->logicalIndex(value))) return;
  rows->setOffsetToSectionPosition(value);
  // Only the cells follow the header's new offset: the table's own scrolling would set it again.
  QAbstractItemView::scrollContentsBy(0, before - rows->offset());  // NOLINT(bugprone-parent-virtual-call)
}

}  // namespace rpo
