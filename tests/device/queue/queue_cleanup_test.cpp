// Clean-up and errors: automatic deletion of old transactions on a shifted clock, the bound
// of the error list, and the error file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.hpp"
#include "device/sniffers/read_only_folder.hpp"
#include "queue_host.hpp"

namespace varnik::device::testing {
namespace {

namespace fs = std::filesystem;
using namespace common::result_codes;
using S = TTQItemStatus;
using test_files::readFile;
using test_files::TempFolder;

// With the defaults (7 and 1440 minutes) a transaction that ran goes 7 minutes after its
// run; any other once its creation lies 7 + 1440 minutes back.
TEST(QueueCleanUp, OldTransactionsGoAfterTheirThresholds) {
  // The clock is declared before the host so that the queue is built and destroyed while the
  // shifted time is in force. Both transactions are created at minute 0.
  ShiftedClock clock;
  QueueHost host;
  const std::u16string ran = host.transaction({u"48"});
  const std::u16string waiting = host.transaction({u"48"});
  clock.advance(5);
  ASSERT_EQ(host.queue.execute_Transaction(ran), 0);  // runs at minute 5
  // The header's time moves from creation to the run, which is why the two transactions are
  // measured from different starting points below.
  EXPECT_EQ(host.header(ran).eDateTime(), clock.at(5));

  // The minutes count from the start of the test, not from the step before.
  struct Step {
    int minute;
    bool ranStays, waitingStays;
  };
  // Both limits are exclusive. The run at minute 5 plus 7 gives 12, where the transaction still
  // stays, and it goes at 13. The waiting one stays at 7 + 1440 = 1447 and goes at 1448.
  const Step steps[] = {{12, true, true}, {13, false, true}, {1447, false, true}, {1448, false, false}};
  int minute = 5;
  for (const Step& s : steps) {
    // advance() adds to the shift already made, so the difference is passed: from 5 to 12 it moves
    // the clock by 7.
    clock.advance(s.minute - minute);
    minute = s.minute;
    SCOPED_TRACE(s.minute);
    // The result is 0 whether or not something was old enough to delete.
    EXPECT_EQ(host.queue.delete_OldTransactions(), 0);
    EXPECT_EQ(host.queue.find_TransactionIndex(ran) >= 0, s.ranStays);
    EXPECT_EQ(host.queue.find_TransactionIndex(waiting) >= 0, s.waitingStays);
  }
}

TEST(QueueCleanUp, RunningATransactionCleansUpFirst) {
  ShiftedClock clock;
  QueueHost host;
  const std::u16string old = host.transaction({u"48"});
  ASSERT_EQ(host.queue.execute_Transaction(old), 0);
  // Eight minutes after its run the old transaction is just past the limit of 7. The fresh one is
  // created after the shift, so its own age is zero.
  clock.advance(8);
  const std::u16string fresh = host.transaction({u"48"});

  // Switched off, clean-up does nothing on either path: not as part of a run and not when asked
  // for directly. Both transactions are still counted.
  host.queue.AutoDelete().set_Active(false);
  EXPECT_EQ(host.queue.execute_Transaction(u"none"), kHeaderNotFound);
  EXPECT_EQ(host.queue.delete_OldTransactions(), 0);
  EXPECT_EQ(host.queue.Headers().Count(), 2);

  host.queue.AutoDelete().set_Active(true);
  // The count falls from 2 to 1 through this call alone, as no explicit clean-up follows the
  // switch. The transaction being run must survive the deletion that precedes it.
  EXPECT_EQ(host.queue.execute_Transaction(fresh), 0);
  EXPECT_EQ(host.queue.Headers().Count(), 1);
  EXPECT_EQ(host.queue.find_TransactionIndex(old), -1);
}

TEST(QueueCleanUp, AnExecutingTransactionIsNeverDeleted) {
  ShiftedClock clock;
  QueueHost host;
  const std::u16string busy = host.transaction({u"48"});
  // The status is set by hand because no run is in progress here. 2000 minutes lie beyond both
  // limits, so the status is the one thing that keeps the transaction.
  host.header(busy).set_ItemStatus(S::sis_Executing);
  clock.advance(2000);
  // An old transaction that has to stay is reported as a failure, not passed over with 0.
  EXPECT_EQ(host.queue.delete_OldTransactions(), kCannotDeleteOld);
  EXPECT_EQ(host.code(), kCannotDeleteOld);
  EXPECT_EQ(host.queue.Headers().Count(), 1);
}

TEST(QueueCleanUp, ErrorListNeverExceedsItsLimit) {
  QueueHost host;
  host.queue.LastErrors().set_Limit(3);  // kept as 8
  // The queue has no transactions, so each call fails and adds one record. Twenty failures
  // overflow the list of 8.
  for (int i = 0; i < 20; ++i) host.queue.execute_Transaction(u"none");
  // The identifiers are copied out, so the next failure cannot change what is compared: after[0]
  // to after[6] must equal before[1] to before[7].
  const std::vector<std::u16string> before = host.errorIds();
  ASSERT_EQ(before.size(), 8u);
  host.queue.execute_Transaction(u"none");
  const std::vector<std::u16string> after = host.errorIds();
  ASSERT_EQ(after.size(), 8u);
  // The oldest went; the others moved up by one.
  EXPECT_EQ(std::vector<std::u16string>(after.begin(), after.end() - 1),
            std::vector<std::u16string>(before.begin() + 1, before.end()));
}

// GoogleTest builds a new fixture for each test, so a test starts with an empty folder and an
// empty error list. The host is declared last and therefore goes before the folder does.
class ErrorFile : public ::testing::Test {
 protected:
  std::u16string path() const { return platform::fromUtf8((tmp.path / "errors.csv").string()); }
  std::string file() const { return readFile(tmp.path / "errors.csv"); }

  TempFolder tmp;
  QueueHost host;
};

// Seventeen columns: nine named ones and sb0 to sb7. Each is quoted and followed by a semicolon,
// the last one included, and the line ends in CR LF.
constexpr char kColumns[] =
    "\"ID\";\"HeaderID\";\"eDateTime\";\"ErrorCode\";\"ErrorMessage\";\"ScriptID\";\"Command\";\"Input\";"
    "\"Output\";\"sb0\";\"sb1\";\"sb2\";\"sb3\";\"sb4\";\"sb5\";\"sb6\";\"sb7\";\r\n";

TEST_F(ErrorFile, NoRecordsWriteTheColumnLineIntoANewFileOnly) {
  EXPECT_EQ(host.queue.save_Errors_ToFile(path()), kNoErrors);
  EXPECT_EQ(file(), kColumns);
  // The temporary stream closes at the end of this statement, so the new content is on disk before
  // the queue looks at the file.
  std::ofstream(tmp.path / "errors.csv") << "kept\r\n";
  EXPECT_EQ(host.queue.save_Errors_ToFile(path()), kNoErrors);
  EXPECT_EQ(file(), "kept\r\n");
}

TEST_F(ErrorFile, RecordsAreAppendedAndStayInTheList) {
  const std::u16string id = host.transaction({u"48,a"});
  // The simulator answers whatever command comes with this error code, which is why the same
  // number is later expected as the record's output too.
  host.rig.sim().set_handler([](std::uint16_t, const std::string&) { return sim::type2_fields(-101003); });
  ASSERT_EQ(host.queue.execute_Transaction(id), -101003);
  // The command's record, then the transaction's.
  ASSERT_EQ(host.queue.LastErrors().Count(), 2);
  const std::int32_t saved = host.errors.LastErrorCode();

  ASSERT_EQ(host.queue.save_Errors_ToFile(path()), 0);
  EXPECT_EQ(host.errors.LastErrorCode(), saved);  // the file is no operation of the container
  ASSERT_EQ(host.queue.save_Errors_ToFile(path()), 0);
  EXPECT_EQ(host.queue.LastErrors().Count(), 2);

  platform::StringList lines;
  lines.set_Text(platform::fromUtf8(file()));
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(platform::toUtf8(lines[0]) + "\r\n", kColumns);
  EXPECT_EQ(lines[1], lines[3]);
  EXPECT_EQ(lines[2], lines[4]);
  const TTQErrorsItem& command = host.queue.LastErrors().List().Items(0);
  const TTQErrorsItem& transaction = host.queue.LastErrors().List().Items(1);
  std::vector<std::u16string> commandFields = {
      command.ID, id,        command.eDateTime.text(), u"-101003", command.ErrorMessage, host.item(id, 0).ID(), u"48",
      u"a",       u"-101003"};
  commandFields.insert(commandFields.end(), command.sb.begin(), command.sb.end());
  // A transaction's record belongs to no single command: its script identifier is empty, its
  // command is 0, and input, output and the eight sb fields are empty.
  const std::vector<std::u16string> transactionFields = {transaction.ID,
                                                         id,
                                                         transaction.eDateTime.text(),
                                                         u"-101003",
                                                         transaction.ErrorMessage,
                                                         u"",
                                                         u"0",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u"",
                                                         u""};
  platform::StringList fields;
  // The list is reused for the second line, so the parser must replace its content. The semicolon
  // after the last field must not yield an eighteenth entry.
  ASSERT_EQ(common::TFDMisc::fill_CSV_ToList(lines[1], &fields), 0);
  EXPECT_EQ(fields.items(), commandFields);
  ASSERT_EQ(common::TFDMisc::fill_CSV_ToList(lines[2], &fields), 0);
  EXPECT_EQ(fields.items(), transactionFields);
}

// A record's texts may hold quotes and the file's delimiter, as receipt texts and answers
// do: each field of each line reads back whole, and the columns stay in place.
TEST_F(ErrorFile, QuotesAndDelimitersInValuesReadBackWhole) {
  // A command the device does not answer leaves a record with its input.
  host.rig.dev().set_repeatCount(1);
  // The simulator stays silent for command 96, so the run ends in a time-out.
  host.rig.sim().push_fault(sim::Fault::silence().for_command(96));
  const std::u16string id = host.transaction({u"96,Q\"x;y\t"});
  EXPECT_EQ(host.queue.execute_Transaction(id), kTimeOut);
  TTQErrorsList& records = host.queue.LastErrors().List();
  ASSERT_EQ(records.Count(), 2);
  // Only the first comma separates the command number from its input. The quote, semicolon and tab
  // must arrive unchanged, or the file comparison would test a simpler text.
  ASSERT_EQ(records.Items(0).Input, u"Q\"x;y\t");
  // The texts of a record can be written, as a device's answer and message could read.
  records.Items(1).Output = u"0\tA;\"B\"";
  records.Items(1).ErrorMessage = u"The status is still \"executing\"; try later.";

  ASSERT_EQ(host.queue.save_Errors_ToFile(path()), 0);
  platform::StringList lines;
  lines.set_Text(platform::fromUtf8(file()));
  ASSERT_EQ(lines.Count(), 3);
  for (int i = 0; i < records.Count(); ++i) {
    SCOPED_TRACE(i);
    const TTQErrorsItem& e = records.Items(i);
    std::vector<std::u16string> expected = {
        e.ID,           e.HeaderID, e.eDateTime.text(),        platform::intToStr(e.ErrorCode),
        e.ErrorMessage, e.ScriptID, platform::intToStr(e.CMD), e.Input,
        e.Output};
    expected.insert(expected.end(), e.sb.begin(), e.sb.end());
    platform::StringList fields;
    ASSERT_EQ(common::TFDMisc::fill_CSV_ToList(lines[i + 1], &fields), 0);
    EXPECT_EQ(fields.items(), expected);
  }
}

TEST_F(ErrorFile, FailedWriteLeavesTheOldFileWhole) {
  host.queue.execute_Transaction(u"none");
  ASSERT_EQ(host.queue.save_Errors_ToFile(path()), 0);
  const std::string before = file();
  {
    // The block limits the life of the read-only guard, so it has ended before the file is
    // compared and the folder is removed.
    test_files::ReadOnlyFolder readOnly(tmp.path);
    EXPECT_EQ(host.queue.save_Errors_ToFile(path()), kFileAccessDenied);
  }
  EXPECT_EQ(file(), before);
  // A parent folder that does not exist is not created; the result is the same code as for a
  // folder that refuses writing.
  EXPECT_EQ(host.queue.save_Errors_ToFile(platform::fromUtf8((tmp.path / "missing" / "e.csv").string())),
            kFileAccessDenied);
}

}  // namespace
}  // namespace varnik::device::testing
