/*
 * Exercises the low-level device description: a table of status bits addressed by byte and bit,
 * and the mirror of objects reached through statusBytes(). The tests write through the setters of
 * TLowLevel and read back through one or both views, because a bit's state reaches the mirror at
 * once while its error flags wait for a refresh. The StatusFile tests pass the table through an
 * ini file in a temporary folder, and the last test covers how that folder is chosen and created.
 */
#include "device/description/low_level.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

namespace fs = std::filesystem;
using platform::fromUtf8;
using platform::intToStr;
using test_files::TempFolder;

// Gives the index suffix of the default texts, so place(2, 5) is "[2,5]".
std::u16string place(int b, int i) { return u"[" + intToStr(b) + u"," + intToStr(i) + u"]"; }

TEST(LowLevel, FreshDescription) {
  TLowLevel ll;
  EXPECT_EQ(ll.ProtocolType(), TPacketFormat::protocol_Type1);
  EXPECT_EQ(ll.statusBytes().ByteCountInUse(), 6);
  EXPECT_EQ(ll.commandSize(), TTargetSize::tsByte);
  EXPECT_EQ(ll.dataLengthSize(), TTargetSize::tsByte);
  EXPECT_EQ(ll.errorCheckType(), TErrorChecking::ccEndUser);
  EXPECT_EQ(ll.statusBytes().Language(), TErrorLanguages::English);
  for (int b = 0; b < 8; ++b) {
    // All eight byte objects exist from the start; the initial format puts only bytes 0 to 5 in
    // use.
    EXPECT_EQ(ll.statusBytes().Byte(b)->InUse(), b < 6);
    for (int i = 0; i < 8; ++i) {
      const std::u16string text = u"Status bit" + place(b, i);
      // A bit's own mark does not follow its byte's: the bits of bytes 6 and 7 are in use although
      // those bytes are not.
      EXPECT_TRUE(ll.get_sBytesBitInUse(b, i));
      EXPECT_FALSE(ll.get_sBytesState(b, i));
      for (int lang = 0; lang < 3; ++lang) EXPECT_EQ(ll.get_sBytesDescription(b, i, lang), text);
      for (int c = 0; c < 4; ++c) EXPECT_FALSE(ll.get_sBytesCheckingFor(b, i, static_cast<TErrorChecking>(c)));
      const TStatusBit& m = *ll.statusBytes().Byte(b)->Bit(i);
      EXPECT_TRUE(m.InUse());
      EXPECT_EQ(m.TextDescription(), text);
    }
  }
}

TEST(LowLevel, PacketFormatSetsCountsAndWidthsButKeepsTheBits) {
  TLowLevel ll;
  // Byte 6 is still out of use here, yet the table accepts the write and must keep it until the
  // eight-byte format brings the byte into use.
  ll.set_sBytesDescription(6, 1, u"paper low");
  ll.set_sBytesChecking(6, 1, TErrorChecking::ccEndUser, true);
  ll.set_ProtocolType(TPacketFormat::protocol_Type2);
  EXPECT_EQ(ll.statusBytes().ByteCountInUse(), 8);
  EXPECT_EQ(ll.commandSize(), TTargetSize::tsWord);
  EXPECT_EQ(ll.dataLengthSize(), TTargetSize::tsWord);
  EXPECT_TRUE(ll.statusBytes().Byte_6().InUse());
  EXPECT_TRUE(ll.statusBytes().Byte_7().InUse());
  EXPECT_EQ(ll.get_sBytesDescription(6, 1), u"paper low");
  EXPECT_TRUE(ll.get_sBytesCheckingFor(6, 1, TErrorChecking::ccEndUser));
  EXPECT_EQ(ll.statusBytes().Byte_6().Bit_1().TextDescription(), u"paper low");

  // Unlike set_ProtocolType, this changes the count from 8 to 6 without refreshing the byte
  // objects.
  ll.set_sBytesStatusPacketFormat(TPacketFormat::protocol_Type1);
  EXPECT_EQ(ll.statusBytes().ByteCountInUse(), 6);
  EXPECT_TRUE(ll.statusBytes().Byte_6().InUse());  // the mirror waits for a refresh
}

TEST(LowLevel, IndexesOutsideTheTableAreRefused) {
  TLowLevel ll;
  // Valid indexes run from 0 to 7, so -1 and 8 are the nearest values outside, tried for the byte
  // and the bit separately.
  const std::pair<int, int> outside[] = {{-1, 0}, {8, 0}, {0, -1}, {0, 8}, {100, 100}, {-5, 3}};
  for (auto [b, i] : outside) {
    SCOPED_TRACE(testing::Message() << b << "," << i);
    EXPECT_FALSE(ll.set_sBytesState(b, i, true));
    EXPECT_FALSE(ll.set_sBytesBitInUse(b, i, false));
    EXPECT_FALSE(ll.set_sBytesChecking(b, i, TErrorChecking::ccService, true));
    EXPECT_FALSE(ll.set_sBytesCheckingForAll(b, i, true));
    EXPECT_FALSE(ll.set_sBytesDescription(b, i, u"x"));
    EXPECT_FALSE(ll.set_sBytesDescription(b, i, 1, u"x"));
    // A refused read gives the same false or empty text as a cleared bit, so only the setters tell
    // the caller that an index was wrong.
    EXPECT_FALSE(ll.get_sBytesState(b, i));
    EXPECT_FALSE(ll.get_sBytesBitInUse(b, i));
    EXPECT_FALSE(ll.get_sBytesCheckingFor(b, i, TErrorChecking::ccService));
    EXPECT_EQ(ll.get_sBytesDescription(b, i), u"");
    EXPECT_EQ(ll.get_sBytesDescription(b, i, 0), u"");
  }
  EXPECT_FALSE(ll.table().get_ByteInUse(8));
  EXPECT_FALSE(ll.table().get_ByteInUse(-1));
  // The object view answers a bad index with a null pointer, which a caller must check before
  // chaining to Bit().
  EXPECT_EQ(ll.statusBytes().Byte(8), nullptr);
  EXPECT_EQ(ll.statusBytes().Byte(0)->Bit(8), nullptr);
}

TEST(LowLevel, DescriptionLanguageSlots) {
  TLowLevel ll;
  ll.set_sBytesDescription(1, 2, 0, u"bg");
  ll.set_sBytesDescription(1, 2, 1, u"en");
  ll.set_sBytesDescription(1, 2, 2, u"ru");
  EXPECT_EQ(ll.get_sBytesDescription(1, 2), u"en");
  EXPECT_EQ(ll.get_sBytesDescription(1, 2, 2), u"ru");
  // There are three slots, 0 to 2. A higher number falls back to slot 0, for reading here and for
  // writing below, where slot 7 replaces "bg" and leaves "en" alone.
  EXPECT_EQ(ll.get_sBytesDescription(1, 2, 3), u"bg");
  EXPECT_EQ(ll.get_sBytesDescription(1, 2, 4), u"bg");
  ll.set_sBytesDescription(1, 2, 7, u"slot0");
  EXPECT_EQ(ll.get_sBytesDescription(1, 2, 0), u"slot0");
  EXPECT_EQ(ll.get_sBytesDescription(1, 2, 1), u"en");
}

TEST(LowLevel, StateReachesTheMirrorAtOnceFlagsOnlyOnRefresh) {
  TLowLevel ll;
  EXPECT_TRUE(ll.set_sBytesCheckingForAll(2, 3, true));
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(ll.get_sBytesCheckingFor(2, 3, static_cast<TErrorChecking>(c)));
  // This reference is used to the end of the test, so the refresh and the reset must update the
  // mirror's bit in place and not replace the object.
  const TStatusBit& m = ll.statusBytes().Byte_2().Bit_3();
  EXPECT_FALSE(m.Error_ForEndUser());
  EXPECT_TRUE(ll.set_sBytesState(2, 3, true));
  EXPECT_TRUE(m.CurrentState());
  // Setting the format already in force still has to refresh the mirror; an early return for an
  // equal value would leave the flags behind.
  ll.set_ProtocolType(ll.ProtocolType());
  EXPECT_TRUE(m.Error_ForEndUser());
  EXPECT_TRUE(m.Error_ForProduction());
  ll.init_Statuses();
  EXPECT_FALSE(m.Error_ForEndUser());
  EXPECT_FALSE(m.CurrentState());
}

TEST(LowLevel, AssignCopiesFormatCaseAndLanguageNotBits) {
  TLowLevel src, dst;
  src.set_ProtocolType(TPacketFormat::protocol_Type2);
  src.set_errorCheckType(TErrorChecking::ccService);
  src.statusBytes().set_Language(TErrorLanguages::Russian);
  src.set_sBytesDescription(0, 0, u"copied?");
  dst.Assign(src);
  EXPECT_EQ(dst.ProtocolType(), TPacketFormat::protocol_Type2);
  EXPECT_EQ(dst.errorCheckType(), TErrorChecking::ccService);
  EXPECT_EQ(dst.statusBytes().Language(), TErrorLanguages::Russian);
  // Byte 7 is in use only under the eight-byte format, so this shows that Assign brought the
  // mirror up to date too.
  EXPECT_TRUE(dst.statusBytes().Byte_7().InUse());
  EXPECT_EQ(dst.get_sBytesDescription(0, 0), u"Status bit[0,0]");
}

// Gives each file test a fresh description that points at its own temporary folder. Members are
// destroyed in reverse order, so ll goes while tmp still exists.
class StatusFile : public ::testing::Test {
 protected:
  void SetUp() override { ll.set_descriptionsFolder(tmp.folder()); }
  TempFolder tmp;
  TLowLevel ll;
};

TEST_F(StatusFile, SaveAndLoadKeepEachBitsFlagsForTheCaseInForce) {
  for (TErrorChecking level : {TErrorChecking::ccEndUser, TErrorChecking::ccService}) {
    SCOPED_TRACE(static_cast<int>(level));
    // One object serves both rounds, so the reset keeps the first level's flags out of the second.
    ll.init_Statuses();
    ll.set_errorCheckType(level);
    ll.set_sBytesChecking(0, 7, level, true);
    ll.set_sBytesChecking(3, 0, level, true);
    // The file has one check value per bit, taken from the case in force. If the cases were
    // merged, bit (4,4) would come back flagged and fail the loop below.
    ll.set_sBytesChecking(4, 4, TErrorChecking::ccProduction, true);  // another case
    ll.set_sBytesDescription(3, 0, 1, u"Грешка в паметта");
    ASSERT_TRUE(ll.saveToFile(u"status.txt"));
    EXPECT_EQ(ll.table().lastError(), 0);

    TLowLevel other;
    other.set_descriptionsFolder(tmp.folder());
    // The level must be set before loading, because the check values go into the case in force at
    // that moment.
    other.set_errorCheckType(level);
    // Saving as .txt and loading as .ini meet in the same file, since the given extension is
    // replaced by .ini.
    ASSERT_TRUE(other.loadFromFile(u"status.ini"));
    for (int b = 0; b < 6; ++b) {
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(other.get_sBytesCheckingFor(b, i, level), (b == 0 && i == 7) || (b == 3 && i == 0)) << b << "," << i;
      }
    }
    // The slot-1 text comes back in slot 0.
    EXPECT_EQ(other.get_sBytesDescription(3, 0, 0), u"Грешка в паметта");
  }
}

TEST_F(StatusFile, SavedFileLayout) {
  ll.set_sBytesChecking(5, 7, TErrorChecking::ccEndUser, true);
  ASSERT_TRUE(ll.saveToFile(u"layout"));
  platform::IniFile ini(platform::toUtf8(tmp.folder()) + "/layout.ini");
  // Six bytes in use times eight bits give 48 keys per section; bytes out of use are not written.
  EXPECT_EQ(ini.ReadSection(u"CheckForError").size(), 48u);
  EXPECT_EQ(ini.ReadSection(u"Descriptions").size(), 48u);
  EXPECT_EQ(ini.ReadString(u"CheckForError", u"Bit[5,7].Check", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"CheckForError", u"Bit[0,0].Check", u""), u"0");
  EXPECT_EQ(ini.ReadString(u"Descriptions", u"Bit[2,5].Description", u""), u"Status bit[2,5]");
  EXPECT_FALSE(ini.ValueExists(u"CheckForError", u"Bit[6,0].Check"));
}

TEST_F(StatusFile, MissingKeysClearTheFlagAndGiveTheDefaultText) {
  ll.set_sBytesCheckingForAll(1, 1, true);
  // No such file exists, yet loading succeeds: each missing key takes its default, so the result
  // does not tell the caller that the file was absent. Only the case in force is cleared, and only
  // slot 0 gets the default text.
  ASSERT_TRUE(ll.loadFromFile(u"absent.ini"));
  EXPECT_FALSE(ll.get_sBytesCheckingFor(1, 1, TErrorChecking::ccEndUser));
  EXPECT_TRUE(ll.get_sBytesCheckingFor(1, 1, TErrorChecking::ccService));
  EXPECT_EQ(ll.get_sBytesDescription(1, 1, 0), u"Meaning of Bit[1,1]");
  EXPECT_EQ(ll.get_sBytesDescription(1, 1, 1), u"Status bit[1,1]");
}

TEST_F(StatusFile, FileAlwaysLiesInTheDescriptionsFolder) {
  const std::u16string folder = ll.descriptionsFolder();
  ASSERT_EQ(folder.back(), u'/');
  // Just the base name survives: "sub/dir/name.txt" loses its folders and extension and becomes
  // "name.ini" in the descriptions folder.
  EXPECT_EQ(ll.table().statusFilePath(u"sub/dir/name.txt"), platform::toUtf8(folder) + "name.ini");
  EXPECT_EQ(ll.table().statusFilePath(u"plain"), platform::toUtf8(folder) + "plain.ini");
}

TEST_F(StatusFile, OtherFormatsTouchNoFile) {
  ll.set_fileFormat(TStatusFileFormats::sft_XML);
  EXPECT_FALSE(ll.saveToFile(u"x"));
  EXPECT_FALSE(ll.loadFromFile(u"x"));
  // An empty folder shows that the save was refused before any file was created.
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

TEST_F(StatusFile, UnwritableFileSetsTheFileError) {
  fs::create_directory(tmp.path / "taken.ini");  // a folder where the file should go
  // A directory on the target path makes the write fail even for a user whose rights override file
  // permissions.
  EXPECT_FALSE(ll.saveToFile(u"taken"));
  EXPECT_EQ(ll.table().lastError(), -33000);
}

TEST(DescriptionsFolder, BlankChangesNothingAndAFolderGetsItsDelimiter) {
  TempFolder tmp;
  TLowLevel ll;
  ll.set_descriptionsFolder(u"   ");
  EXPECT_EQ(ll.descriptionsFolder(), u"");
  ll.set_descriptionsFolder(tmp.folder() + u"/new/deeper");
  EXPECT_EQ(ll.descriptionsFolder(), tmp.folder() + u"/new/deeper/");
  EXPECT_TRUE(fs::is_directory(tmp.path / "new" / "deeper"));
  // The first blank call could not tell "keep" from "reset", as the folder was empty anyway; this
  // one can.
  ll.set_descriptionsFolder(u"   ");
  EXPECT_EQ(ll.descriptionsFolder(), tmp.folder() + u"/new/deeper/");
}

}  // namespace
}  // namespace varnik::device
