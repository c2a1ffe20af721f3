/*
 * Checks IniFile and the file helpers beside it against real files in a temporary folder that each
 * test gets anew. Most tests put raw bytes at the path, act through an IniFile, and then compare
 * both what the object gives back and the exact bytes on disk. The last two leave IniFile aside
 * and call writeFileAtomically and removeStaleTemporaryFiles directly, because file modes and
 * left-over files show only in the file system.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/file_io.hpp"
#include "platform/ini_file.hpp"

namespace varnik::platform {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/varnik-ini-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/settings.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Gives the file byte for byte, so that comparisons also settle line ends and blank lines. A
  // file that cannot be opened reads as an empty string.
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_, path_;
};

TEST_F(IniFileTest, MissingFileReadsAsDefaults) {
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString(u"S", u"K", u"def"), u"def");
  EXPECT_EQ(ini.ReadInteger(u"S", u"K", 42), 42);
  EXPECT_TRUE(ini.ReadBool(u"S", u"K", true));
  EXPECT_FALSE(ini.SectionExists(u"S"));
  // Reading defaults must not create the file.
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(IniFileTest, ProfileSemanticsAndUnknownLinesKept) {
  std::ofstream(path_) << "; comment\r\n[Main]\r\n  Port = 7 \r\nName=\"  quoted \"\r\nhex=$1F\r\nbad=12x\r\n"
                          "odd line\r\n[Другое]\r\nКлюч=значение\r\n";
  IniFile ini(path_);
  // Section and key match whatever their case, and the blanks around both key and value in `  Port
  // = 7 ` are dropped.
  EXPECT_EQ(ini.ReadInteger(u"main", u"PORT", 0), 7);
  // The enclosing quotes come off, but the blanks inside them stay.
  EXPECT_EQ(ini.ReadString(u"MAIN", u"name", u""), u"  quoted ");
  // A leading $ marks a hexadecimal number: 1F is 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger(u"Main", u"hex", 0), 31);
  // 12x is not cut down to 12: a value that is not a number as a whole gives the default.
  EXPECT_EQ(ini.ReadInteger(u"Main", u"bad", -1), -1);
  EXPECT_EQ(ini.ReadString(u"другое", u"КЛЮЧ", u""), u"значение");
  // Keys come in file order with the file's spelling; `odd line` has no equals sign and is not
  // listed, though it survives the save below.
  EXPECT_EQ(ini.ReadSection(u"Main"), (std::vector<std::u16string>{u"Port", u"Name", u"hex", u"bad"}));
  ASSERT_TRUE(ini.WriteInteger(u"main", u"port", 8));
  ASSERT_TRUE(ini.WriteBool(u"New", u"Flag", true));
  // A changed line is made anew with the caller's spelling, so `  Port = 7 ` becomes `port=8`,
  // while the other lines keep their text, quotes included. CRLF ends come out as LF, and the new
  // section follows a blank line.
  EXPECT_EQ(read(),
            "; comment\n[Main]\nport=8\nName=\"  quoted \"\nhex=$1F\nbad=12x\nodd line\n"
            "[Другое]\nКлюч=значение\n\n[New]\nFlag=1\n");
  // A second object has to read the file, so these values do not come from the memory of the
  // first.
  IniFile again(path_);
  EXPECT_EQ(again.ReadInteger(u"Main", u"Port", 0), 8);
  EXPECT_TRUE(again.ReadBool(u"new", u"flag", false));
}

// Written as it stands, a break would begin a new line of the file: the first case would add a
// ComPort key and a whole [Evil] section. Section, key and value are each tried, with a lone CR as
// well as with LF.
TEST_F(IniFileTest, AWriteWithALineBreakIsRefusedAndChangesNothing) {
  std::ofstream(path_) << "[Main]\nPort=7\n";
  const std::string before = read();
  struct Case {
    std::u16string section, key, value;
  };
  const Case cases[] = {
      {u"Main", u"Port", u"8\nComPort=9\n[Evil]\nInjected=1"},
      {u"Main", u"Port", u"8\rComPort=9"},
      {u"Main", u"Po\nrt", u"8"},
      {u"Ma\r\nin", u"Port", u"8"},
      {u"Evil]\n[Main", u"Port", u"8"},
  };
  for (const Case& c : cases) {
    IniFile ini(path_);
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_EQ(ini.ReadInteger(u"Main", u"Port", 0), 7);
    EXPECT_EQ(ini.ReadSections(), std::vector<std::u16string>{u"Main"});
    // In a batch the refusal still comes from the write itself; the batch then holds no change,
    // and EndUpdate succeeds with the file as it was.
    ini.BeginUpdate();
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_TRUE(ini.EndUpdate());
    EXPECT_EQ(read(), before);
  }
  // Breaks at either end are trimmed away as blanks are, and the write stands.
  IniFile ini(path_);
  EXPECT_TRUE(ini.WriteString(u"Main\n", u"\r\nPort", u"8\r\n"));
  EXPECT_EQ(read(), "[Main]\nPort=8\n");
}

TEST_F(IniFileTest, EraseDeleteAndBatchedWrites) {
  IniFile ini(path_);
  ini.BeginUpdate();
  ini.WriteString(u"A", u"x", u"1");
  ini.WriteString(u"A", u"y", u"2");
  ini.WriteString(u"B", u"z", u"3");
  EXPECT_FALSE(fs::exists(path_));  // nothing saved until the batch ends
  ASSERT_TRUE(ini.EndUpdate());
  ASSERT_TRUE(ini.DeleteKey(u"a", u"X"));
  ASSERT_TRUE(ini.EraseSection(u"b"));
  // The blank line that parted the two sections outlives section B, hence the two line feeds at
  // the end.
  EXPECT_EQ(read(), "[A]\ny=2\n\n");
  EXPECT_EQ(ini.ReadSections(), std::vector<std::u16string>{u"A"});
  // Saving goes through a temporary file that never stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, SaveIntoMissingFolderFailsWithoutLosingTheValue) {
  IniFile ini(dir_ + "/missing/settings.ini");
  // The result tells whether the save worked; the value is held in memory either way, as the next
  // line shows.
  EXPECT_FALSE(ini.WriteString(u"S", u"K", u"v"));
  EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"v");
}

// A new file takes 0644 less the creation mask, an existing one keeps its mode, and writing
// leaves the process's mask as it found it (objects on other threads create files too).
TEST_F(IniFileTest, NewFilesFollowTheMaskWhichStaysUntouched) {
  // 0644 without the bits of 027 is 0640, which differs from both 0644 and the 0600 set later, so
  // each check can tell the modes apart.
  const mode_t before = ::umask(027);
  ASSERT_TRUE(writeFileAtomically(path_, "a"));
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomically(path_, "b"));
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // umask can be read only by setting it, so one call both restores the old mask and shows that
  // 027 was still in force.
  EXPECT_EQ(::umask(before), 027u);
}

// What a write killed before its rename leaves: only files of the temporary pattern, older
// than the given age, go; everything else stays.
TEST_F(IniFileTest, StaleTemporaryFilesOfAtomicWritesAreRemoved) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  auto make = [&](const std::string& name, bool stale) {
    const fs::path p = fs::path(dir_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    if (stale) fs::last_write_time(p, old);
    return p;
  };
  struct Case {
    const char* name;
    bool stale;
    bool removed;
  };
  // A name qualifies with some text, then .tmp, then exactly six letters or digits. The names that
  // stay break one part each: five characters, seven, a dash among them, or nothing before .tmp.
  const Case cases[] = {
      {"settings.ini.tmpAb3xYz", true, true},
      {"log.txt.tmp000000", true, true},
      {"settings.ini.tmpAb3xY1", false, false},  // may still be written
      {"settings.ini", true, false},
      {"notes.tmp", true, false},
      {"a.tmpABCDE", true, false},
      {"a.tmpABCDE-", true, false},
      {".tmpABCDEF", true, false},
      {"a.tmpABCDEFG", true, false},
  };
  for (const Case& c : cases) make(c.name, c.stale);
  const fs::path nested = make("sub/settings.ini.tmpQwErTy", true);
  fs::create_directory(fs::path(dir_) / "d.tmpABCDEF");
  // The link leads to an old file and has a matching name, yet must itself stay.
  fs::create_symlink(nested, fs::path(dir_) / "link.tmpLINKED");

  // The last argument narrows the sweep to the temporary files of log.txt. Had it been ignored,
  // this call would remove two files and the next one none.
  EXPECT_EQ(removeStaleTemporaryFiles(dir_, std::chrono::minutes(1), false, "log.txt"), 1u);
  EXPECT_EQ(removeStaleTemporaryFiles(dir_, std::chrono::minutes(1), false), 1u);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::path(dir_) / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_TRUE(fs::is_directory(fs::path(dir_) / "d.tmpABCDEF"));
  EXPECT_TRUE(fs::is_symlink(fs::path(dir_) / "link.tmpLINKED"));
  // Only with true does the sweep go down into subfolders, where it now finds the file under sub.
  EXPECT_EQ(removeStaleTemporaryFiles(dir_, std::chrono::minutes(1), true), 1u);
  EXPECT_FALSE(fs::exists(nested));
  EXPECT_EQ(removeStaleTemporaryFiles(dir_ + "/missing", std::chrono::minutes(1), true), 0u);
}

}  // namespace
}  // namespace varnik::platform
