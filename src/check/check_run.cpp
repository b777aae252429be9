#include "check/check_run.h"

#include <algorithm>
#include <tuple>

#include "check/ansi_coverage.h"
#include "check/check_texts.h"
#include "check/identifier.h"
#include "check/records.h"

namespace rpo {

namespace {

// The records between two calls of the checkpoint.
constexpr size_t kCheckpointLines = 1 << 16;
// How many other places a duplicate's detail lists, and how many characters a detail shows.
constexpr size_t kListedPlaces = 10;
constexpr size_t kShownCharacters = 5;

Text FormDetail(const FormFault& fault) {
  if (fault.position == 0) return WrongLengthDetail(fault.length, fault.domesticMeant);
  return CharacterOutOfPlaceDetail(fault.position, fault.character, fault.digitWanted);
}

Text CyrillicDetail(TextView identifier, uint16_t places) {
  Text detail;
  for (uint32_t i = 0; i < identifier.size(); ++i) {
    if ((places & (1u << i)) == 0) continue;
    if (!detail.empty()) detail += u"; ";
    detail += CyrillicLetterDetail(i + 1, identifier[i], LatinLookAlike(identifier[i]));
  }
  return detail;
}

}  // namespace

CheckRun::CheckRun(const AnsiCoverage& ansi, std::function<void()> checkpoint)
    : ansi_(ansi), checkpoint_(std::move(checkpoint)) {}

bool CheckRun::AnyUnread() const {
  return std::any_of(files_.begin(), files_.end(), [](const FileReport& f) { return !f.read; });
}

void CheckRun::AddUnreadFile(Text name, Text message) {
  FileReport report;
  report.name = std::move(name);
  report.message = std::move(message);
  files_.push_back(std::move(report));
}

void CheckRun::AddFile(Text name, const RecordSource& records, Text note) {
  const auto file = static_cast<uint32_t>(files_.size());
  FileReport report;
  report.name = std::move(name);
  report.read = true;
  report.message = std::move(note);
  const size_t lines = records.LineCount();
  if (lines > 0) {
    const uint32_t headerFields = records.FieldCount(0);
    // The header is written back by a save like any record.
    CheckCharacters(file, records, 0, headerFields, report.counts);
    for (size_t line = 1; line < lines; ++line) {
      if (line % kCheckpointLines == 0 && checkpoint_) checkpoint_();
      CheckLine(file, records, line, headerFields, report.counts);
    }
  }
  files_.push_back(std::move(report));
}

void CheckRun::CheckLine(uint32_t file, const RecordSource& records, size_t line, uint32_t headerFields,
                         FileCounts& counts) {
  const auto number = static_cast<uint32_t>(line + 1);
  const uint32_t fields = records.FieldCount(line);
  ++counts.records;
  identifier_.clear();
  if (fields > 2) identifier_.append(records.Field(line, 2));
  const auto report = [&](FindingKind kind, Text detail) {
    findings_.push_back({file, number, kind, identifier_, std::move(detail)});
  };

  const IdentifierVerdict v = CheckIdentifier(identifier_);
  switch (v.kind) {
    case IdentifierKind::Empty:
      ++counts.empty;
      report(FindingKind::Empty, fields > 2 ? kEmptyIdentifierDetail : kNoThirdFieldDetail);
      break;
    case IdentifierKind::Other:
      ++counts.other;
      report(FindingKind::Format, FormDetail(v.form));
      break;
    case IdentifierKind::International:
      ++counts.international;
      ++counts.byFirstLetter[v.service[0] - u'A'];
      if (v.CheckDigitWrong()) report(FindingKind::CheckDigit, CheckDigitDetail(v.writtenDigit, v.rightDigit));
      if (v.cyrillicPlaces != 0) report(FindingKind::Cyrillic, CyrillicDetail(identifier_, v.cyrillicPlaces));
      if (v.ServiceUnknown()) report(FindingKind::ServiceLetters, ServiceLettersDetail(v.service[0], v.service[1]));
      break;
    case IdentifierKind::Domestic:
      ++counts.domestic;
      if (v.CheckDigitWrong()) report(FindingKind::CheckDigit, CheckDigitDetail(v.writtenDigit, v.rightDigit));
      break;
  }
  duplicates_.Add(file, number, v, identifier_);

  if (fields > headerFields) {
    ++counts.extraFields;
    report(FindingKind::ExtraFields, ExtraFieldsDetail(fields, headerFields));
  }
  // The fields beyond the header's are dropped by a save, not replaced.
  CheckCharacters(file, records, line, std::min(fields, headerFields), counts);
}

void CheckRun::CheckCharacters(uint32_t file, const RecordSource& records, size_t line, uint32_t fields,
                               FileCounts& counts) {
  Text shown;
  size_t listed = 0;
  bool more = false;
  for (uint32_t field = 0; field < fields && !more; ++field) {
    const TextView text = records.Field(line, field);
    for (size_t at = ansi_.FindUnheld(text); at != TextView::npos;) {
      const size_t length = AnsiCoverage::CharacterLength(text, at);
      const TextView character = text.substr(at, length);
      Text one;
      if (length == 1) {
        one = ShownCharacter(character[0]);
      } else {
        one.append(u"«").append(character).append(u"»");
      }
      if (shown.find(one) == Text::npos) {
        if (listed < kShownCharacters) {
          if (!shown.empty()) shown += u", ";
          shown += one;
          ++listed;
        } else {
          more = true;
        }
      }
      at = more ? TextView::npos : ansi_.FindUnheld(text, at + length);
    }
  }
  if (listed == 0) return;
  if (more) shown += u", …";
  ++counts.notAnsi;
  Text identifier;
  if (line > 0 && records.FieldCount(line) > 2) identifier = Text(records.Field(line, 2));
  findings_.push_back(
      {file, static_cast<uint32_t>(line + 1), FindingKind::NotAnsi, std::move(identifier), NotAnsiDetail(shown)});
}

void CheckRun::AddDuplicates(const std::vector<DuplicateIndex::Place>& places) {
  for (const DuplicateIndex::Place& here : places) {
    Text others;
    size_t listed = 0;
    for (const DuplicateIndex::Place& there : places) {
      if (&there == &here) continue;
      if (listed == kListedPlaces) break;
      if (!others.empty()) others += u"; ";
      others +=
          there.file == here.file ? SameFilePlace(there.line) : OtherFilePlace(files_[there.file].name, there.line);
      ++listed;
    }
    findings_.push_back({here.file, here.line, FindingKind::Duplicate, Text(here.identifier),
                         DuplicateDetail(places.size(), others, places.size() - 1 - listed)});
  }
}

void CheckRun::Finish() {
  duplicates_.ForEachDuplicate([this](const std::vector<DuplicateIndex::Place>& places) { AddDuplicates(places); });
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.file, a.line, a.kind) < std::tie(b.file, b.line, b.kind);
  });
}

}  // namespace rpo
