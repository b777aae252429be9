// Replaces a file again and again until it is killed, for the test of a save cut short. Started the way
// the archiver is (`a <switches> <target> <prefix>`): it puts "<prefix>1" and "<prefix>2" in place of
// the target by turns, and makes "<prefix>started" once the first replacement is done.
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  const auto platform = rpo::CreateSystemPlatform();
  const rpo::Text target = rpo::FromUtf8(argv[argc - 2]);
  const rpo::Text prefix = rpo::FromUtf8(argv[argc - 1]);
  for (unsigned i = 0;; ++i) {
    if (!platform->ReplaceFile(prefix + (i % 2 == 0 ? u"1" : u"2"), target)) return 1;
    if (i == 0) platform->CreateForWriting(prefix + u"started")->Close();
  }
}
