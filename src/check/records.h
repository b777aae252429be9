#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"
#include "table/record_file.h"

namespace rpo {

class Platform;

// The lines of one record file as the check reads them, through the window's own reader, so that the
// check sees exactly the records the window shows. The one place that knows the reader's interface.
// Line 0 is the header; line i is line i + 1 of the file.
class RecordSource {
 public:
  // Reads the file as the window reads its working copy. Throws the reader's Exception when the file
  // cannot be opened, read or held.
  static RecordSource Read(Platform& platform, const Text& path);
  // A text that is already decoded.
  static RecordSource FromText(const Text& text);

  size_t LineCount() const { return file_.LineCount(); }
  uint32_t FieldCount(size_t line) const { return file_.lines()[line].fieldCount; }
  // The text of a field of a line; good until the next call.
  TextView Field(size_t line, uint32_t field) const {
    field_.clear();
    AppendText(*file_.data(), FieldBytes(*file_.data(), file_.lines()[line], field), field_);
    return field_;
  }
  // The text of the first `fields` fields of a line (at least one) with the separators between them;
  // good until the next call.
  TextView FieldsText(size_t line, uint32_t fields) const {
    fields_.clear();
    AppendText(*file_.data(), LeadingFields(*file_.data(), file_.lines()[line], fields), fields_);
    return fields_;
  }

 private:
  explicit RecordSource(RecordFile file) : file_(std::move(file)) {}

  RecordFile file_;
  mutable Text field_;   // the last Field's text
  mutable Text fields_;  // the last FieldsText's text
};

}  // namespace rpo
