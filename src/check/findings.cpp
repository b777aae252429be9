#include "check/findings.h"

#include "check/check_texts.h"

namespace rpo {

const char16_t* KindCode(FindingKind kind) {
  switch (kind) {
    case FindingKind::Empty:
      return kEmptyKind;
    case FindingKind::Format:
      return kFormatKind;
    case FindingKind::CheckDigit:
      return kCheckDigitKind;
    case FindingKind::Cyrillic:
      return kCyrillicKind;
    case FindingKind::ServiceLetters:
      return kServiceKind;
    case FindingKind::Duplicate:
      return kDuplicateKind;
    case FindingKind::ExtraFields:
      return kExtraFieldsKind;
    case FindingKind::NotAnsi:
      return kNotAnsiKind;
  }
  return u"";
}

const char16_t* KindLabel(FindingKind kind) {
  switch (kind) {
    case FindingKind::Empty:
      return kEmptyLabel;
    case FindingKind::Format:
      return kFormatLabel;
    case FindingKind::CheckDigit:
      return kCheckDigitLabel;
    case FindingKind::Cyrillic:
      return kCyrillicLabel;
    case FindingKind::ServiceLetters:
      return kServiceLabel;
    case FindingKind::Duplicate:
      return kDuplicateLabel;
    case FindingKind::ExtraFields:
      return kExtraFieldsLabel;
    case FindingKind::NotAnsi:
      return kNotAnsiLabel;
  }
  return u"";
}

}  // namespace rpo
