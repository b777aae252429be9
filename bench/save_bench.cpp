// The whole save of a plain record file: the table joined and written to the working copy, which then
// replaces the source.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_data.h"
#include "form/form_state.h"
#include "form/saving.h"
#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/record_file.h"
#include "table/record_table.h"

namespace rpo::bench {
namespace {

// Nobody to ask: the save of a plain file that succeeds shows nothing.
class SilentUser final : public UserSide {
 public:
  void ShowMessage(const Text&) override {}
  Answer Ask(const Text&, const Text&, Buttons) override { return Answer::Cancel; }
  void ShowError(const Text&) override {}
  void SetPanel(Panel, const Text&) override {}
  void SetSaveEnabled(bool enabled) override { enabled_ = enabled; }
  bool SaveEnabled() const override { return enabled_; }
  bool WaitWithNotice(const Text&, const std::function<bool()>& finished) override {
    while (!finished()) {
    }
    return true;
  }
  void Pause(std::chrono::milliseconds) override {}

 private:
  bool enabled_ = true;
};

void BM_SaveReplace(benchmark::State& state) {
  const std::filesystem::path generated = RecordFile(static_cast<int>(state.range(0)));
  const std::filesystem::path folder =
      generated.parent_path() / ("rpoview-bench-save-" + std::to_string(state.range(0)));
  std::filesystem::create_directories(folder / "work");
  std::filesystem::copy_file(generated, folder / "DATA.12F", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(generated, folder / "work" / "DATA.12F",
                             std::filesystem::copy_options::overwrite_existing);

  const auto platform = CreateSystemPlatform();
  FormState form;
  form.SourceFile = form.SourcePath = FromUtf8((folder / "DATA.12F").string());
  form.WorkDir = FromUtf8((folder / "work").string());
  form.WorkFile = FromUtf8((folder / "work" / "DATA.12F").string());
  // The file as opened: the saves replace it without a question.
  form.SourceIdentity = platform->IdentityOf(form.SourcePath);
  RecordTable table;
  table.Fill(ReadRecordFile(*platform, form.WorkFile));
  table.SetCell(2, 1, u"RA123456789RU");
  SilentUser user;
  Saving saving(*platform, user, form, table);

  for (auto _ : state) {
    saving.SaveFile();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(generated)));
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_SaveReplace)->Apply(RecordCounts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rpo::bench
