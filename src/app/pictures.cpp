#include "app/pictures.h"

#include <QPainter>
#include <QPen>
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

QIcon ProgramIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor blue(0x2f, 0x5d, 0x8a);
  p.setPen(QPen(blue, 3));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(4, 6, 46, 52), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(blue);
  p.drawRoundedRect(QRectF(4, 6, 46, 10), 3, 3);
  p.setBrush(QColor(0xd7, 0xeb, 0xff));
  p.drawRect(QRectF(5.5, 26, 43, 5));
  p.setBrush(QColor(0xc3, 0xff, 0xc3));
  p.drawRect(QRectF(5.5, 34, 43, 5));
  p.setPen(QPen(QColor(0x9d, 0xb4, 0xcc), 2));
  for (const int y : {24, 32, 40, 48}) p.drawLine(8, y, 46, y);
  p.drawLine(20, 16, 20, 56);
  const QColor red(0xc0, 0x39, 0x2b);
  p.setPen(QPen(red, 4));
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(QPointF(44, 42), 11, 11);
  p.setPen(QPen(red, 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(52, 50, 61, 59);
  return QIcon(pixmap);
}

}  // namespace rpo
