#include "cli/reports.h"

#include <string>

#include "check/check_run.h"
#include "check/findings.h"
#include "cli/cli_texts.h"
#include "cli/console.h"
#include "platform/system_path.h"

namespace rpo {

namespace {

std::string Number(uint64_t n) { return std::to_string(n); }

std::string NameBytes(TextView name, bool namesAreBytes) { return namesAreBytes ? ToSystemPath(name) : ToUtf8(name); }

// Text for a terminal: control characters (C0, DEL, C1) are written as \xNN.
Text Printable(TextView text) {
  Text out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      constexpr char16_t kHex[] = u"0123456789ABCDEF";
      out += u"\\x";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string CsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(TextView text) {
  const std::string utf8 = ToUtf8(text);
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A JSON object written member after member, on one line.
class JsonObject {
 public:
  JsonObject& Add(std::string_view name, std::string_view value) {
    text_ += text_.size() == 1 ? "" : ", ";
    text_.append(1, '"').append(name).append(1, '"').append(": ").append(value);
    return *this;
  }
  std::string Text() const { return text_ + '}'; }

 private:
  std::string text_ = "{";
};

void WriteCountsLine(const FileCounts& c, OutputSink& out) {
  const auto n = [](uint64_t v) { return Decimal(static_cast<long long>(v)); };
  Text line = u"  ";
  line.append(kInternationalCount).append(n(c.international));
  Text letters;
  for (int i = 0; i < 26; ++i) {
    if (c.byFirstLetter[i] == 0) continue;
    if (!letters.empty()) letters.append(u", ");
    letters.append(1, static_cast<char16_t>(u'A' + i)).append(u" ").append(n(c.byFirstLetter[i]));
  }
  if (!letters.empty()) line.append(u" (").append(letters).append(u")");
  line.append(u"; ").append(kDomesticCount).append(n(c.domestic));
  line.append(u"; ").append(kEmptyCount).append(n(c.empty));
  line.append(u"; ").append(kOtherCount).append(n(c.other)).append(u".\n  ");
  line.append(kExtraFieldsCount).append(n(c.extraFields)).append(u"; ").append(kNotAnsiCount).append(n(c.notAnsi));
  line.append(u".\n");
  out.Write(ToUtf8(line));
}

}  // namespace

void WriteTextReport(const CheckRun& run, bool namesAreBytes, OutputSink& out) {
  const auto& findings = run.findings();
  size_t next = 0;
  uint64_t records = 0;
  uint64_t warnings = 0;
  uint64_t unread = 0;
  for (uint32_t file = 0; file < run.files().size(); ++file) {
    const FileReport& report = run.files()[file];
    out.Write(NameBytes(Printable(report.name), namesAreBytes));
    if (!report.read) {
      ++unread;
      out.Write(ToUtf8(Text(u": ") + kNotReadLine + u"\n\n"));
      continue;
    }
    records += report.counts.records;
    out.Write(ToUtf8(u": " + RecordsHeading(report.counts.records) + u"\n"));
    const size_t first = next;
    for (; next < findings.size() && findings[next].file == file; ++next) {
      const Finding& f = findings[next];
      if (IsWarning(f.kind)) ++warnings;
      const Text identifier = run.Identifier(f);
      const Text shown = identifier.empty() ? Text(kNoIdentifierShown) : Printable(identifier);
      out.Write(ToUtf8(Text(u"  ") + kLinePrefix + Decimal(f.line) + u": " + shown + u" — " + KindLabel(f.kind) +
                       u": " + Printable(run.Detail(f)) + u"\n"));
    }
    if (next == first) out.Write(ToUtf8(Text(u"  ") + kNoFindingsLine + u"\n"));
    WriteCountsLine(report.counts, out);
    out.Write("\n");
  }
  out.Write(ToUtf8(TotalLine(run.files().size() - unread, records, findings.size(), warnings, unread) + u"\n"));
}

void WriteCsvReport(const CheckRun& run, bool namesAreBytes, OutputSink& out) {
  out.Write("file,line,identifier,kind,detail\n");
  for (const Finding& f : run.findings()) {
    out.Write(CsvField(NameBytes(run.files()[f.file].name, namesAreBytes)) + "," + Number(f.line) + "," +
              CsvField(ToUtf8(run.Identifier(f))) + "," + ToUtf8(KindCode(f.kind)) + "," +
              CsvField(ToUtf8(run.Detail(f))) + "\n");
  }
}

void WriteJsonReport(const CheckRun& run, OutputSink& out) {
  out.Write(R"({
  "files": [)");
  bool firstFile = true;
  for (const FileReport& report : run.files()) {
    out.Write(firstFile ? "\n    " : ",\n    ");
    firstFile = false;
    JsonObject file;
    file.Add("file", JsonString(report.name)).Add("read", report.read ? "true" : "false");
    if (!report.read) {
      out.Write(file.Add("error", JsonString(report.message)).Text());
      continue;
    }
    const FileCounts& c = report.counts;
    JsonObject letters;
    for (int i = 0; i < 26; ++i) {
      if (c.byFirstLetter[i] != 0) letters.Add(std::string(1, static_cast<char>('A' + i)), Number(c.byFirstLetter[i]));
    }
    JsonObject counts;
    counts.Add("international", Number(c.international))
        .Add("byFirstLetter", letters.Text())
        .Add("domestic", Number(c.domestic))
        .Add("empty", Number(c.empty))
        .Add("other", Number(c.other))
        .Add("extraFields", Number(c.extraFields))
        .Add("notAnsi", Number(c.notAnsi));
    file.Add("records", Number(c.records)).Add("counts", counts.Text());
    if (!report.message.empty()) file.Add("note", JsonString(report.message));
    out.Write(file.Text());
  }
  out.Write(firstFile ? R"(],
  "findings": [)"
                      : R"(
  ],
  "findings": [)");
  bool firstFinding = true;
  for (const Finding& f : run.findings()) {
    out.Write(firstFinding ? "\n    " : ",\n    ");
    firstFinding = false;
    JsonObject finding;
    finding.Add("file", JsonString(run.files()[f.file].name))
        .Add("line", Number(f.line))
        .Add("identifier", JsonString(run.Identifier(f)))
        .Add("kind", JsonString(KindCode(f.kind)))
        .Add("warning", IsWarning(f.kind) ? "true" : "false")
        .Add("detail", JsonString(run.Detail(f)));
    out.Write(finding.Text());
  }
  out.Write(firstFinding ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace rpo
