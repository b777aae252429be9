#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "check/duplicates.h"
#include "check/findings.h"
#include "platform/text.h"

namespace rpo {

class AnsiCoverage;
class RecordSource;

// One file named for the check, and what became of it.
struct FileReport {
  Text name;  // as named (or found in a folder named)
  bool read = false;
  Text message;  // why it was not read; for a file that was read, a note on how (empty: none)
  FileCounts counts;
};

// A run of the check over files one after another: each file's records are checked as it comes and
// let go, its counts and findings kept; the duplicates across all of them are found at the end.
class CheckRun {
 public:
  // `checkpoint` is called now and then during a long check (it may throw to stop the run).
  explicit CheckRun(const AnsiCoverage& ansi, std::function<void()> checkpoint = {});

  void AddFile(Text name, const RecordSource& records, Text note = {});
  void AddUnreadFile(Text name, Text message);
  // Finds the duplicates and puts the findings in the order of files, lines and kinds. Once, at the end.
  void Finish();

  const std::vector<FileReport>& files() const { return files_; }
  const std::vector<Finding>& findings() const { return findings_; }
  bool AnyUnread() const;
  bool AnyFinding() const { return !findings_.empty(); }

  // A finding's record's identifier as written (empty when it has none), and why it was reported.
  Text Identifier(const Finding& finding) const;
  Text Detail(const Finding& finding) const;

 private:
  void CheckLine(uint32_t file, const RecordSource& records, size_t line, uint32_t headerFields, FileCounts& counts);
  void CheckCharacters(uint32_t file, const RecordSource& records, size_t line, uint32_t fields, uint64_t key,
                       FileCounts& counts);
  void AddDuplicates(const std::vector<DuplicateIndex::Place>& places);

  const AnsiCoverage& ansi_;
  std::function<void()> checkpoint_;
  std::vector<FileReport> files_;
  std::vector<Finding> findings_;
  DuplicateIndex duplicates_;
  // The places of each group of duplicates, one group after another, and where each group begins.
  std::vector<DuplicateIndex::Place> duplicatePlaces_;
  std::vector<uint32_t> groupStarts_;
  Text shown_;       // the characters outside the code page that findings show, one finding's after another
  Text identifier_;  // the identifier of the line being checked
};

}  // namespace rpo
