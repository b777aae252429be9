// The command line's bytes become the program's text without loss, and none is the toolkit's.
#include "app/entry.h"

#include <QTest>
#include <string>
#include <vector>

// Each slot hands a built argv straight to rpo::ProgramArguments and compares the result unit by
// unit or as text.
class EntryTest : public QObject {
  Q_OBJECT

 private slots:
  void argumentsKeepEveryByte_data();
  void argumentsKeepEveryByte();
  void argumentsAfterTheProgramsNameAreTakenAsTheyAre();
};

// Each row pairs an argument's bytes with the UTF-16 units expected. Well-formed UTF-8 decodes as
// usual, while each byte outside a well-formed sequence becomes one unit of 0xDC00 plus the byte,
// so 0xCF gives 0xDCCF.
void EntryTest::argumentsKeepEveryByte_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QList<ushort>>("units");
  QTest::newRow("ASCII") << QByteArray("/tmp/a b.12F")
                         << QList<ushort>{'/', 't', 'm', 'p', '/', 'a', ' ', 'b', '.', '1', '2', 'F'};
  QTest::newRow("Cyrillic in UTF-8") << QByteArray("\xD0\xAF\xD1\x91") << QList<ushort>{0x042F, 0x0451};
  QTest::newRow("a Windows-1251 name") << QByteArray("\xCF\xF0\xE8.12F")
                                       << QList<ushort>{0xDCCF, 0xDCF0, 0xDCE8, '.', '1', '2', 'F'};
  // Overlong forms, encoded surrogates and sequences past U+10FFFF are turned into units byte by
  // byte, though their bytes have the shape of a sequence.
  QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QList<ushort>{0xDCC0, 0xDCAF};
  QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QList<ushort>{0xDCED, 0xDCA0, 0xDC80};
  QTest::newRow("cut at the end") << QByteArray("a\xE2\x82") << QList<ushort>{'a', 0xDCE2, 0xDC82};
  // A stray byte costs only itself: decoding resumes at the next lead byte, which here starts a
  // good three-byte sequence.
  QTest::newRow("a lone continuation byte before a good one")
      << QByteArray("\x80\xE2\x82\xAC") << QList<ushort>{0xDC80, 0x20AC};
  QTest::newRow("outside Unicode") << QByteArray("\xF4\x90\x80\x80") << QList<ushort>{0xDCF4, 0xDC90, 0xDC80, 0xDC80};
  // Here 0xDCE6 is a true low surrogate that follows the high one 0xD83D, unlike the lone units of
  // the rows above.
  QTest::newRow("beyond the BMP") << QByteArray("\xF0\x9F\x93\xA6") << QList<ushort>{0xD83D, 0xDCE6};
}

void EntryTest::argumentsKeepEveryByte() {
  QFETCH(QByteArray, bytes);
  QFETCH(QList<ushort>, units);
  std::string program = "rpoview";
  std::string argument = bytes.toStdString();
  char* argv[] = {program.data(), argument.data(), nullptr};
  // argv[0] is the program's name and is not returned, so one argument in gives one element out.
  const std::vector<rpo::Text> args = rpo::ProgramArguments(2, argv);
  QCOMPARE(args.size(), size_t{1});
  QList<ushort> got;
  for (const char16_t c : args[0]) got << static_cast<ushort>(c);
  QCOMPARE(got, units);
}

// Options that a Qt application takes for itself stay in the list unchanged, and the spaces inside
// an argument are kept.
void EntryTest::argumentsAfterTheProgramsNameAreTakenAsTheyAre() {
  std::string program = "rpoview";
  std::string a = "-reverse";
  std::string b = "-platform";
  std::string c = " x ";
  char* argv[] = {program.data(), a.data(), b.data(), c.data(), nullptr};
  const std::vector<rpo::Text> args = rpo::ProgramArguments(4, argv);
  QCOMPARE(args.size(), size_t{3});
  QVERIFY(args[0] == u"-reverse");
  QVERIFY(args[1] == u"-platform");
  QVERIFY(args[2] == u" x ");
}

// No application object is made, so ProgramArguments works from argc and argv alone.
QTEST_APPLESS_MAIN(EntryTest)
#include "entry_test.moc"
