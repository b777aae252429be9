#pragma once

#include <string_view>

namespace rpo {

// The program's two icons, as SVG text built in from resources/icons.
extern const std::string_view kProgramIconSvg;     // the program's
extern const std::string_view kRecordFileIconSvg;  // the record file's

}  // namespace rpo
