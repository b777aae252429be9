#include "work/temp_folder.h"

#include "platform/exception.h"
#include "platform/platform.h"
#include "work/work_texts.h"

namespace rpo {

namespace {

// Only the first reference is expanded, and whatever stands before it is dropped. Without a closing
// "%" the reference is the two percent signs alone, which expand to themselves.
Text ExpandFirstReference(Platform& platform, const Text& value) {
  const size_t open = value.find(u'%');
  if (open == Text::npos) return value;
  const Text left = value.substr(open + 1);
  const size_t close = left.find(u'%');
  const Text name = close == Text::npos ? Text() : left.substr(0, close);
  const Text rest = close == Text::npos ? left : left.substr(close + 1);
  // An expansion of any length is used whole.
  return platform.ExpandReference(u"%" + name + u"%") + rest;
}

}  // namespace

Text GetTempFolder(Platform& platform) {
  Text folder = ExpandFirstReference(platform, platform.TempSetting());
  if (!platform.DirectoryExists(folder) && !platform.CreateDirectory(folder)) {
    throw Exception(TempFolderNotMadeMessage(folder));
  }
  return folder;
}

}  // namespace rpo
