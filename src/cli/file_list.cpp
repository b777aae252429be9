#include "cli/file_list.h"

#include <algorithm>
#include <set>

#include "check/check_texts.h"
#include "cli/cli_texts.h"
#include "platform/platform.h"

namespace rpo {

namespace {

Text Lowered(Platform& platform, TextView text) {
  Text out(text.size(), u'\0');
  platform.Lower(text, out.data());
  return out;
}

bool EndsWithSeparator(TextView path, TextView separators) {
  return !path.empty() && separators.find(path.back()) != TextView::npos;
}

// The names of the files (not folders) of a folder that `keep` accepts, in name order.
template <typename Keep>
std::vector<Text> FilesIn(Platform& platform, const Text& folder, FileNaming naming, Keep keep) {
  std::vector<Text> names;
  if (const auto entries = platform.ListDirectory(folder)) {
    for (const DirEntry& entry : *entries) {
      if (!entry.isDirectory && keep(entry.name)) names.push_back(entry.name);
    }
  }
  if (naming.ignoreCase) {
    std::vector<std::pair<Text, Text>> keyed;
    keyed.reserve(names.size());
    for (Text& name : names) keyed.emplace_back(Lowered(platform, name), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
  } else {
    std::sort(names.begin(), names.end());
  }
  return names;
}

}  // namespace

bool IsRecordFileName(TextView name) {
  if (name.size() < 5) return false;
  const TextView end = name.substr(name.size() - 4);
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  return end[0] == u'.' && digit(end[1]) && digit(end[2]) && (end[3] == u'F' || end[3] == u'f');
}

bool MatchesWildcard(TextView pattern, TextView name) {
  // The usual greedy match with one point to come back to after the last "*".
  size_t p = 0;
  size_t n = 0;
  size_t starAt = TextView::npos;
  size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != TextView::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

std::vector<NamedFile> ListFiles(Platform& platform, const std::vector<Text>& args, FileNaming naming) {
  const char16_t separator = platform.Separator();
  // On Windows a path may also be written with "/", or as "C:name".
  const TextView separators = separator == u'\\' ? TextView(u"\\/:") : TextView(&separator, 1);
  std::vector<NamedFile> files;
  std::set<Text> seen;
  const auto add = [&](Text name) {
    Text key = platform.AbsolutePath(name);
    if (naming.ignoreCase) key = Lowered(platform, key);
    if (seen.insert(std::move(key)).second) files.push_back({std::move(name), {}});
  };

  for (const Text& arg : args) {
    const Text path = platform.AbsolutePath(arg);
    if (platform.DirectoryExists(path)) {
      const std::vector<Text> names =
          FilesIn(platform, path, naming, [](const Text& n) { return IsRecordFileName(n); });
      if (names.empty()) files.push_back({arg, NoRecordFilesMessage(arg)});
      const Text prefix = EndsWithSeparator(arg, separators) ? arg : arg + separator;
      for (const Text& name : names) add(prefix + name);
      continue;
    }
    const Text pattern = FileNamePart(arg, separators);
    if (naming.wildcards && pattern.find_first_of(u"*?") != Text::npos) {
      const Text folderPart = FolderPart(arg, separators);
      const Text folder = platform.AbsolutePath(folderPart.empty() ? Text(u".") : folderPart);
      const Text lowPattern = naming.ignoreCase ? Lowered(platform, pattern) : pattern;
      const std::vector<Text> names = FilesIn(platform, folder, naming, [&](const Text& n) {
        return MatchesWildcard(lowPattern, naming.ignoreCase ? Lowered(platform, n) : n);
      });
      if (names.empty()) files.push_back({arg, check::SourceMissingMessage(arg)});
      for (const Text& name : names) add(folderPart + name);
      continue;
    }
    add(arg);
  }
  return files;
}

}  // namespace rpo
