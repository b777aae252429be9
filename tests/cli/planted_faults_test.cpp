// Two generated files, one plain in the code page and one zipped in UTF-8, with faults of every kind
// planted at random lines: the program, run in each of its three formats, must report every planted
// fault and nothing else. What to expect comes from a model of the rules written here, apart from the
// program: its own check digits, its own look-alike letters, and the list of what was planted where.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "capture_console.h"
#include "check/check_test_support.h"
#include "cli/rpocheck.h"
#include "report_parsers.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;
using test::ReportedFinding;

// --- The model --------------------------------------------------------------------------------------

int ModelInternationalDigit(const std::string& serial) {
  const int weights[] = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += (serial[static_cast<size_t>(i)] - '0') * weights[i];
  const int c = 11 - sum % 11;
  return c == 10 ? 0 : (c == 11 ? 5 : c);
}

int ModelDomesticDigit(const std::string& first13) {
  int odd = 0;
  int even = 0;
  for (size_t i = 0; i < 13; ++i) (i % 2 == 0 ? odd : even) += first13[i] - '0';
  return (10 - (3 * odd + even) % 10) % 10;
}

// The Cyrillic twins of Latin capitals, in UTF-8.
const std::map<char, std::string> kTwins = {{'A', "А"}, {'B', "В"}, {'C', "С"}, {'E', "Е"}, {'H', "Н"}, {'K', "К"},
                                            {'M', "М"}, {'O', "О"}, {'P', "Р"}, {'T', "Т"}, {'X', "Х"}};

// What a planted line must be reported for.
struct Expected {
  std::string kind;
  std::string identifier;
  std::string detailEnd;  // the end the detail must have ("" for any)
};

struct Counts {
  uint64_t records = 0;
  uint64_t international = 0;
  std::map<char, uint64_t> byLetter;
  uint64_t domestic = 0;
  uint64_t empty = 0;
  uint64_t other = 0;
  uint64_t extraFields = 0;
  uint64_t notAnsi = 0;
};

// One generated file: its lines (UTF-8) and what each line must be reported for.
struct Generated {
  std::vector<std::string> lines = {"№|Дата|ШПИ|Вид|Получатель"};  // five fields
  std::map<uint64_t, std::vector<Expected>> expected;              // by line number (the header is 1)
  Counts counts;
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  std::string International(const std::string& service, const std::string& country = "RU") {
    const std::string serial = Serial();
    return service + serial + std::to_string(ModelInternationalDigit(serial)) + country;
  }
  std::string Domestic() {
    std::string first13(1, '1');
    first13 += Padded(next_++, 12);
    return first13 + std::to_string(ModelDomesticDigit(first13));
  }
  std::string Serial() { return Padded((next_++ * 7919) % 100000000, 8); }
  uint32_t Random(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  std::mt19937& rng() { return rng_; }

 private:
  static std::string Padded(uint64_t n, size_t width) {
    std::string s = std::to_string(n);
    return std::string(width - std::min(width, s.size()), '0') + s;
  }

  std::mt19937 rng_;
  uint64_t next_ = 1;
};

std::string Record(uint64_t number, const std::string& identifier, const std::string& name = "Иванов И.И.") {
  return std::to_string(number) + "|01.02.2026|" + identifier + "|Посылка|" + name;
}

// The faults, each planted `kPerKind` times in a file.
enum class Plant {
  Empty,
  NoThirdField,
  WrongLength,
  LowerCase,
  LetterAmongDigits,
  InternationalCheckDigit,
  DomesticCheckDigit,
  Cyrillic,
  UnknownService,
  DuplicateWithin,
  DuplicateAcross,  // the second file only: a copy of an identifier of the first
  ExtraFields,
  NotAnsi,   // the UTF-8 file only
  Combined,  // a wrong check digit, extra fields and (UTF-8 file) a character outside the code page at once
};
constexpr int kPerKind = 6;
constexpr uint64_t kRecords = 1200;

const std::vector<std::string> kGoodServices = {"RA", "RR", "EE", "CP", "LA", "UA", "VV", "ZZ", "EA", "CA", "HA", "QM"};

class PlantedFaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ProvideArchiver(program);
    fs::create_directories(temp);
  }

  // Fills a file with records, some of them with planted faults; `earlier` is the first file, whose
  // clean identifiers the second copies.
  void Generate(Generated& file, uint32_t fileIndex, bool utf8, Generated* earlier) {
    // The lines to plant on, each once.
    std::vector<uint64_t> lines;
    for (uint64_t n = 2; n <= kRecords + 1; ++n) lines.push_back(n);
    std::shuffle(lines.begin(), lines.end(), gen.rng());
    std::map<uint64_t, Plant> plants;
    size_t next = 0;
    for (int kind = 0; kind <= static_cast<int>(Plant::Combined); ++kind) {
      const auto plant = static_cast<Plant>(kind);
      if (plant == Plant::DuplicateAcross && earlier == nullptr) continue;
      if (plant == Plant::NotAnsi && !utf8) continue;
      for (int i = 0; i < kPerKind; ++i) plants[lines[next++]] = plant;
    }
    // The clean lines a duplicate may copy: never planted on, and each copied once.
    std::vector<uint64_t> sources(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());

    std::vector<std::string> identifiers(kRecords + 2);
    // First every clean record, so that the duplicates can copy from anywhere in the file.
    for (uint64_t n = 2; n <= kRecords + 1; ++n) {
      if (plants.count(n) != 0) continue;
      identifiers[n] = gen.Random(2) == 0 ? gen.International(kGoodServices[gen.Random(12)]) : gen.Domestic();
    }
    for (uint64_t n = 2; n <= kRecords + 1; ++n) {
      file.lines.push_back(Line(file, fileIndex, n, plants.count(n) != 0 ? plants[n] : std::optional<Plant>(),
                                identifiers, sources, utf8, earlier));
    }
    file.counts.records = kRecords;
  }

  std::string Line(Generated& file, uint32_t fileIndex, uint64_t n, std::optional<Plant> plant,
                   std::vector<std::string>& identifiers, std::vector<uint64_t>& sources, bool utf8,
                   Generated* earlier) {
    Counts& c = file.counts;
    const auto international = [&](const std::string& id) {
      ++c.international;
      ++c.byLetter[id[0]];
    };
    if (!plant) {
      // A clean line (one that a later duplicate copies has its expectation already).
      const std::string& id = identifiers[n];
      if (id.size() == 13) {
        international(id);
      } else {
        ++c.domestic;
      }
      return Record(n - 1, id);
    }
    auto& expected = file.expected[n];
    switch (*plant) {
      case Plant::Empty:
        ++c.empty;
        expected.push_back({"empty", "", ""});
        return Record(n - 1, "");
      case Plant::NoThirdField:
        ++c.empty;
        expected.push_back({"empty", "", ""});
        return std::to_string(n - 1) + "|01.02.2026";
      case Plant::WrongLength: {
        const std::string id = gen.International("RA").substr(0, 12);
        ++c.other;
        expected.push_back({"format", id, ""});
        return Record(n - 1, id);
      }
      case Plant::LowerCase: {
        std::string id = gen.International("RA");
        for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        ++c.other;
        expected.push_back({"format", id, ""});
        return Record(n - 1, id);
      }
      case Plant::LetterAmongDigits: {
        std::string id = gen.International("EE");
        id[2 + gen.Random(9)] = 'X';
        ++c.other;
        expected.push_back({"format", id, ""});
        return Record(n - 1, id);
      }
      case Plant::InternationalCheckDigit:
      case Plant::Combined: {
        std::string id = gen.International("CP");
        const char right = id[10];
        id[10] = static_cast<char>('0' + (right - '0' + 1 + static_cast<int>(gen.Random(9))) % 10);
        international(id);
        expected.push_back({"check-digit", id, std::string("должна быть ") + right});
        if (*plant == Plant::InternationalCheckDigit) return Record(n - 1, id);
        ++c.extraFields;
        expected.push_back({"extra-fields", id, ""});
        if (!utf8) return Record(n - 1, id) + "|лишнее|ещё";
        ++c.notAnsi;
        expected.push_back({"not-ansi", id, ""});
        return Record(n - 1, id, "Ōsaka") + "|лишнее";
      }
      case Plant::DomesticCheckDigit: {
        std::string id = gen.Domestic();
        const char right = id[13];
        id[13] = static_cast<char>('0' + (right - '0' + 1 + static_cast<int>(gen.Random(9))) % 10);
        ++c.domestic;
        expected.push_back({"check-digit", id, std::string("должна быть ") + right});
        return Record(n - 1, id);
      }
      case Plant::Cyrillic: {
        // All four letters have twins; at least one of them is replaced.
        const std::string latin = gen.International("CA", "EE");
        const unsigned mask = 1 + gen.Random(15);
        std::string id;
        const size_t letterPlaces[] = {0, 1, 11, 12};
        for (size_t i = 0; i < latin.size(); ++i) {
          const auto place = std::find(std::begin(letterPlaces), std::end(letterPlaces), i);
          const bool twin = place != std::end(letterPlaces) && (mask & (1u << (place - std::begin(letterPlaces)))) != 0;
          id += twin ? kTwins.at(latin[i]) : std::string(1, latin[i]);
        }
        international(latin);
        expected.push_back({"cyrillic", id, ""});
        return Record(n - 1, id);
      }
      case Plant::UnknownService: {
        const std::string unknown[] = {"QZ", "JA", "WX", "AB", "FF", "OK"};
        const std::string id = gen.International(unknown[gen.Random(6)]);
        international(id);
        expected.push_back({"service", id, "вне известных диапазонов"});
        return Record(n - 1, id);
      }
      case Plant::DuplicateWithin: {
        const uint64_t from = sources.back();
        sources.pop_back();
        const std::string id = identifiers[from];
        if (id.size() == 13) {
          international(id);
        } else {
          ++c.domestic;
        }
        expected.push_back({"duplicate", id, ""});
        file.expected[from].push_back({"duplicate", id, ""});
        places[id] = {{fileIndex, from}, {fileIndex, n}};
        return Record(n - 1, id);
      }
      case Plant::DuplicateAcross: {
        // A clean line of the first file.
        uint64_t from = 0;
        std::string id;
        while (id.empty()) {
          from = 2 + gen.Random(kRecords);
          const std::string& line = earlier->lines[from - 1];
          const size_t a = line.find('|', line.find('|') + 1) + 1;
          id = line.substr(a, line.find('|', a) - a);
          if (earlier->expected.count(from) != 0 || places.count(id) != 0 || id.empty()) id.clear();
        }
        if (id.size() == 13) {
          international(id);
        } else {
          ++c.domestic;
        }
        expected.push_back({"duplicate", id, ""});
        earlier->expected[from].push_back({"duplicate", id, ""});
        places[id] = {{0, from}, {fileIndex, n}};
        return Record(n - 1, id);
      }
      case Plant::ExtraFields: {
        const std::string id = gen.Domestic();
        ++c.domestic;
        ++c.extraFields;
        expected.push_back({"extra-fields", id, "полей 7, в заголовке 5: лишние при сохранении пропадут"});
        return Record(n - 1, id) + "|лишнее|ещё";
      }
      case Plant::NotAnsi: {
        const std::string id = gen.Domestic();
        ++c.domestic;
        ++c.notAnsi;
        expected.push_back({"not-ansi", id, ""});
        return Record(n - 1, id, gen.Random(2) == 0 ? "Łódź Kraków" : "Гость \xF0\x9F\x98\x80");
      }
    }
    return {};
  }

  // Every expected finding as (file, line, kind, identifier), and the report's findings the same way.
  using Key = std::tuple<std::string, uint64_t, std::string, std::string>;

  std::multiset<Key> ExpectedKeys() const {
    std::multiset<Key> keys;
    for (size_t f = 0; f < 2; ++f) {
      for (const auto& [line, list] : generated[f].expected) {
        for (const Expected& e : list) keys.insert({names[f], line, e.kind, e.identifier});
      }
    }
    return keys;
  }

  static std::multiset<Key> ReportedKeys(const std::vector<ReportedFinding>& findings) {
    std::multiset<Key> keys;
    for (const ReportedFinding& f : findings) keys.insert({f.file, f.line, f.kind, f.identifier});
    return keys;
  }

  // What a report missed and what it has besides, readably.
  static std::string Difference(const std::multiset<Key>& expected, const std::multiset<Key>& reported) {
    std::vector<Key> missed;
    std::vector<Key> besides;
    std::set_difference(expected.begin(), expected.end(), reported.begin(), reported.end(), std::back_inserter(missed));
    std::set_difference(reported.begin(), reported.end(), expected.begin(), expected.end(),
                        std::back_inserter(besides));
    std::string text;
    const auto add = [&text](const char* what, const std::vector<Key>& keys) {
      for (const Key& k : keys) {
        text += std::string(what) + " " + std::get<0>(k) + ":" + std::to_string(std::get<1>(k)) + " " + std::get<2>(k) +
                " \"" + std::get<3>(k) + "\"\n";
      }
    };
    add("missed", missed);
    add("besides", besides);
    return text;
  }

  // The details that the model knows: the right check digit, the reason of extra fields, the other
  // place of a duplicate.
  void CheckDetails(const std::vector<ReportedFinding>& findings, const std::string& format) const {
    for (const ReportedFinding& f : findings) {
      const size_t file = f.file == names[0] ? 0 : 1;
      const auto line = generated[file].expected.find(f.line);
      if (line == generated[file].expected.end()) continue;  // reported as unexpected elsewhere
      for (const Expected& e : line->second) {
        if (e.kind != f.kind) continue;
        if (!e.detailEnd.empty()) {
          EXPECT_TRUE(f.detail.size() >= e.detailEnd.size() &&
                      f.detail.compare(f.detail.size() - e.detailEnd.size(), e.detailEnd.size(), e.detailEnd) == 0)
              << format << ": " << f.file << ":" << f.line << " " << f.detail << " (expected to end in " << e.detailEnd
              << ")";
        }
        if (e.kind == "duplicate") {
          const auto& where = places.at(f.identifier);
          for (const auto& [otherFile, otherLine] : where) {
            if (otherFile == file && otherLine == f.line) continue;
            const std::string place = otherFile == file ? "строка " + std::to_string(otherLine)
                                                        : names[otherFile] + ", строка " + std::to_string(otherLine);
            EXPECT_EQ(f.detail, "встречается 2 раза, ещё: " + place) << format << ": " << f.file << ":" << f.line;
          }
        }
      }
    }
  }

  void GenerateFiles() {
    Generate(generated[0], 0, false, nullptr);
    Generate(generated[1], 1, true, &generated[0]);
    // The first file in the code page, plain; the second in UTF-8 with its mark, zipped under its name.
    std::string ansi;
    for (const std::string& line : generated[0].lines) {
      std::string bytes;
      platform.EncodeAnsi(FromUtf8(line), bytes);
      ansi += bytes + "\r\n";
    }
    std::string utf8 = "\xEF\xBB\xBF";
    for (const std::string& line : generated[1].lines) utf8 += line + "\r\n";
    const fs::path first = dir.path() / test::U8Path("Входящие РПО") / "A 1.12F";
    const fs::path second = dir.path() / test::U8Path("Входящие РПО") / test::U8Path("Архив.13F");
    test::WriteFile(first, ansi);
    test::WriteFile(second, test::StoredZip({{"Архив.13F", utf8}}));
    names[0] = ToUtf8(test::PathText(first));
    names[1] = ToUtf8(test::PathText(second));
  }

  int Run(const std::string& format, std::string& out) {
    test::CaptureConsole console;
    const int status =
        RunRpocheck(platform, console, {u"--format=" + FromUtf8(format), FromUtf8(names[0]), FromUtf8(names[1])}, {});
    EXPECT_EQ(console.err, "") << format;
    out = console.out;
    return status;
  }

  test::TempDir dir{"rpocheck planted"};
  fs::path program = dir.path() / "program";
  fs::path temp = dir.path() / "temp";
  test::ProgramPlatform platform{program, temp};
  Generator gen{20261217};
  Generated generated[2];
  std::string names[2];
  // The places of each duplicated identifier: (file, line).
  std::map<std::string, std::vector<std::pair<size_t, uint64_t>>> places;
};

TEST_F(PlantedFaultsTest, EveryPlantedFaultIsFoundAndNothingElseInEveryFormat) {
  GenerateFiles();
  const std::multiset<Key> expected = ExpectedKeys();
  // Every kind is planted (the check of the test itself).
  std::set<std::string> kinds;
  for (const Key& k : expected) kinds.insert(std::get<2>(k));
  EXPECT_EQ(kinds, (std::set<std::string>{"empty", "format", "check-digit", "cyrillic", "service", "duplicate",
                                          "extra-fields", "not-ansi"}));

  std::string out;
  ASSERT_EQ(Run("csv", out), 1);
  const auto csv = test::CsvFindings(out);
  EXPECT_EQ(Difference(expected, ReportedKeys(csv)), "") << "csv";
  CheckDetails(csv, "csv");

  ASSERT_EQ(Run("text", out), 1);
  const auto text = test::TextFindings(out);
  EXPECT_EQ(Difference(expected, ReportedKeys(text)), "") << "text";
  CheckDetails(text, "text");

  ASSERT_EQ(Run("json", out), 1);
  const test::Json report = test::JsonReader(out).Read();
  const auto json = test::JsonFindings(report);
  EXPECT_EQ(Difference(expected, ReportedKeys(json)), "") << "json";
  CheckDetails(json, "json");

  // The counts of each file, against the model's.
  ASSERT_EQ(report["files"].array.size(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    const test::Json& file = report["files"].array[f];
    const Counts& c = generated[f].counts;
    SCOPED_TRACE(names[f]);
    EXPECT_EQ(file["file"].string, names[f]);
    EXPECT_TRUE(file["read"].boolean);
    EXPECT_EQ(file["records"].number, c.records);
    const test::Json& counts = file["counts"];
    EXPECT_EQ(counts["international"].number, c.international);
    std::map<char, uint64_t> byLetter;
    for (const auto& [letter, n] : counts["byFirstLetter"].object)
      byLetter[letter[0]] = static_cast<uint64_t>(n.number);
    EXPECT_EQ(byLetter, c.byLetter);
    EXPECT_EQ(counts["domestic"].number, c.domestic);
    EXPECT_EQ(counts["empty"].number, c.empty);
    EXPECT_EQ(counts["other"].number, c.other);
    EXPECT_EQ(counts["extraFields"].number, c.extraFields);
    EXPECT_EQ(counts["notAnsi"].number, c.notAnsi);
  }
  // Nothing of the archive's working folder is left.
  EXPECT_EQ(test::Contents(temp), std::vector<std::string>{});
}

}  // namespace
}  // namespace rpo
