#include "form/opening.h"

#include <optional>

#include "form/form_texts.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/table_texts.h"
#include "work/working_folder.h"

namespace rpo {

namespace {

// Whether the source holds any line, and whether its first line begins with "PK". Only the start of
// the text is kept (text marked as UTF-8 is still decoded to its end, for its errors), so that a large
// file is never held twice.
struct SourceKind {
  bool empty = true;
  bool archive = false;
};

SourceKind InspectSource(Platform& platform, const Text& source) {
  const RecordFileStart start = ProbeRecordFile(platform, source, 2);
  if (!start.hasLines) return {};
  return {false, start.firstLineStart == u"PK"};
}

// The first entry of the folder's top level that is not a folder, in the system's listing order.
std::optional<Text> FirstFileIn(Platform& platform, const Text& folder) {
  if (const auto entries = platform.ListDirectory(folder)) {
    for (const DirEntry& entry : *entries) {
      if (!entry.isDirectory) return entry.name;
    }
  }
  return std::nullopt;
}

// Where an archive's copy lies inside the working folder.
constexpr char16_t kArchiveFolder[] = u".rpoview-archive";

// The reader names the file it read; a file too large is named to the user as the user named it.
template <typename Read>
auto NamingSource(const Text& read, const Text& shownSource, Read&& readIt) {
  try {
    return readIt();
  } catch (const Exception& error) {
    if (error.Message() == TooLargeMessage(read)) throw Exception(TooLargeMessage(shownSource));
    throw;
  }
}

// Ends an opening that failed: the message, and nothing of the run left behind.
OpenOutcome Abandon(Platform& platform, UserSide& user, FormState& state, const Text& message) {
  user.ShowMessage(message);
  RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
  return OpenOutcome::EndProgram;
}

}  // namespace

OpenOutcome OpenRecordFile(Platform& platform, UserSide& user, FormState& state, RecordTable& table,
                           std::chrono::milliseconds unpackWaitLimit) {
  state.WorkDirLock = SetUpWorkingFolder(platform, state.Random, state.WorkDir);
  // Links are followed once, here: the file the copy is taken from is the one every save writes to.
  if (const Text resolved = platform.FinalPath(state.SourcePath); !resolved.empty()) state.SourcePath = resolved;
  const Text shownSource = platform.ShownPath(state.SourceFile);

  const SourceKind source =
      NamingSource(state.SourcePath, shownSource, [&] { return InspectSource(platform, state.SourcePath); });
  if (source.empty) return Abandon(platform, user, state, EmptySourceMessage(shownSource));
  state.IsArchive = source.archive;

  // The copy keeps the file's name. On Windows a path may also be written with "/", or as "C:name".
  const char16_t separator = platform.Separator();
  const TextView nameSeparators = separator == u'\\' ? TextView(u"\\/:") : TextView(&separator, 1);
  const Text fileName = FileNamePart(state.SourceFile, nameSeparators);
  state.WorkFile = state.WorkDir + separator + fileName;
  const Text notCopied = NotCopiedMessage(shownSource, platform.ShownPath(state.WorkDir));
  std::optional<FileIdentity> opened;
  if (state.IsArchive) {
    // The archiver never reads or writes the user's file: it unpacks a copy of ours, which the saves
    // pack into, away from the top of the working folder where the record file is looked for.
    const Text copyFolder = state.WorkDir + separator + kArchiveFolder;
    state.ArchiveCopy = copyFolder + separator + fileName;
    if (platform.CreateDirectory(copyFolder) || platform.DirectoryExists(copyFolder)) {
      opened = platform.TakeCopy(state.SourcePath, state.ArchiveCopy);
    }
    if (!opened) return Abandon(platform, user, state, notCopied);
    const FileIdentity copy = platform.IdentityOf(state.ArchiveCopy);
    const UnpackResult unpacked =
        RunArchiver(platform, user, state.ArchiverPath, state.ArchiveCopy, state.WorkDir, unpackWaitLimit);
    // Whatever a failed, cancelled or unstarted run left behind may be empty, cut or corrupt: opened, it
    // would be saved back over the archive. Nor may an entry of the archive take the copy's place.
    if (unpacked.outcome != UnpackOutcome::Unpacked || platform.IdentityOf(state.ArchiveCopy) != copy) {
      return Abandon(platform, user, state, NotUnpackedMessage(shownSource));
    }
    MakeContentPrivate(platform, state.WorkDir);
  } else {
    opened = platform.TakeCopy(state.SourcePath, state.WorkFile);
    if (!opened) return Abandon(platform, user, state, notCopied);
  }
  state.SourceIdentity = *opened;

  if (!platform.FileExists(state.WorkFile)) {
    const std::optional<Text> other = FirstFileIn(platform, state.WorkDir);
    if (!other) return Abandon(platform, user, state, WorkFileMissingMessage(platform.ShownPath(state.WorkFile)));
    state.WorkFile = state.WorkDir + separator + *other;
    const Answer answer = user.Ask(NameMismatchQuestion(shownSource, platform.ShownPath(state.WorkFile)),
                                   kNameMismatchCaption, Buttons::YesNo);
    if (answer != Answer::Yes) {
      RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
      return OpenOutcome::EndProgram;
    }
  }

  table.Fill(NamingSource(state.WorkFile, shownSource, [&] { return ReadRecordFile(platform, state.WorkFile); }));
  ShowOpenedPanels(user, state, table);
  return OpenOutcome::Opened;
}

void ShowOpenedPanels(UserSide& user, const FormState& state, const RecordTable& table) {
  user.SetPanel(Panel::RowCount, RowCountPanel(table.RowCount()));
  // Right after loading, the current row is row 1, the first under the header.
  user.SetPanel(Panel::CurrentRow, CurrentRowText(1));
  user.SetPanel(Panel::FileType, FileTypePanel(state.IsArchive));
}

}  // namespace rpo
