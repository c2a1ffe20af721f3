#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/errors/log_settings.hpp"
#include "platform/text.hpp"

namespace varnik::common {
namespace {

namespace fs = std::filesystem;

TEST(LogSettings, FolderSettersAddOneDelimiter) {
  struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"/var/log", u"/var/log/"}, {u"/var/log/", u"/var/log/"}, {u"", u"./"}, {u"   ", u"./"}, {u"rel", u"rel/"}};
  for (auto c : cases) {
    TFolders f;
    f.set_Log(c.in);
    f.set_Personal(c.in);
    EXPECT_EQ(f.Log(), c.out);
    EXPECT_EQ(f.Personal(), c.out);
  }
  TFolders a, b;
  a.set_AppData(u"/a");
  b.Assign(a);
  EXPECT_EQ(b.AppData(), u"/a/");
}

TEST(LogSettings, FileFormatSwapsTheExtension) {
  struct {
    const char16_t* name;
    TLogFileFormats to;
    const char16_t* out;
  } cases[] = {
      {u"x.txt.txt", TLogFileFormats::csv, u"x.csv.csv"},
      {u"X.TXT", TLogFileFormats::csv, u"X.TXT"},          // the presence test is case-sensitive
      {u"a.txt.TXT", TLogFileFormats::csv, u"a.csv.csv"},  // the replacement is not
      {u"log.csv", TLogFileFormats::txt, u"log.txt"},
      {u"log.csv", TLogFileFormats::csv, u"log.csv"},
  };
  for (auto c : cases) {
    TLogFile f;
    f.set_FileName(c.name);
    f.set_FileFormat(c.to);
    EXPECT_EQ(f.FileName(), c.out) << platform::toUtf8(c.name);
  }
  TLogFile src, dst;
  src.set_FileName(u"n.txt");
  src.set_FileFormat(TLogFileFormats::csv);  // n.csv
  src.set_FileName(u"kept.txt");
  src.set_RowsCountLimitation(7);
  src.set_CodePage(1250);
  src.set_LogErrors(true);
  src.set_AppendFile(false);
  dst.Assign(src);  // copies the values as they are, without swapping
  EXPECT_EQ(dst.FileName(), u"kept.txt");
  EXPECT_EQ(dst.FileFormat(), TLogFileFormats::csv);
  EXPECT_EQ(dst.RowsCountLimitation(), 7);
  EXPECT_EQ(dst.CodePage(), 1250);
  EXPECT_TRUE(dst.LogErrors());
  EXPECT_FALSE(dst.AppendFile());
}

TEST(LogSettings, ProgramExtensionReplacement) {
  EXPECT_EQ(replaceProgramExtension(u"Server App.exe", u"_log.txt"), u"Server App_log.txt");
  EXPECT_EQ(replaceProgramExtension(u"a.EXE.exe", u"_log.txt"), u"a_log.txt_log.txt");
  EXPECT_EQ(replaceProgramExtension(u"varnik", u"_log.txt"), u"varnik_log.txt");
  EXPECT_EQ(replaceProgramExtension(u"Server App.exe", u""), u"Server App");
}

class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/varnik-access-XXXXXX";
    root_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(WriteTest, CreatesTheFolderAndLeavesNothingBehind) {
  TAccessTo access;
  const std::string folder = root_ + "/a/b/c/";
  access.check_AccessTo(platform::fromUtf8(folder), TFolderTargetType::ftt_Personal);
  EXPECT_TRUE(access.PersonalFolder());
  EXPECT_FALSE(access.LogFolder());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(WriteTest, NeverTouchesAnExistingFileOrLink) {
  std::ofstream(root_ + "/test.txt") << "keep me";
  std::ofstream(root_ + "/target") << "target";
  fs::create_symlink(root_ + "/target", root_ + "/link.txt");
  EXPECT_TRUE(TAccessTo::check_AccessToFolder(platform::fromUtf8(root_)));
  std::ifstream keep(root_ + "/test.txt"), target(root_ + "/target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keep), {}), "keep me");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "target");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 3);
}

TEST_F(WriteTest, FolderThatCannotBeCreatedFails) {
  std::ofstream(root_ + "/file") << "x";
  TAccessTo access;
  access.check_AccessTo(platform::fromUtf8(root_ + "/file/sub/"), TFolderTargetType::ftt_Log);
  EXPECT_FALSE(access.LogFolder());
  EXPECT_FALSE(fs::exists(root_ + "/file/sub"));
}

}  // namespace
}  // namespace varnik::common
