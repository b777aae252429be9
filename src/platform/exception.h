#pragma once

#include <stdexcept>

#include "platform/text.h"

namespace rpo {

// The program's general error: what reaches the default error display. The message is UTF-16;
// what() gives it in UTF-8 for logs and test output.
class Exception : public std::runtime_error {
 public:
  explicit Exception(Text message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}
  const Text& Message() const { return message_; }

 private:
  Text message_;
};

}  // namespace rpo
