#include "cli/console.h"

#include "platform/console.h"

namespace rpo {

void SystemConsole::Out(std::string_view utf8) { WriteStandard(StandardStream::Output, utf8); }
void SystemConsole::Err(std::string_view utf8) { WriteStandard(StandardStream::Error, utf8); }
bool SystemConsole::ErrIsTerminal() { return IsTerminal(StandardStream::Error); }

}  // namespace rpo
