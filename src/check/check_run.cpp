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

Text CyrillicDetail(TextView identifier, uint32_t places) {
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
  duplicates_.Reserve(lines);
  findings_.reserve(findings_.size() + lines + lines / 8);
  if (lines > 0) {
    const uint32_t headerFields = records.FieldCount(0);
    report.counts.headerFields = headerFields;
    // The header is written back by a save like any record.
    CheckCharacters(file, records, 0, headerFields, 0, report.counts);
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

  const IdentifierVerdict v = CheckIdentifier(identifier_);
  const uint64_t key = duplicates_.Add(file, number, v, identifier_);
  Finding f;
  f.file = file;
  f.line = number;
  f.key = key;
  const auto report = [this, &f](FindingKind kind) {
    f.kind = kind;
    findings_.push_back(f);
  };
  switch (v.kind) {
    case IdentifierKind::Empty:
      ++counts.empty;
      f.flags = fields > 2 ? 1 : 0;
      report(FindingKind::Empty);
      break;
    case IdentifierKind::Other:
      ++counts.other;
      // A position is at most 14 (there is none when the length is wrong).
      f.flags =
          static_cast<uint8_t>((v.form.digitWanted ? 1 : 0) | (v.form.domesticMeant ? 2 : 0) | (v.form.position << 2));
      f.a = v.form.length;
      f.b = v.form.character;
      report(FindingKind::Format);
      break;
    case IdentifierKind::International:
    case IdentifierKind::Domestic:
      if (v.kind == IdentifierKind::International) {
        ++counts.international;
        ++counts.byFirstLetter[v.service[0] - u'A'];
      } else {
        ++counts.domestic;
      }
      if (v.CheckDigitWrong()) {
        f.a = v.writtenDigit;
        f.b = v.rightDigit;
        report(FindingKind::CheckDigit);
      }
      if (v.cyrillicPlaces != 0) {
        f.a = v.cyrillicPlaces;
        report(FindingKind::Cyrillic);
      }
      if (v.ServiceUnknown()) report(FindingKind::ServiceLetters);
      break;
  }

  if (fields > headerFields) {
    ++counts.extraFields;
    f.a = fields;
    report(FindingKind::ExtraFields);
  }
  // The fields beyond the header's are dropped by a save, not replaced.
  CheckCharacters(file, records, line, std::min(fields, headerFields), key, counts);
}

void CheckRun::CheckCharacters(uint32_t file, const RecordSource& records, size_t line, uint32_t fields, uint64_t key,
                               FileCounts& counts) {
  if (fields == 0) return;
  // The separators between the fields are in every code page: the fields are scanned as one text.
  const TextView text = records.FieldsText(line, fields);
  size_t at = ansi_.FindUnheld(text);
  if (at == TextView::npos) return;
  Text shown;
  size_t listed = 0;
  for (; at != TextView::npos; at = ansi_.FindUnheld(text, at + AnsiCoverage::CharacterLength(text, at))) {
    const TextView character = text.substr(at, AnsiCoverage::CharacterLength(text, at));
    Text one;
    if (character.size() == 1) {
      one = ShownCharacter(character[0]);
    } else {
      one.append(u"«").append(character).append(u"»");
    }
    if (shown.find(one) != Text::npos) continue;
    if (listed == kShownCharacters) {
      shown += u", …";
      break;
    }
    if (!shown.empty()) shown += u", ";
    shown += one;
    ++listed;
  }
  ++counts.notAnsi;
  Finding f;
  f.file = file;
  f.line = static_cast<uint32_t>(line + 1);
  f.key = key;
  f.kind = FindingKind::NotAnsi;
  f.a = static_cast<uint32_t>(shown_.size());
  f.b = static_cast<uint16_t>(shown.size());  // at most five characters
  shown_ += shown;
  findings_.push_back(f);
}

void CheckRun::AddDuplicates(const std::vector<DuplicateIndex::Place>& places) {
  groupStarts_.push_back(static_cast<uint32_t>(duplicatePlaces_.size()));
  for (const DuplicateIndex::Place& place : places) {
    Finding f;
    f.file = place.file;
    f.line = place.line;
    f.key = place.key;
    f.kind = FindingKind::Duplicate;
    f.a = static_cast<uint32_t>(duplicatePlaces_.size());
    duplicatePlaces_.push_back(place);
    findings_.push_back(f);
  }
}

void CheckRun::Finish() {
  duplicates_.ForEachDuplicate([this](const std::vector<DuplicateIndex::Place>& places) { AddDuplicates(places); });
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.file, a.line, a.kind) < std::tie(b.file, b.line, b.kind);
  });
}

Text CheckRun::Identifier(const Finding& finding) const {
  return duplicates_.IdentifierAt(finding.key, finding.file, finding.line);
}

Text CheckRun::Detail(const Finding& f) const {
  switch (f.kind) {
    case FindingKind::Empty:
      return f.flags != 0 ? kEmptyIdentifierDetail : kNoThirdFieldDetail;
    case FindingKind::Format: {
      const uint32_t position = f.flags >> 2;
      if (position == 0) return WrongLengthDetail(f.a, (f.flags & 2) != 0);
      return CharacterOutOfPlaceDetail(position, static_cast<char16_t>(f.b), (f.flags & 1) != 0);
    }
    case FindingKind::CheckDigit:
      return CheckDigitDetail(static_cast<char16_t>(f.a), static_cast<char16_t>(f.b));
    case FindingKind::Cyrillic:
      return CyrillicDetail(Identifier(f), f.a);
    case FindingKind::ServiceLetters: {
      const Text latin = IdentifierOfKey(f.key);
      return ServiceLettersDetail(latin[0], latin[1]);
    }
    case FindingKind::Duplicate: {
      // The group this place belongs to.
      const auto group = std::upper_bound(groupStarts_.begin(), groupStarts_.end(), f.a) - 1;
      const uint32_t begin = *group;
      const uint32_t end =
          group + 1 != groupStarts_.end() ? *(group + 1) : static_cast<uint32_t>(duplicatePlaces_.size());
      const DuplicateIndex::Place& here = duplicatePlaces_[f.a];
      Text others;
      size_t listed = 0;
      for (uint32_t i = begin; i < end && listed < kListedPlaces; ++i) {
        if (i == f.a) continue;
        const DuplicateIndex::Place& there = duplicatePlaces_[i];
        if (!others.empty()) others += u"; ";
        others +=
            there.file == here.file ? SameFilePlace(there.line) : OtherFilePlace(files_[there.file].name, there.line);
        ++listed;
      }
      return DuplicateDetail(end - begin, others, end - begin - 1 - listed);
    }
    case FindingKind::ExtraFields:
      return ExtraFieldsDetail(f.a, files_[f.file].counts.headerFields);
    case FindingKind::NotAnsi:
      return NotAnsiDetail(shown_.substr(f.a, f.b));
  }
  return {};
}

}  // namespace rpo
