#include "work/opening.h"

#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/line_list.h"
#include "table/record_table.h"

namespace rpo {

OpenOutcome OpenRecordFile(Platform& platform, UserSide& user, FormState& state, RecordTable& table) {
  // Until the working copy exists, the named file itself is read.
  LineList lines = ReadLines(platform, state.SourceFile);
  state.WorkFile = state.SourceFile;
  state.IsArchive = false;
  table.Fill(std::move(lines));
  ShowOpenedPanels(user, state, table);
  return OpenOutcome::Opened;
}

void ShowOpenedPanels(UserSide& user, const FormState& state, const RecordTable& table) {
  user.SetPanel(Panel::RowCount, u"Всего строк: " + Decimal(table.RowCount()));
  // Right after loading, the current row is row 1, the first under the header.
  user.SetPanel(Panel::CurrentRow, u"Тек. строка: " + Decimal(1 + 1));
  user.SetPanel(Panel::FileType, Text(u"Тип файла: ") + (state.IsArchive ? u"архив" : u"текст"));
}

}  // namespace rpo
