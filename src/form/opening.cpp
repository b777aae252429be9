#include "form/opening.h"

#include <optional>

#include "form/form_texts.h"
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

}  // namespace

OpenOutcome OpenRecordFile(Platform& platform, UserSide& user, FormState& state, RecordTable& table,
                           std::chrono::milliseconds unpackWaitLimit) {
  state.WorkDirLock = SetUpWorkingFolder(platform, state.Random, state.WorkDir);

  const SourceKind source = InspectSource(platform, state.SourcePath);
  if (source.empty) {
    // The working folder stays on disk.
    user.ShowMessage(EmptySourceMessage(state.SourceFile));
    return OpenOutcome::EndProgram;
  }
  state.IsArchive = source.archive;

  // The copy keeps the file's name. On Windows a path may also be written with "/", or as "C:name".
  const char16_t separator = platform.Separator();
  const TextView nameSeparators = separator == u'\\' ? TextView(u"\\/:") : TextView(&separator, 1);
  state.WorkFile = state.WorkDir + separator + FileNamePart(state.SourceFile, nameSeparators);
  if (state.IsArchive) {
    const UnpackResult unpacked =
        RunArchiver(platform, user, state.ArchiverPath, state.SourcePath, state.WorkDir, unpackWaitLimit);
    // Whatever a failed, cancelled or unstarted run left behind may be empty, cut or corrupt: opened, it
    // would be saved back over the archive.
    if (unpacked.outcome != UnpackOutcome::Unpacked) {
      user.ShowMessage(NotUnpackedMessage(state.SourceFile));
      RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
      return OpenOutcome::EndProgram;
    }
  } else if (!platform.CopyFile(state.SourcePath, state.WorkFile)) {
    user.ShowMessage(NotCopiedMessage(state.SourceFile, state.WorkDir));
    RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
    return OpenOutcome::EndProgram;
  }

  if (!platform.FileExists(state.WorkFile)) {
    const std::optional<Text> other = FirstFileIn(platform, state.WorkDir);
    if (!other) {
      user.ShowMessage(WorkFileMissingMessage(state.WorkFile));
      RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
      return OpenOutcome::EndProgram;
    }
    state.WorkFile = state.WorkDir + separator + *other;
    const Answer answer =
        user.Ask(NameMismatchQuestion(state.SourceFile, state.WorkFile), kNameMismatchCaption, Buttons::YesNo);
    if (answer != Answer::Yes) {
      RemoveWorkingFolder(platform, state.WorkDir, state.WorkDirLock);
      return OpenOutcome::EndProgram;
    }
  }

  table.Fill(ReadRecordFile(platform, state.WorkFile));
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
