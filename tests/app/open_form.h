#pragma once

// A window that shows a record file, for the widget tests of the table and its editor.
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "app/grid_model.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "scripted_dialogs.h"
#include "support/delegating_platform.h"

namespace rpo::test {

// The program in a folder of its own with the archiver beside it; its working folders below `temp`.
class TestPlatform : public DelegatingPlatform {
 public:
  explicit TestPlatform(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_ + QStringLiteral("/program"));
    QDir().mkpath(folder_ + QStringLiteral("/temp"));
    std::ofstream(QString(folder_ + QStringLiteral("/program/7zz")).toStdString()) << "";
  }
  Text ProgramPath() override { return FromQString(folder_ + QStringLiteral("/program/rpoview")); }
  Text TempSetting() override { return FromQString(folder_ + QStringLiteral("/temp")); }

 private:
  QString folder_;
};

// A shown window with the record file of `lines` (header first; UTF-8 with its byte-order mark),
// resized so that there is room beside the last column and below the last row.
struct OpenForm {
  explicit OpenForm(const QStringList& lines) : platform(dir.path()) {
    const QString path = dir.path() + QStringLiteral("/DATA.12F");
    {
      std::ofstream out(path.toStdString(), std::ios::binary);
      out << "\xEF\xBB\xBF" << (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8().toStdString();
    }
    form = std::make_unique<QtMainWindow>(platform, dialogs);
    form->FormCreate({FromQString(path)});
    form->show();
    // The window is placed again when its frame shows; the room is made after that.
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the window was not exposed");
    form->resize(1100, 600);
    grid = form->StringGrid1;
    header = grid->horizontalHeader();
  }

  // The window is hidden before it goes, as in the program, so that an open editor hands its text
  // to the table while the table is still there.
  ~OpenForm() { form->hide(); }

  QString Cell(int col, int row) const { return ToQString(form->form().table().Cell(col, row)); }
  QModelIndex Index(int row, int col) const { return form->model().index(row - 1, col); }
  int CurrentRow() const { return grid->currentIndex().row() + 1; }
  int TopRow() const { return grid->rowAt(0) + 1; }
  QPoint CellMiddle(int row, int col) const { return grid->visualRect(Index(row, col)).center(); }
  QPoint HeaderMiddle(int col) const {
    return {header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2};
  }
  // The open editor; a closed one lingers hidden until it is deleted.
  QLineEdit* Editor() const {
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
      if (editor->isVisible()) return editor;
    }
    return nullptr;
  }
  bool EditorOpen() const { return Editor() != nullptr; }
  // Opens the editor of (row, col) with F2, as a user does.
  QLineEdit* OpenEditor(int row, int col) {
    grid->setFocus();
    grid->setCurrentIndex(Index(row, col));
    QTest::keyClick(grid, Qt::Key_F2);
    return Editor();
  }

  QTemporaryDir dir;
  TestPlatform platform;
  ScriptedDialogs dialogs;
  std::unique_ptr<QtMainWindow> form;
  QTableView* grid = nullptr;
  QHeaderView* header = nullptr;
};

// Types one character at a time (QTest::keyClicks cannot send non-Latin text).
inline void Type(QWidget* widget, const QString& text) {
  for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace rpo::test
