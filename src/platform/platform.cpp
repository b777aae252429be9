#include "platform/platform.h"

#include <string_view>

namespace rpo {

std::optional<std::array<char16_t, 256>> Platform::AnsiByteTable() {
  std::string bytes(256, '\0');
  for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>(b);
  Text whole;
  DecodeAnsi(bytes, whole);
  if (whole.size() != bytes.size()) return std::nullopt;
  std::array<char16_t, 256> table{};
  for (size_t b = 0; b < bytes.size(); ++b) {
    Text one;
    DecodeAnsi(std::string_view(bytes).substr(b, 1), one);
    if (one.size() != 1 || one[0] != whole[b]) return std::nullopt;
    table[b] = one[0];
  }
  return table;
}

}  // namespace rpo
