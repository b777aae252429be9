#include "platform/text.h"

#include "platform/system_path.h"
#include "platform/utf8.h"

namespace rpo {

std::string ToUtf8(TextView text) {
  return utf8::Encode(text, [](char16_t, std::string& out) { utf8::AppendCodePoint(0xFFFD, out); });
}

Text FromUtf8(std::string_view text) {
  Text out;
  out.reserve(text.size());
  utf8::Decode(text, out, [](unsigned char, Text& decoded) {
    decoded += u'\uFFFD';
    return true;
  });
  return out;
}

Text FromSystemPath(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  utf8::Decode(bytes, out, [](unsigned char byte, Text& decoded) {
    decoded += static_cast<char16_t>(0xDC00 + byte);
    return true;
  });
  return out;
}

std::string ToSystemPath(TextView path) {
  return utf8::Encode(path, [](char16_t unit, std::string& out) {
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
      out += static_cast<char>(unit - 0xDC00);
    } else {
      utf8::AppendCodePoint(0xFFFD, out);
    }
  });
}

Text Decimal(long long value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

Text Trim(TextView text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  return Text(text.substr(begin, end - begin));
}

Text FolderPart(TextView path, TextView separators) {
  const size_t at = path.find_last_of(separators);
  return at == TextView::npos ? Text() : Text(path.substr(0, at + 1));
}

Text FileNamePart(TextView path, TextView separators) {
  const size_t at = path.find_last_of(separators);
  return Text(at == TextView::npos ? path : path.substr(at + 1));
}

}  // namespace rpo
