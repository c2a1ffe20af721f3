// The file sniffer: rows and their decoration, the row limit, the data file's encoding,
// failures that leave the file whole, and the settings file.
#include "device/sniffers/fd_sniffer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/connectors/connector_test_support.hpp"
#include "support/temp_folder.hpp"
#include "device/sniffers/read_only_folder.hpp"
#include "support/fake_clock.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

namespace fs = std::filesystem;
using test_files::readFile;
using test_files::TempFolder;

constexpr char kCreated[] = "File is created on: 05.03.2026 14:07:09\r\n";
constexpr char kStamp[] = "[2026.03.05 14:07:09:123]";

class FileSniffer : public ::testing::Test {
 protected:
  void SetUp() override {
    sniffer.set_Errors(&errors);
    sniffer.set_Misc(&misc);
    sniffer.DataFile().Folder = tmp.folder();
    sniffer.set_Active(true);
  }
  fs::path dataPath() const { return tmp.path / "Data.txt"; }
  std::string data() const { return readFile(dataPath()); }

  testing::FakeClock clock_{{2026, 3, 5, 14, 7, 9, 123, 4, false}};
  TempFolder tmp;
  common::TErrContainer errors;
  common::TFDMisc misc;
  TFD_Sniffer sniffer;
};

TEST_F(FileSniffer, NewFileHoldsTheCreationLineAndTheFirstRow) {
  ASSERT_EQ(sniffer.Log_This(true, u"48,1"), 0);
  EXPECT_EQ(data(), std::string(kCreated) + kStamp + " ->  : 48,1\r\n");
  EXPECT_EQ(sniffer.DataFilePath(), dataPath().string());
}

// Each case: the decoration switches and the row they give for text sent to (or received
// from) the device.
struct Decoration {
  bool active, addDate, addTime, brackets, toDevice;
  const char* row;
};

TEST_F(FileSniffer, RowsAreDecoratedAsTheSwitchesSay) {
  const Decoration cases[] = {
      {true, true, true, true, true, "[2026.03.05 14:07:09:123] ->  : text"},
      {true, true, true, true, false, "[2026.03.05 14:07:09:123] <-  : text"},
      {true, true, false, true, true, "[2026.03.05] ->  : text"},
      {true, false, true, false, true, "14:07:09:123 ->  : text"},
      {true, false, false, true, false, " <-  : text"},  // no date or time: no brackets either
      {false, true, true, true, true, "text"},
  };
  for (const Decoration& c : cases) {
    fs::remove(dataPath());
    TExternalLogInfo& info = sniffer.RowsDescription().ExternalInfo;
    info.Active = c.active;
    info.AddDate = c.addDate;
    info.AddTime = c.addTime;
    info.UseBrackets = c.brackets;
    ASSERT_EQ(sniffer.Log_This(c.toDevice, u"text"), 0);
    EXPECT_EQ(data(), std::string(kCreated) + c.row + "\r\n") << c.row;
  }
}

TEST_F(FileSniffer, RowLimitKeepsTheLastRows) {
  sniffer.RowsDescription().ExternalInfo.Active = false;
  sniffer.RowsDescription().Limitation.Count = 3;
  for (const char16_t* row : {u"one", u"two", u"three"}) ASSERT_EQ(sniffer.Log_This(true, row), 0);
  // The creation line and the first row are gone, one line fewer than the limit stays.
  EXPECT_EQ(data(), "two\r\nthree\r\n");
  for (const char16_t* row : {u"four", u"five"}) ASSERT_EQ(sniffer.Log_This(true, row), 0);
  EXPECT_EQ(data(), "four\r\nfive\r\n");

  sniffer.RowsDescription().Limitation.Active = false;
  ASSERT_EQ(sniffer.Log_This(true, u"six"), 0);
  EXPECT_EQ(data(), "four\r\nfive\r\nsix\r\n");
}

TEST_F(FileSniffer, RowLimitOfOneOrLessKeepsTheNewestRow) {
  sniffer.RowsDescription().ExternalInfo.Active = false;
  for (std::int32_t limit : {1, 0, -5}) {
    sniffer.RowsDescription().Limitation.Count = limit;
    ASSERT_EQ(sniffer.Log_This(false, u"row " + platform::intToStr(limit)), 0);
    EXPECT_EQ(data(), "row " + std::to_string(limit) + "\r\n");
  }
}

TEST_F(FileSniffer, InactiveOrNonTextFormatWritesNothing) {
  sniffer.set_Active(false);
  EXPECT_EQ(sniffer.Log_This(true, u"x"), 0);
  EXPECT_FALSE(fs::exists(dataPath()));

  sniffer.set_Active(true);
  sniffer.DataFile().FileFormat = TSnifferFileFormats::snif_CSV;
  EXPECT_EQ(sniffer.Log_This(true, u"x"), TFD_Sniffer::kAccessDenied);
  EXPECT_EQ(sniffer.OpenOrCreate(), -1);
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

TEST_F(FileSniffer, DataFileKeepsItsEncoding) {
  sniffer.RowsDescription().ExternalInfo.Active = false;
  // A new file is 8-bit text in the system's code page (1250).
  ASSERT_EQ(sniffer.Log_This(true, u"\u010D"), 0);
  EXPECT_EQ(data(), std::string(kCreated) + "\xE8\r\n");
  // A file that starts with a byte-order mark is written back in its encoding, with it.
  std::ofstream(dataPath(), std::ios::binary) << "\xEF\xBB\xBF"
                                              << "first\r\n";
  ASSERT_EQ(sniffer.Log_This(true, u"\u010D"), 0);
  EXPECT_EQ(data(),
            "\xEF\xBB\xBF"
            "first\r\n\xC4\x8D\r\n");
}

TEST_F(FileSniffer, MissingDataFolderIsMade) {
  sniffer.DataFile().Folder = platform::fromUtf8((tmp.path / "logs" / "day").string());
  ASSERT_EQ(sniffer.Log_This(true, u"x"), 0);
  EXPECT_TRUE(fs::exists(tmp.path / "logs" / "day" / "Data.txt"));
}

TEST_F(FileSniffer, FailedWriteLeavesTheFileWhole) {
  ASSERT_EQ(sniffer.Log_This(true, u"kept"), 0);
  const std::string before = data();
  {
    test_files::ReadOnlyFolder readOnly(tmp.path);
    EXPECT_EQ(sniffer.Log_This(true, u"lost"), TFD_Sniffer::kAccessDenied);
  }
  EXPECT_EQ(data(), before);
  // A data file that cannot be made at all.
  std::ofstream(tmp.path / "file") << "x";
  sniffer.DataFile().Folder = platform::fromUtf8((tmp.path / "file" / "sub").string());
  EXPECT_EQ(sniffer.Log_This(true, u"x"), TFD_Sniffer::kAccessDenied);
}

TEST_F(FileSniffer, MissingComponentsRefuseEveryOperation) {
  connector_testing::AlertCapture alerts;
  sniffer.set_Misc(nullptr);
  errors.store_LastErrorCode(0);
  EXPECT_EQ(sniffer.Save_Settings(), -1);
  EXPECT_EQ(errors.LastErrorCode(), -33016);
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_EQ(alerts.texts[0], errors.LastErrorMessage());

  sniffer.set_Errors(nullptr);
  EXPECT_EQ(sniffer.Load_Settings(), -1);
  EXPECT_EQ(sniffer.Log_This(true, u"x"), TFD_Sniffer::kAccessDenied);
  EXPECT_EQ(alerts.texts.back(), u"Please assign an \"Error container\" component to the \"FD Sniffer\"!");
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

TEST_F(FileSniffer, LinksAreClearedWhenTheComponentsGo) {
  auto gone = std::make_unique<common::TFDMisc>();
  sniffer.set_Misc(gone.get());
  gone.reset();
  EXPECT_EQ(sniffer.Misc(), nullptr);
}

class FileSnifferSettings : public FileSniffer {
 protected:
  void SetUp() override {
    FileSniffer::SetUp();
    sniffer.Settings().Folder = platform::fromUtf8((tmp.path / "settings").string());
  }
  fs::path settingsPath() const { return tmp.path / "settings" / "SnifferSettings"; }
};

TEST_F(FileSnifferSettings, MissingFileGivesTheDefaults) {
  sniffer.DataFile() = {u"x", u"y", TSnifferFileFormats::snif_CSV};
  sniffer.RowsDescription().Limitation = {false, 3};
  sniffer.RowsDescription().ExternalInfo = {false, false, false, false, u"|", u">", u"<"};
  ASSERT_EQ(sniffer.Load_Settings(), 0);
  // The settings folder is made and kept with its delimiter.
  EXPECT_EQ(sniffer.Settings().Folder, platform::fromUtf8((tmp.path / "settings").string()) + u"/");
  EXPECT_EQ(sniffer.DataFile().Folder, u"./LogData/");
  EXPECT_EQ(sniffer.DataFile().FileName, u"LogFile");
  EXPECT_EQ(sniffer.DataFile().FileFormat, TSnifferFileFormats::snif_TXT);
  const TRowsDescription& rows = sniffer.RowsDescription();
  EXPECT_TRUE(rows.Limitation.Active);
  EXPECT_EQ(rows.Limitation.Count, 5000);
  const TExternalLogInfo defaults{true, true, true, true, u" : ", u" -> ", u" <- "};
  EXPECT_EQ(std::tie(rows.ExternalInfo.Active, rows.ExternalInfo.AddDate, rows.ExternalInfo.AddTime,
                     rows.ExternalInfo.UseBrackets, rows.ExternalInfo.Delimiter, rows.ExternalInfo.Marker_To,
                     rows.ExternalInfo.Marker_From),
            std::tie(defaults.Active, defaults.AddDate, defaults.AddTime, defaults.UseBrackets, defaults.Delimiter,
                     defaults.Marker_To, defaults.Marker_From));
  EXPECT_FALSE(fs::exists(settingsPath()));
}

TEST_F(FileSnifferSettings, SettingsSurviveSaveAndLoad) {
  sniffer.DataFile() = {u"/var/log/pos/", u"traffic", TSnifferFileFormats::snif_CSV};
  sniffer.RowsDescription().Limitation = {false, 42};
  sniffer.RowsDescription().ExternalInfo = {false, true, false, true, u" | ", u" >> ", u"\"<<\""};
  ASSERT_EQ(sniffer.Save_Settings(), 0);

  platform::IniFile ini(settingsPath().string());
  EXPECT_EQ(ini.ReadSection(u"FileSniffer"),
            (std::vector<std::u16string>{
                u"DataFile.Folder", u"DataFile.FileName", u"DataFile.FileFormat", u"RowsDescription.Limitation.Active",
                u"RowsDescription.Limitation.Count", u"fRowsDescription.ExternalInfo.Active",
                u"fRowsDescription.ExternalInfo.AddDate", u"fRowsDescription.ExternalInfo.AddTime",
                u"fRowsDescription.ExternalInfo.UseBrackets", u"fRowsDescription.ExternalInfo.Delimiter",
                u"fRowsDescription.ExternalInfo.Marker_To", u"fRowsDescription.ExternalInfo.Marker_From"}));
  EXPECT_EQ(ini.ReadString(u"FileSniffer", u"DataFile.FileFormat", u""), u"CSV");

  TFD_Sniffer loaded;
  loaded.set_Errors(&errors);
  loaded.set_Misc(&misc);
  loaded.Settings().Folder = sniffer.Settings().Folder;
  ASSERT_EQ(loaded.Load_Settings(), 0);
  EXPECT_EQ(loaded.DataFile().Folder, u"/var/log/pos/");
  EXPECT_EQ(loaded.DataFile().FileName, u"traffic");
  EXPECT_EQ(loaded.DataFile().FileFormat, TSnifferFileFormats::snif_CSV);
  EXPECT_FALSE(loaded.RowsDescription().Limitation.Active);
  EXPECT_EQ(loaded.RowsDescription().Limitation.Count, 42);
  const TExternalLogInfo& info = loaded.RowsDescription().ExternalInfo;
  EXPECT_FALSE(info.Active);
  EXPECT_TRUE(info.AddDate);
  EXPECT_FALSE(info.AddTime);
  EXPECT_TRUE(info.UseBrackets);
  // Blanks around a value, and quotes around it, come back as they were saved.
  EXPECT_EQ(info.Delimiter, u" | ");
  EXPECT_EQ(info.Marker_To, u" >> ");
  EXPECT_EQ(info.Marker_From, u"\"<<\"");
}

TEST_F(FileSnifferSettings, FormatTextsOtherThanCsvReadAsText) {
  fs::create_directories(settingsPath().parent_path());
  for (auto [text, format] : {std::pair{"csv", TSnifferFileFormats::snif_CSV},
                              {"TXT", TSnifferFileFormats::snif_TXT},
                              {"INI", TSnifferFileFormats::snif_TXT},
                              {"", TSnifferFileFormats::snif_TXT}}) {
    std::ofstream(settingsPath()) << "[FileSniffer]\nDataFile.FileFormat=" << text << "\n";
    ASSERT_EQ(sniffer.Load_Settings(), 0);
    EXPECT_EQ(sniffer.DataFile().FileFormat, format) << text;
  }
}

TEST_F(FileSnifferSettings, SettingsFolderThatCannotBeMade) {
  std::ofstream(tmp.path / "settings") << "a file";
  EXPECT_EQ(sniffer.Save_Settings(), TFD_Sniffer::kAccessDenied);
  EXPECT_EQ(sniffer.Load_Settings(), TFD_Sniffer::kAccessDenied);
}

}  // namespace
}  // namespace varnik::device
