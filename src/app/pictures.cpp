#include "app/pictures.h"

#include <QPainter>
#include <QPixmap>

namespace rpo {

namespace {

QPixmap Floppy(bool enabled) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor body = enabled ? QColor(0x1f, 0x4e, 0x9a) : QColor(0x9a, 0x9a, 0x9a);
  const QColor label = enabled ? QColor(0xf4, 0xf4, 0xf4) : QColor(0xdc, 0xdc, 0xdc);
  const QColor shutter = enabled ? QColor(0xb8, 0xc4, 0xd6) : QColor(0xc4, 0xc4, 0xc4);
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawRect(1, 1, 14, 14);
  p.setBrush(label);
  p.drawRect(3, 2, 10, 6);
  p.setBrush(shutter);
  p.drawRect(4, 10, 8, 5);
  p.setBrush(body);
  p.drawRect(9, 11, 2, 3);
  return pixmap;
}

}  // namespace

QIcon SaveButtonIcon() {
  QIcon icon;
  icon.addPixmap(Floppy(true), QIcon::Normal);
  icon.addPixmap(Floppy(false), QIcon::Disabled);
  return icon;
}

QIcon CopyMenuIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 9, 11);
  p.drawRect(5, 4, 9, 11);
  return QIcon(pixmap);
}

}  // namespace rpo
