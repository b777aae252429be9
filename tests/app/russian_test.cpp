// The toolkit's own texts speak Russian in the program's application object, whatever the locale:
// the buttons of the real message boxes and the menu of the cell editor.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/application.h"
#include "app/dialogs.h"
#include "open_form.h"

using rpo::test::OpenForm;

namespace {

// The texts of a box's buttons as they are shown (mnemonic marks removed), from left to right.
QStringList ButtonTexts(const QMessageBox* box) {
  QList<QAbstractButton*> buttons = box->buttons();
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  QStringList texts;
  for (const QAbstractButton* button : buttons) texts << button->text().remove(QLatin1Char('&'));
  return texts;
}

// Runs `show`, which opens a modal box; records the box's button texts and presses the button of `role`.
QStringList ButtonsOfTheBox(const std::function<void()>& show, QMessageBox::ButtonRole role) {
  QStringList texts;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    texts = ButtonTexts(box);
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == role) button->click();
    }
  });
  show();
  return texts;
}

}  // namespace

class RussianTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxesHaveRussianButtons();
  void theCellEditorsMenuIsRussian();
};

void RussianTest::messageBoxesHaveRussianButtons() {
  rpo::QtDialogs dialogs;
  rpo::Answer answer = rpo::Answer::Yes;
  QCOMPARE(ButtonsOfTheBox(
               [&] {
                 answer = dialogs.Ask(nullptr, u"Файл изменен. Сохранить изменения?", u"Внемание!",
                                      rpo::Buttons::YesNoCancel);
               },
               QMessageBox::RejectRole),
           (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
  QCOMPARE(answer, rpo::Answer::Cancel);
  QCOMPARE(ButtonsOfTheBox([&] { answer = dialogs.Ask(nullptr, u"?", u"Внемание!", rpo::Buttons::YesNo); },
                           QMessageBox::NoRole),
           (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
  QCOMPARE(answer, rpo::Answer::No);
  QCOMPARE(ButtonsOfTheBox([&] { dialogs.Message(nullptr, u"Файл a не найден"); }, QMessageBox::AcceptRole),
           QStringList{QStringLiteral("OK")});
  QCOMPARE(ButtonsOfTheBox([&] { dialogs.Error(nullptr, u"Немогу создать папку !/tmp/x"); }, QMessageBox::AcceptRole),
           QStringList{QStringLiteral("OK")});
}

void RussianTest::theCellEditorsMenuIsRussian() {
  OpenForm f({QStringLiteral("a|b|c"), QStringLiteral("1|RA1|x")});
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QLineEdit* editor = f.OpenEditor(1, 1);
  QVERIFY(editor != nullptr);
  editor->selectAll();
  // Opens the editor's menu as a right-click does.
  auto openMenu = [editor] {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(editor, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  // An item's text as it is shown, without its shortcut and mnemonic mark.
  auto shown = [](const QAction* action) {
    return action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
  };
  auto paste = [&shown](const QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    return *std::find_if(actions.begin(), actions.end(),
                         [&shown](const QAction* a) { return shown(a) == QStringLiteral("Вставить"); });
  };

  QMenu* menu = openMenu();
  QVERIFY(menu != nullptr);
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << shown(action);
  }
  QCOMPARE(texts, (QStringList{QStringLiteral("Отменить действие"), QStringLiteral("Повторить действие"),
                               QStringLiteral("Вырезать"), QStringLiteral("Копировать"), QStringLiteral("Вставить"),
                               QStringLiteral("Удалить"), QStringLiteral("Выделить всё")}));

  // Its Paste filters as the keyboard's does.
  QGuiApplication::clipboard()->setText(QStringLiteral("|"));
  paste(menu)->trigger();
  menu->close();
  QCOMPARE(editor->text(), QStringLiteral("RA1"));
  QCOMPARE(editor->selectedText(), QStringLiteral("RA1"));
  QGuiApplication::clipboard()->setText(QStringLiteral("E|2"));
  menu = openMenu();
  QVERIFY(menu != nullptr);
  paste(menu)->trigger();
  menu->close();
  QCOMPARE(editor->text(), QStringLiteral("E2"));
}

int main(int argc, char** argv) {
  rpo::test::ScriptedDialogs dialogs;
  rpo::Application app(argc, argv, dialogs);
  RussianTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "russian_test.moc"
