#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "form/saving.h"
#include "platform/platform.h"
#include "support/delegating_platform.h"
#include "support/test_support.h"
#ifdef RPOVIEW_STANDIN
#include "support/scoped_environment.h"  // POSIX only, like the stand-in
#endif
#include "form/form_state.h"
#include "table/record_file.h"
#include "table/record_table.h"

namespace rpo::test {

// The system's platform with a look at what the save and the close do to the disk.
class WatchingPlatform : public DelegatingPlatform {
 public:
  std::unique_ptr<FileWriter> CreateForWriting(const Text& path) override {
    if (beforeWrite) beforeWrite(path);
    return DelegatingPlatform::CreateForWriting(path);
  }
  bool DeleteFile(const Text& path) override {
    BeforeRemoval();
    return DelegatingPlatform::DeleteFile(path);
  }
  bool RemoveDirectory(const Text& path) override {
    BeforeRemoval();
    return DelegatingPlatform::RemoveDirectory(path);
  }

  std::function<void(const Text& path)> beforeWrite;
  std::function<void()> beforeFirstRemoval;
  int removals = 0;

 private:
  void BeforeRemoval() {
    if (removals++ == 0 && beforeFirstRemoval) beforeFirstRemoval();
  }
};

// The state right after an opening: the source in a folder of its own, the working copy in the working
// folder, the table filled from the working copy, and an edit made (the save button enabled, the
// changed mark shown).
class SaveFixture : public testing::Test {
 protected:
  static constexpr char kChangedMark[] = "Изменен";

  void OpenPlain(const std::string& bytes, const std::string& name = "DATA.12F") {
    state.SourceFile = state.SourcePath = dir.Write("source/" + name, bytes);
    state.WorkDir = dir.Path("Tmp4711");
    state.WorkFile = dir.Write("Tmp4711/" + name, bytes);
    state.IsArchive = false;
    state.SourceIdentity = platform->IdentityOf(state.SourcePath);
    Fill();
  }

#ifdef RPOVIEW_7ZZ
  // An archive `name` that holds the record file under the same name and a further entry.
  void OpenArchive(const std::string& recordBytes, const std::string& name = "PACK.12F") {
    state.SourceFile = state.SourcePath = dir.Path("source/" + name);
    const Text packed = dir.Write("packing/" + name, recordBytes);
    const Text other = dir.Write("packing/" + kOtherEntry, kOtherBytes);
    RunToEnd(platform->StartPacking(SevenZip(), state.SourceFile, packed));
    RunToEnd(platform->StartPacking(SevenZip(), state.SourceFile, other));
    state.WorkDir = dir.Path("Tmp4711");
    state.ArchiveCopy = dir.Path("Tmp4711/.rpoview-archive/" + name);
    std::filesystem::create_directories(NativePath(state.ArchiveCopy).parent_path());
    std::filesystem::copy_file(NativePath(state.SourcePath), NativePath(state.ArchiveCopy));
    RunToEnd(platform->StartUnpacking(SevenZip(), state.ArchiveCopy, state.WorkDir));
    state.WorkFile = dir.Path("Tmp4711/" + name);
    state.ArchiverPath = SevenZip();
    state.IsArchive = true;
    state.SourceIdentity = platform->IdentityOf(state.SourcePath);
    Fill();
  }
#endif

  void Fill() {
    table.Fill(ReadRecordFile(*platform, state.WorkFile));
    user.saveEnabled = true;
    user.panels[3] = FromUtf8(kChangedMark);
  }

  // What the window's timer does until the packing's end has been looked at.
  void PollUntilPackingEnds() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (saving.PackingPending()) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the packing never ended";
      saving.PollPacking();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

#ifdef RPOVIEW_7ZZ
  // Every file of an archive by its path inside it, unpacked by the real archiver.
  std::map<std::string, std::string> Unpack(const Text& archive) {
    const std::string folder = "unpacked" + std::to_string(++unpackings_);
    RunToEnd(platform->StartUnpacking(SevenZip(), archive, dir.Path(folder)));
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / folder)) {
      if (entry.is_regular_file()) {
        files[std::filesystem::relative(entry.path(), dir.path() / folder).generic_string()] = ReadBytes(entry.path());
      }
    }
    return files;
  }

  static void RunToEnd(std::unique_ptr<ChildProcess> process) {
    ASSERT_NE(process, nullptr) << "the archiver did not start";
    ASSERT_EQ(process->Wait(std::chrono::minutes(2)), WaitResult::Ended);
    ASSERT_EQ(process->ExitCode(), 0);
  }

  static Text SevenZip() { return FromUtf8(RPOVIEW_7ZZ); }
#endif

  static std::filesystem::perms Permissions(const Text& path) {
    return std::filesystem::status(NativePath(path)).permissions();
  }

  static inline const std::string kOtherEntry = "readme.txt";
  static inline const std::string kOtherBytes = "kept as it was\r\n";

  TempDir dir;
  std::unique_ptr<WatchingPlatform> platform = std::make_unique<WatchingPlatform>();
  FormState state;
  RecordTable table;
  FakeUserSide user;
  Saving saving{*platform, user, state, table};

 private:
  int unpackings_ = 0;
};

}  // namespace rpo::test
