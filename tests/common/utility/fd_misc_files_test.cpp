#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/utility/fd_misc.hpp"
#include "support/temp_folder.hpp"
#include "support/fake_clock.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace varnik::common {
namespace {

namespace fs = std::filesystem;
using device::test_files::readFile;
using device::test_files::TempFolder;
using platform::fromUtf8;
using Texts = std::vector<std::u16string>;

std::u16string wide(const fs::path& p) { return fromUtf8(p.string()); }

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.insert(e.path().lexically_relative(folder).string());
  return names;
}

// ---- Version information ----

TEST(FDMiscVersion, TheProgramCarriesTheBuiltVersionOtherFilesNone) {
  std::u16string major, minor, revision, build;
  const std::u16string app = TFDMisc::get_AppVersionInfo(major, minor, revision, build);
  EXPECT_EQ(app, major + u"." + minor + u"." + revision + u"." + build);
  EXPECT_EQ(
      app, platform::fromAscii(std::to_string(VARNIK_VERSION_MAJOR) + "." + std::to_string(VARNIK_VERSION_MINOR) + "." +
                               std::to_string(VARNIK_VERSION_RELEASE) + "." + std::to_string(VARNIK_VERSION_BUILD)));
  EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(platform::Folders::programPath()), app);

  TempFolder dir;
  put(dir.path / "plain", "abc");
  EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(wide(dir.path / "plain")), u"0.0.0.0");
  EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(wide(dir.path / "missing")), u"");
  EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(dir.folder()), u"");  // a folder is no file

  int n[4] = {9, 9, 9, 9};
  std::u16string description = u"old", md5 = u"old";
  EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(wide(dir.path / "plain"), n[0], n[1], n[2], n[3], description, md5),
            u"0.0.0.0");
  EXPECT_EQ(md5, u"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(description, u"");
  EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 0);
  EXPECT_EQ(TFDMisc::get_VersionInfo_ForFile(wide(dir.path / "missing"), n[0], n[1], n[2], n[3], description, md5),
            u"");
  EXPECT_EQ(md5, u"");
  TFDMisc::get_VersionInfo_ForFile(platform::Folders::programPath(), n[0], n[1], n[2], n[3], description, md5);
  EXPECT_EQ(n[0], VARNIK_VERSION_MAJOR);
  EXPECT_EQ(n[3], VARNIK_VERSION_BUILD);
  EXPECT_EQ(TFDMisc().Version(), u"1.0.0.0");
}

// ---- Folders ----

TEST(FDMiscFolders, SetFoldersAreCreatedAndStoredOnlyWhenThatWorks) {
  EXPECT_EQ(TFDMisc::checkForPathDelimiter(u"a"), u"a/");
  EXPECT_EQ(TFDMisc::checkForPathDelimiter(u"a/"), u"a/");
  EXPECT_EQ(TFDMisc::checkForPathDelimiter(u""), u"./");

  TempFolder dir;
  put(dir.path / "file", "x");
  EXPECT_TRUE(TFDMisc::force_ThisFolder(wide(dir.path / "a" / "b" / "c")));
  EXPECT_TRUE(fs::is_directory(dir.path / "a" / "b" / "c"));
  EXPECT_FALSE(TFDMisc::force_ThisFolder(wide(dir.path / "file" / "sub")));

  TFDMisc misc;
  EXPECT_EQ(misc.LogFolder(), u"./");
  EXPECT_TRUE(misc.set_LogFolder(dir.folder(), u"  logs "));
  EXPECT_EQ(misc.LogFolder(), dir.folder() + u"/logs/");
  EXPECT_TRUE(fs::is_directory(dir.path / "logs"));
  EXPECT_TRUE(misc.set_SettingsFolder(dir.folder(), u""));
  EXPECT_EQ(misc.SettingsFolder(), dir.folder() + u"/");
  EXPECT_FALSE(misc.set_PersonalFolder(wide(dir.path / "file"), u"me"));
  EXPECT_EQ(misc.PersonalFolder(), u"./");

  const std::u16string app = misc.get_AppFolder();
  EXPECT_EQ(app, platform::Folders::programFolder());
  EXPECT_EQ(app.back(), u'/');
}

// ---- Text log ----

TEST(FDMiscLog, TheProgramsTextLog) {
  testing::FakeClock clock;  // 05.03.2024 14:07:09
  TempFolder dir;
  TFDMisc misc;
  ASSERT_TRUE(misc.set_LogFolder(dir.folder(), u""));
  misc.log_Text(u"before");  // no text log yet: nothing is written
  EXPECT_TRUE(fs::is_empty(dir.path));
  EXPECT_EQ(misc.get_LogFile(), u"");

  ASSERT_TRUE(misc.set_LogFile());
  const fs::path file = dir.path / (platform::toUtf8(platform::Folders::programFileName()) + "_Log.txt");
  EXPECT_EQ(misc.LogFile(), wide(file));
  misc.log_Text(u"first \u0160");
  ASSERT_TRUE(misc.set_LogFile());  // an existing log is kept
  misc.log_Text(u"second");
  const std::u16string expected =
      u"05.03.2024 14:07:09:Log file creation\r\n[05.03.2024 14:07:09]: first \u0160\r\n"
      u"[05.03.2024 14:07:09]: second\r\n";
  EXPECT_EQ(misc.get_LogFile(), expected);
  EXPECT_EQ(fromUtf8(readFile(file)), expected);

  fs::remove(file);
  misc.log_Text(u"gone");  // only into a log that exists
  EXPECT_FALSE(fs::exists(file));

  TFDMisc noFolder;
  ASSERT_TRUE(noFolder.set_LogFolder(dir.folder(), u"x"));
  fs::remove(dir.path / "x");
  EXPECT_FALSE(noFolder.set_LogFile());
}

TEST(FDMiscLog, LinesIntoAFileOfAFolder) {
  TempFolder dir;
  TFDMisc::log_TextToFolder(wide(dir.path / "a" / "b"), u"out.txt", u"one");
  TFDMisc::log_TextToFolder(wide(dir.path / "a" / "b" / ""), u"out.txt", u"two");
  EXPECT_EQ(readFile(dir.path / "a" / "b" / "out.txt"), "one\r\ntwo\r\n");
  put(dir.path / "file", "x");
  EXPECT_THROW(TFDMisc::log_TextToFolder(wide(dir.path / "file"), u"out.txt", u"three"), EInOutError);
  EXPECT_THROW(TFDMisc::log_TextToFolder(dir.folder(), u"no/such/sub.txt", u"three"), EInOutError);
}

// ---- Date and time texts ----

TEST(FDMiscDateTime, TextsForFileNamesAndLogHeaders) {
  struct Case {
    platform::LocalDateTime t;
    const char16_t *date, *time;
  };
  const Case cases[] = {
      {{2024, 3, 5, 9, 5, 3, 7}, u"2024.03.05", u"09:05:03:7"},
      {{2024, 3, 15, 23, 59, 59, 999}, u"2024.03.15", u"23:59:59:999"},
      {{24, 12, 1, 0, 0, 0, 40}, u"2024.12.01", u"00:00:00:40"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TFDMisc::Date_ToLogHeader(c.t), c.date);
    EXPECT_EQ(TFDMisc::Time_ToLogHeader(c.t), c.time);
  }

  testing::FakeClock clock;
  clock.setLocal({2024, 3, 5, 4, 7, 9, 23});
  EXPECT_EQ(TFDMisc::DateAndTimeToFilename(), u"2024_03_05_04_07_09_023");
  EXPECT_EQ((Texts{TFDMisc::get_YearFor_FName(), TFDMisc::get_MonthFor_FName(), TFDMisc::get_DayFor_FName(),
                   TFDMisc::get_HourFor_FName(), TFDMisc::get_MinFor_FName(), TFDMisc::get_SecFor_FName()}),
            (Texts{u"2024", u"03", u"05", u"04", u"07", u"09"}));
}

// ---- Deleting and copying ----

// A folder to work in and, beside it, files that links inside it point to.
class FDMiscFiles : public ::testing::Test {
 protected:
  FDMiscFiles() {
    fs::create_directories(work);
    put(outside / "keep.txt", "outside");
    put(outside / "e.txt", "outside folder");
  }
  TempFolder dir;
  fs::path work = dir.path / "work";
  fs::path outside = dir.path / "outside";
  Texts failures;
};

TEST_F(FDMiscFiles, DeletingMatchingEntriesNeverLeavesTheFolder) {
  struct Case {
    const char16_t* mask;
    bool subDirs;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {u"*.txt", false, {"c.log", "noext", "sub", "sub/d.txt", "sub.txt", "sub.txt/f.txt"}},
      {u"*.txt", true, {"c.log", "noext", "sub", "sub/d.txt"}},
      {u"*.*", false, {"sub", "sub/d.txt", "sub.txt", "sub.txt/f.txt"}},
      {u"*.*", true, {}},
      {u"?.txt", false, {"c.log", "noext", "sub", "sub/d.txt", "sub.txt", "sub.txt/f.txt", "link.txt", "linkdir.txt"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(work);
    for (const char* name : {"a.txt", "b.txt", "c.log", "noext", "sub/d.txt", "sub.txt/f.txt"}) put(work / name, "x");
    fs::create_symlink(outside / "keep.txt", work / "link.txt");
    fs::create_directory_symlink(outside, work / "linkdir.txt");
    failures.clear();
    EXPECT_TRUE(TFDMisc::delete_FilesFromDir(wide(work), c.mask, c.subDirs, true, &failures))
        << platform::toUtf8(c.mask);
    EXPECT_EQ(namesIn(work), c.left) << platform::toUtf8(c.mask) << c.subDirs;
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(readFile(outside / "keep.txt"), "outside");
    EXPECT_EQ(readFile(outside / "e.txt"), "outside folder");
  }
}

TEST_F(FDMiscFiles, DeletingReportsWhatItCouldNotDo) {
  put(work / "a.txt", "x");
  EXPECT_FALSE(TFDMisc::delete_FilesFromDir(wide(work), u"", true, true, &failures));  // no mask: nothing
  EXPECT_TRUE(fs::exists(work / "a.txt"));
  EXPECT_FALSE(TFDMisc::delete_FilesFromDir(wide(dir.path / "missing"), u"*.*", true, true, &failures));
  EXPECT_EQ(failures.size(), 2u);
  if (::geteuid() != 0) {  // root may delete in a read-only folder
    fs::permissions(work, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(TFDMisc::delete_FilesFromDir(wide(work), u"*.txt", false, true, &failures));
    fs::permissions(work, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(failures.size(), 3u);
    EXPECT_NE(failures.back().find(u"a.txt"), std::u16string::npos);
  }
}

TEST_F(FDMiscFiles, CopyingFlattensTheTreeAndFollowsNoLinks) {
  put(work / "a.txt", "a");
  put(work / "sub" / "b.txt", "b");
  put(work / "sub" / "deep" / "c.txt", "c");
  put(work / "x.log", "x");
  fs::create_symlink(outside / "keep.txt", work / "link.txt");
  fs::create_directory_symlink(outside, work / "linkdir");
  const fs::path to = dir.path / "to";
  put(to / "a.txt", "old");
  fs::create_symlink(outside / "keep.txt", to / "b.txt");  // replaced, never written through

  EXPECT_FALSE(TFDMisc::copy_AllFromTo(wide(work), wide(to), u"*.txt", &failures));
  EXPECT_EQ(namesIn(to), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(readFile(to / "a.txt"), "a");
  EXPECT_EQ(readFile(to / "b.txt"), "b");
  EXPECT_FALSE(fs::is_symlink(to / "b.txt"));
  EXPECT_EQ(readFile(outside / "keep.txt"), "outside");
  ASSERT_EQ(failures.size(), 1u);  // the link is reported, not followed
  EXPECT_NE(failures[0].find(u"link.txt"), std::u16string::npos);

  const fs::path all = dir.path / "new" / "all";
  EXPECT_FALSE(TFDMisc::copy_AllFromTo(wide(work), wide(all), u"  ", nullptr));  // a blank mask: every file
  EXPECT_EQ(namesIn(all), (std::set<std::string>{"a.txt", "b.txt", "c.txt", "x.log"}));
}

TEST_F(FDMiscFiles, CopyingRefusesAFolderIntoItselfAndAFileOntoItself) {
  put(work / "a.txt", "a");
  EXPECT_FALSE(TFDMisc::copy_AllFromTo(wide(work), wide(work), u"*.*", &failures));
  EXPECT_FALSE(TFDMisc::copy_AllFromTo(wide(work), wide(work / "inner" / "deeper"), u"*.*", &failures));
  EXPECT_FALSE(fs::exists(work / "inner"));
  EXPECT_EQ(failures.size(), 2u);

  const fs::path to = dir.path / "to";
  fs::create_directories(to);
  fs::create_hard_link(work / "a.txt", to / "a.txt");
  failures.clear();
  EXPECT_FALSE(TFDMisc::copy_AllFromTo(wide(work), wide(to), u"*.*", &failures));
  EXPECT_EQ(readFile(work / "a.txt"), "a");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(u"destination file itself"), std::u16string::npos);
  EXPECT_FALSE(TFDMisc::copy_AllFromTo(wide(dir.path / "missing"), wide(to), u"*.*", &failures));

  // A sibling whose name begins like the source is no folder inside it.
  EXPECT_TRUE(TFDMisc::copy_AllFromTo(wide(work), wide(dir.path / "work2"), u"*.*", nullptr));
  EXPECT_EQ(readFile(dir.path / "work2" / "a.txt"), "a");
}

}  // namespace
}  // namespace varnik::common
