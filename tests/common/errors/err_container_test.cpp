// The error container: last code and message, language switching, and the error log's
// exact lines, limits and failure paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/errors/err_container.hpp"
#include "platform/alerts.hpp"
#include "support/fake_clock.hpp"
#include "platform/text.hpp"

namespace varnik::common {
namespace {

namespace fs = std::filesystem;
using platform::fromUtf8;
using platform::toUtf8;

// Each test gets its own folder tree, a stopped clock and a container logging into
// `log/errors_log.txt`, so exact bytes can be compared.
class ErrContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because `mkdtemp` replaces the X characters in place.
    char tmpl[] = "/tmp/varnik-errc-XXXXXX";
    root_ = mkdtemp(tmpl);
    // Both variables must be set before the container is built, since a new container takes its
    // folders from them.
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    // Installed before the container exists, so alerts raised during its construction are
    // collected too.
    previousSink_ = platform::setAlertSink([this](std::u16string_view t) { alerts_.emplace_back(t); });
    errc_ = std::make_unique<TErrContainer>();
    errc_->Folders().set_Log(fromUtf8(root_ + "/log"));
    // Repeated after the change of path, so that the access flags describe the new log folder.
    errc_->check_FoldersForAccess();
    // The default name comes from the test program's name; a fixed one keeps the paths independent
    // of it.
    errc_->LogFile().set_FileName(u"errors_log.txt");
  }
  void TearDown() override {
    errc_.reset();
    // The sink captures `this`, so it must be taken out before the fixture is destroyed.
    platform::setAlertSink(previousSink_);
    fs::remove_all(root_);
  }
  // Built anew at each call, so it follows a change of file name or extension, for example to
  // `errors_log.csv`.
  std::string logPath() const { return root_ + "/log/" + toUtf8(errc_->LogFile().FileName()); }
  // Binary mode keeps the `\r\n` endings as they are. A missing file gives an empty string just as
  // an empty one does, so tests that care about the difference ask `fs::exists`.
  std::string logBytes() const {
    std::ifstream in(logPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
  // One-digit hour, minute and second show the zero padding in "09:05:07", and day 31 fixes the
  // day-before-month order.
  testing::FakeClock clock_{{.year = 2026, .month = 12, .day = 31, .hour = 9, .minute = 5, .second = 7}};
  platform::AlertSink previousSink_;
  std::vector<std::u16string> alerts_;
  std::unique_ptr<TErrContainer> errc_;
};

TEST_F(ErrContainerTest, StartsWithNoErrorInEnglishAndDefaultLogSettings) {
  // A second container, because `SetUp` has already changed the log folder and file name of
  // `errc_`.
  TErrContainer fresh;
  EXPECT_EQ(fresh.Language(), TErrorLanguages::English);
  EXPECT_EQ(fresh.LastErrorCode(), 0);
  EXPECT_EQ(fresh.LastErrorMessage(), u"No error");
  EXPECT_TRUE(fresh.RaiseMode());
  EXPECT_FALSE(fresh.LogFile().LogErrors());
  EXPECT_EQ(fresh.LogFile().FileFormat(), TLogFileFormats::txt);
  EXPECT_EQ(fresh.LogFile().RowsCountLimitation(), 2048);
  EXPECT_EQ(fresh.LogFile().CodePage(), 1251);
  EXPECT_TRUE(fresh.LogFile().AppendFile());
  // The test program has no extension: the log name gets "_log.txt" appended.
  EXPECT_EQ(fresh.LogFile().FileName(), u"test_common_log.txt");
  // The variable was set without a trailing slash; the container adds it.
  EXPECT_EQ(fresh.Folders().AppData(), fromUtf8(root_ + "/data/"));
  EXPECT_EQ(fresh.Folders().Personal(), fromUtf8(root_ + "/home/"));
  EXPECT_EQ(fresh.Folders().Log(), fromUtf8(root_ + "/data/Log/test_common/"));
  EXPECT_TRUE(fresh.AccessTo().LogFolder());
  EXPECT_TRUE(fresh.AccessTo().AppDataFolder());
}

TEST_F(ErrContainerTest, InitFoldersWithoutHomeKeepsTheFolders) {
  const std::u16string before = errc_->Folders().AppData();
  // `XDG_DATA_HOME` is still set, so a missing `HOME` alone is enough for the failure.
  unsetenv("HOME");
  EXPECT_FALSE(errc_->init_Folders());
  EXPECT_EQ(errc_->Folders().AppData(), before);
}

TEST_F(ErrContainerTest, CodeAndMessageFollowTheCatalogueAndLanguage) {
  errc_->set_LastErrorCode(-150001);  // family without a Polish table
  EXPECT_EQ(errc_->LastErrorMessage(), get_ErrorText(-150001, TErrorLanguages::English));
  errc_->set_Language(TErrorLanguages::Poland);
  // No code is stored after the switch: changing the language alone must renew the message.
  EXPECT_EQ(errc_->LastErrorMessage(), u"General error/Unknown error. [-150001]");
  EXPECT_EQ(errc_->LogFile().CodePage(), 1250);
  EXPECT_EQ(errc_->get_ErrorMessageByCode(0), u"No error");
  struct {
    TErrorLanguages lang;
    int cp;
  } pages[] = {{TErrorLanguages::Bulgarian, 1251},
               {TErrorLanguages::Romanian, 1250},
               {TErrorLanguages::Russian, 1251},
               {TErrorLanguages::English, 1251}};
  // Coming from Polish with 1250, the first three steps each change the code page, so a setter
  // that left it alone would be noticed.
  for (auto p : pages) {
    errc_->set_Language(p.lang);
    EXPECT_EQ(errc_->LogFile().CodePage(), p.cp);
    EXPECT_EQ(errc_->LastErrorMessage(), get_ErrorText(-150001, p.lang));
  }
}

// An operation stores an interim code and then its result, again and again; the message
// stays the text of the code stored last in the language chosen last, also when the
// language changes between the two.
TEST_F(ErrContainerTest, MessageFollowsEveryStoredCodeAcrossLanguageChanges) {
  struct Step {
    std::int32_t code;
    TErrorLanguages language;
  };
  // The steps mix repeated codes, language changes with the code unchanged (-1 from Russian to
  // Bulgarian) and both at once. -100001 is seen in English, then -1, then -100001 in Polish, so a
  // text remembered by code alone would fail.
  const Step steps[] = {
      {-1, TErrorLanguages::English},     {0, TErrorLanguages::English},      {-1, TErrorLanguages::English},
      {0, TErrorLanguages::Russian},      {-1, TErrorLanguages::Russian},     {-1, TErrorLanguages::Bulgarian},
      {0, TErrorLanguages::Bulgarian},    {-1, TErrorLanguages::English},     {-100001, TErrorLanguages::English},
      {-1, TErrorLanguages::English},     {-100001, TErrorLanguages::Poland}, {0, TErrorLanguages::Poland},
      {-100001, TErrorLanguages::Poland}, {0, TErrorLanguages::English},
  };
  for (const Step& s : steps) {
    // The language changes while the previous code is still stored, so the message is renewed for
    // the old code first and for the new one after that.
    if (s.language != errc_->Language()) errc_->set_Language(s.language);
    errc_->store_LastErrorCode(s.code);
    EXPECT_EQ(errc_->LastErrorCode(), s.code);
    EXPECT_EQ(errc_->LastErrorMessage(), get_ErrorText(s.code, s.language))
        << "code " << s.code << ", language " << static_cast<int>(s.language);
  }
}

// A detail follows the code's text in the message and the log line, and only for that one
// report: the next code stored, the same or another, and the code stored again later, have
// their own texts.
TEST_F(ErrContainerTest, ADetailFollowsTheTextOfThatOneReport) {
  errc_->LogFile().set_LogErrors(true);
  errc_->set_LastErrorCode(-33022, u"/dev/ttyUSB0: No such file or directory");
  EXPECT_EQ(errc_->LastErrorCode(), -33022);
  EXPECT_EQ(errc_->LastErrorMessage(), u"Device not connected: /dev/ttyUSB0: No such file or directory");
  EXPECT_EQ(
      logBytes(),
      "[31.12.2026 09:05:07][ErrorCode:-33022]: Device not connected: /dev/ttyUSB0: No such file or directory\r\n");
  const std::int32_t codes[] = {-33022, -5, -33022};
  for (std::int32_t code : codes) {
    errc_->store_LastErrorCode(code);
    EXPECT_EQ(errc_->LastErrorMessage(), get_ErrorText(code, TErrorLanguages::English)) << code;
  }
  errc_->set_LastErrorCode(-5, u"why");
  errc_->set_Language(TErrorLanguages::Poland);
  // A language change drops the detail: only the plain Polish text of -5 remains, without "why".
  EXPECT_EQ(errc_->LastErrorMessage(), get_ErrorText(-5, TErrorLanguages::Poland));
  errc_->store_LastErrorCode(-33022);
  EXPECT_EQ(errc_->LastErrorMessage(), get_ErrorText(-33022, TErrorLanguages::Poland));
}

TEST_F(ErrContainerTest, NothingIsLoggedForCodeZeroOrWithLoggingOff) {
  errc_->set_LastErrorCode(-5);
  EXPECT_FALSE(fs::exists(logPath()));
  errc_->LogFile().set_LogErrors(true);
  errc_->set_LastErrorCode(0);
  EXPECT_FALSE(fs::exists(logPath()));
  EXPECT_TRUE(errc_->log_LastError());  // code 0: nothing to write, and that is success
  EXPECT_FALSE(fs::exists(logPath()));
  errc_->store_LastErrorCode(-5);  // interim codes never reach the log
  EXPECT_FALSE(fs::exists(logPath()));
}

TEST_F(ErrContainerTest, TextAndCsvLinesAreExact) {
  errc_->LogFile().set_LogErrors(true);
  errc_->set_LastErrorCode(-26);
  // The log is written in the code page and this is UTF-8; the two agree byte for byte as long as
  // the English text is plain ASCII.
  const std::string msg = toUtf8(errc_->LastErrorMessage());
  EXPECT_EQ(logBytes(), "[31.12.2026 09:05:07][ErrorCode:-26]: " + msg + "\r\n");

  // With appending off each write replaces the file, so the checks below expect a single line.
  errc_->LogFile().set_AppendFile(false);
  errc_->LogFile().set_FileFormat(TLogFileFormats::csv);
  EXPECT_EQ(errc_->LogFile().FileName(), u"errors_log.csv");
  errc_->set_LastErrorCode(-5);
  const std::string five = toUtf8(errc_->LastErrorMessage());
  EXPECT_EQ(logBytes(), "\"31.12.2026 09:05:07\";\"ErrorCode:-5\";\"" + five + "\";\r\n");

  ASSERT_TRUE(errc_->log_Message(u"say \"hi\""));
  EXPECT_EQ(logBytes(), "\"31.12.2026 09:05:07\";\"say \"hi\"\";\r\n");  // quotes stay single
  // This returns to `errors_log.txt`, which still holds the line for -26; that line must be gone
  // after the next write.
  errc_->LogFile().set_FileFormat(TLogFileFormats::txt);
  ASSERT_TRUE(errc_->log_Message(u"plain"));
  EXPECT_EQ(logBytes(), "[31.12.2026 09:05:07]: plain\r\n");
}

TEST_F(ErrContainerTest, MessageByCodeWritesTheTextOfThatCode) {
  errc_->set_LastErrorCode(-26);
  // Logging of errors is off, so -26 left no line; a direct call writes all the same and does not
  // use the stored code.
  ASSERT_TRUE(errc_->log_MessageByCode(-27));
  EXPECT_EQ(logBytes(), "[31.12.2026 09:05:07][ErrorCode:-27]: General error/Unknown error. [-27]\r\n");
}

TEST_F(ErrContainerTest, RowLimitDropsTheOldestLines) {
  errc_->LogFile().set_RowsCountLimitation(3);
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(errc_->log_Message(u"line " + platform::intToStr(i)));
  EXPECT_EQ(logBytes(),
            "[31.12.2026 09:05:07]: line 3\r\n[31.12.2026 09:05:07]: line 4\r\n"
            "[31.12.2026 09:05:07]: line 5\r\n");
  // The three kept lines plus four new ones make the seven counted below.
  errc_->LogFile().set_RowsCountLimitation(0);  // no limit
  for (int i = 6; i <= 9; ++i) ASSERT_TRUE(errc_->log_Message(u"x"));
  std::ifstream in(logPath());
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 7);
}

// Two containers on two threads log into one file: no line is lost to the other's rewrite.
TEST_F(ErrContainerTest, TwoThreadsAppendingToOneLogLoseNoLine) {
  TErrContainer second;
  second.Folders().set_Log(errc_->Folders().Log());
  second.check_FoldersForAccess();
  second.LogFile().set_FileName(errc_->LogFile().FileName());
  // Together 80 lines, far below the default limit of 2048 rows, so a missing line cannot come
  // from trimming.
  constexpr int kLines = 40;
  auto writer = [](TErrContainer& c, const char16_t* tag) {
    for (int i = 0; i < kLines; ++i) c.log_Message(tag);
  };
  // `std::ref` is needed because a thread copies its arguments. Each thread uses its own
  // container; they share only the file.
  std::thread a(writer, std::ref(*errc_), u"a");
  std::thread b(writer, std::ref(second), u"b");
  a.join();
  b.join();
  std::ifstream in(logPath());
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 2 * kLines);
}

TEST_F(ErrContainerTest, LogIsWrittenInItsCodePage) {
  ASSERT_TRUE(errc_->log_Message(u"Грешка"));  // 1251 by default
  // Six letters give six bytes in code page 1251; UTF-8 would need twelve.
  EXPECT_EQ(logBytes(), "[31.12.2026 09:05:07]: \xC3\xF0\xE5\xF8\xEA\xE0\r\n");
  ASSERT_TRUE(errc_->log_Message(u"x"));  // reading back keeps the earlier line intact
  EXPECT_EQ(logBytes(), "[31.12.2026 09:05:07]: \xC3\xF0\xE5\xF8\xEA\xE0\r\n[31.12.2026 09:05:07]: x\r\n");
}

TEST_F(ErrContainerTest, ExceptionLogGoesToItsOwnFolder) {
  const std::string other = root_ + "/other";
  // The folder does not exist yet and is created by the call; the file name is still the one set
  // in `LogFile()`.
  ASSERT_TRUE(errc_->log_Exception_Ex(fromUtf8(other), u"boom"));
  std::ifstream in(other + "/errors_log.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[31.12.2026 09:05:07]: boom\r\n");
}

TEST_F(ErrContainerTest, UnwritableLogFolderGivesFalseAndSettingACodeNeverThrows) {
  std::ofstream(root_ + "/plainfile") << "x";
  // A path below a regular file cannot be created by any user, root included, which permission
  // bits would not ensure.
  errc_->Folders().set_Log(fromUtf8(root_ + "/plainfile/sub"));
  EXPECT_FALSE(errc_->log_Message(u"lost"));
  errc_->LogFile().set_LogErrors(true);
  EXPECT_NO_THROW(errc_->set_LastErrorCode(-5));
  EXPECT_EQ(errc_->LastErrorCode(), -5);
  // Two writes failed, the direct one and the one from setting the code, but there is one alert.
  EXPECT_EQ(alerts_.size(), 1u);
}

TEST_F(ErrContainerTest, FailingLogWriteRaisesWithTheOperationName) {
  // Here the folder is usable and only opening the file fails, which leads to an exception and not
  // to false.
  fs::create_directories(logPath());  // the log file's name is taken by a folder
  try {
    errc_->log_Message(u"x");
    FAIL() << "no exception";
  } catch (const LogError& e) {
    // `rfind` from position 0 tests for a prefix; the reason that follows it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Exception in \"TErrContainer.log_Message\" metod: ", 0), 0u) << e.what();
  }
  errc_->LogFile().set_LogErrors(true);
  // Setting a code swallows the exception that a direct call lets through, and the code is stored
  // regardless.
  EXPECT_NO_THROW(errc_->set_LastErrorCode(-7));
  EXPECT_EQ(errc_->LastErrorCode(), -7);
  errc_->LogFile().set_AppendFile(false);  // the old "file" cannot be deleted
  EXPECT_FALSE(errc_->log_Message(u"x"));
}

TEST_F(ErrContainerTest, CreateLogFile) {
  ASSERT_TRUE(errc_->log_Message(u"old"));
  // False keeps an existing file with its lines; true empties it.
  EXPECT_TRUE(errc_->create_LogFile(false));
  EXPECT_FALSE(logBytes().empty());
  EXPECT_TRUE(errc_->create_LogFile(true));
  EXPECT_TRUE(logBytes().empty());
  std::ofstream(root_ + "/plainfile") << "x";
  errc_->Folders().set_Log(fromUtf8(root_ + "/plainfile/sub"));
  // The flag tested next is refreshed by this call after the path has changed.
  errc_->check_FoldersForAccess();
  EXPECT_FALSE(errc_->AccessTo().LogFolder());
  EXPECT_FALSE(errc_->create_LogFile(true));
}

}  // namespace
}  // namespace varnik::common
