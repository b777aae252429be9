#include "app/pictures.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <cstdint>

#include "form/form_layout.h"

namespace rpo {

namespace {

// The window's colours are 0x00BBGGRR.
QColor FromFormColour(uint32_t colour) {
  return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
          static_cast<int>((colour >> 16) & 0xFF)};
}

QPixmap Floppy(bool enabled) {
  QPixmap pixmap(kSavePictureSize, kSavePictureSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::NoPen);
  for (const PictureShape& shape : kSavePicture) {
    p.setBrush(FromFormColour(enabled ? shape.enabled : shape.disabled));
    p.drawRect(shape.x, shape.y, shape.width, shape.height);
  }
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
