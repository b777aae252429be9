#pragma once

// Readers of the three reports, written apart from the program, for tests that compare what a report
// says with a model: a CSV reader (RFC 4180), a small JSON reader, and a reader of the report for people.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace rpo::test {

// One finding as a report gives it.
struct ReportedFinding {
  std::string file;
  uint64_t line = 0;
  std::string identifier;
  std::string kind;
  std::string detail;
};

// --- CSV ------------------------------------------------------------------------------------------
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool fieldStarted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      fieldStarted = false;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      fieldStarted = false;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (fieldStarted || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<ReportedFinding> CsvFindings(const std::string& text) {
  const auto rows = ReadCsv(text);
  if (rows.empty() || rows[0] != std::vector<std::string>{"file", "line", "identifier", "kind", "detail"}) {
    throw std::runtime_error("no CSV header");
  }
  std::vector<ReportedFinding> findings;
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() != 5) throw std::runtime_error("a CSV row of " + std::to_string(rows[r].size()) + " fields");
    findings.push_back({rows[r][0], std::stoull(rows[r][1]), rows[r][2], rows[r][3], rows[r][4]});
  }
  return findings;
}

// --- JSON -----------------------------------------------------------------------------------------
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::vector<std::pair<std::string, Json>> object;

  const Json& operator[](const std::string& key) const {
    for (const auto& [k, v] : object) {
      if (k == key) return v;
    }
    throw std::runtime_error("no key " + key);
  }
  bool Has(const std::string& key) const {
    for (const auto& [k, v] : object) {
      if (k == key) return true;
    }
    return false;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}
  Json Read() {
    Json value = Value();
    Blanks();
    if (i_ != s_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(i_));
  }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  void Expect(char c) {
    Blanks();
    if (i_ >= s_.size() || s_[i_] != c) Fail(std::string("expected ") + c);
    ++i_;
  }
  bool Next(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  uint32_t Hex4() {
    if (i_ + 4 > s_.size()) Fail("short \\u");
    const uint32_t v = static_cast<uint32_t>(std::stoul(s_.substr(i_, 4), nullptr, 16));
    i_ += 4;
    return v;
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      if (i_ >= s_.size()) Fail("open string");
      const char c = s_[i_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          utf8::AppendCodePoint(cp, out);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }
  Json Value() {
    Blanks();
    if (i_ >= s_.size()) Fail("no value");
    Json v;
    const char c = s_[i_];
    if (c == '{') {
      v.type = Json::Type::Object;
      ++i_;
      if (Next('}')) return v;
      do {
        std::string key = String();
        Expect(':');
        v.object.emplace_back(std::move(key), Value());
      } while (Next(','));
      Expect('}');
    } else if (c == '[') {
      v.type = Json::Type::Array;
      ++i_;
      if (Next(']')) return v;
      do {
        v.array.push_back(Value());
      } while (Next(','));
      Expect(']');
    } else if (c == '"') {
      v.type = Json::Type::String;
      v.string = String();
    } else if (s_.compare(i_, 4, "true") == 0) {
      v.type = Json::Type::Bool;
      v.boolean = true;
      i_ += 4;
    } else if (s_.compare(i_, 5, "false") == 0) {
      v.type = Json::Type::Bool;
      i_ += 5;
    } else if (s_.compare(i_, 4, "null") == 0) {
      i_ += 4;
    } else {
      size_t used = 0;
      v.type = Json::Type::Number;
      v.number = std::stod(s_.substr(i_, 32), &used);
      i_ += used;
    }
    return v;
  }

  const std::string& s_;
  size_t i_ = 0;
};

inline std::vector<ReportedFinding> JsonFindings(const Json& report) {
  std::vector<ReportedFinding> findings;
  for (const Json& f : report["findings"].array) {
    findings.push_back({f["file"].string, static_cast<uint64_t>(f["line"].number), f["identifier"].string,
                        f["kind"].string, f["detail"].string});
  }
  return findings;
}

// --- The report for people ------------------------------------------------------------------------
// Its findings, the kinds told by their Russian labels.
inline std::vector<ReportedFinding> TextFindings(const std::string& text) {
  const std::map<std::string, std::string> kinds = {
      {"нет ШПИ", "empty"},
      {"неверный ШПИ", "format"},
      {"неверная контрольная цифра", "check-digit"},
      {"кириллица вместо латиницы", "cyrillic"},
      {"предупреждение", "service"},
      {"повтор ШПИ", "duplicate"},
      {"лишние поля", "extra-fields"},
      {"знаки вне кодовой страницы", "not-ansi"},
  };
  std::vector<ReportedFinding> findings;
  std::string file;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::string prefix = "  строка ";
    if (line.compare(0, prefix.size(), prefix) == 0) {
      const size_t colon = line.find(": ", prefix.size());
      const size_t dash = line.find(" — ", colon);
      const size_t labelEnd = line.find(": ", dash);
      if (colon == std::string::npos || dash == std::string::npos || labelEnd == std::string::npos) {
        throw std::runtime_error("a finding line without its parts: " + line);
      }
      ReportedFinding f;
      f.file = file;
      f.line = std::stoull(line.substr(prefix.size(), colon - prefix.size()));
      f.identifier = line.substr(colon + 2, dash - colon - 2);
      if (f.identifier == "(пусто)") f.identifier.clear();
      const std::string label = line.substr(dash + 5, labelEnd - dash - 5);  // " — " is 5 bytes
      const auto kind = kinds.find(label);
      if (kind == kinds.end()) throw std::runtime_error("an unknown label: " + label);
      f.kind = kind->second;
      f.detail = line.substr(labelEnd + 2);
      findings.push_back(f);
    } else if (!line.empty() && line[0] != ' ' && line.rfind("Итого: ", 0) != 0) {
      // A file's heading: "<name>: N записей", or "<name>: файл не прочитан".
      file = line.substr(0, line.rfind(": "));
    }
  }
  return findings;
}

}  // namespace rpo::test
