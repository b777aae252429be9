/*
 * Answers dialog calls without showing anything. Ask records each question as caption|text and
 * replies from the answers queue, falling back to Cancel or No. Wait polls every 2 ms until its
 * condition holds.
 */
#include "scripted_dialogs.h"

#include <QThread>

#include "app/qt_text.h"

namespace rpo::test {

QString ScriptedDialogs::ToQ(const Text& text) { return ToQString(text); }

Answer ScriptedDialogs::Ask(QWidget*, const Text& text, const Text& caption, Buttons buttons) {
  questions << ToQ(caption) + QLatin1Char('|') + ToQ(text);
  if (answers.empty()) return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

bool ScriptedDialogs::Wait(QWidget*, const Text&, const std::function<bool()>& finished) {
  while (!finished()) QThread::msleep(2);
  return true;
}

}  // namespace rpo::test
