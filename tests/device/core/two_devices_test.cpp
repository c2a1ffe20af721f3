// Two device components on two threads, each against its own simulator (one over loopback
// TCP, one over a pseudo-terminal), both logging their traffic into one connector log: every
// command gets its own answer, no log line is lost or torn, and each thread's time texts
// follow its own formats. Run under ThreadSanitizer this shows that what the components
// share (format settings, the log file, the catalogue) is safe across threads.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/temp_folder.hpp"
#include "device_rig.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {
namespace {

using sim::type2_fields;

TEST(TwoDevices, RunOnTwoThreadsWithoutSharingTheirState) {
  test_files::TempFolder logs;
  DeviceRig tcp(Transport::Tcp, TPacketFormat::protocol_Type2);
  DeviceRig pty(Transport::Pty, TPacketFormat::protocol_Type2, 49);
  constexpr int kCommands = 25;
  DeviceRig* rigs[] = {&tcp, &pty};
  for (DeviceRig* rig : rigs) {
    rig->dev().add_DefaultDelimiters();
    rig->sim().set_handler([](std::uint16_t, const std::string& data) { return type2_fields(0, {data}); });
    TSniffer& s = rig->sniffer();
    s.set_calc_Header_ToDevice(true);
    s.set_calc_Header_FromDevice(true);
    s.set_calc_FullRows(true);
    s.set_logFolder(logs.folder() + u"/");
    s.set_logFileName(u"connector_log.txt");
    s.set_saveToFile_isOn(true);
    rig->activateSniffer();
    ASSERT_EQ(rig->open(), 0);
  }

  struct Outcome {
    int good = 0;
    std::u16string lastTime;
  };
  Outcome outcomes[2];
  auto worker = [&](int index, char16_t dateSeparator) {
    DeviceRig& rig = *rigs[index];
    platform::formatSettings().DateSeparator = dateSeparator;
    platform::formatSettings().ShortDateFormat = u"dd/mm/yyyy";
    rig.dev().OnSendCommand = [&](TFiscalDevice*, bool, std::int64_t, const std::u16string&, const std::u16string&,
                                  const std::u16string&, const std::u16string&, const std::u16string&,
                                  const std::u16string& time,
                                  const std::u16string&) { outcomes[index].lastTime = time; };
    for (int i = 0; i < kCommands; ++i) {
      const std::u16string input = platform::intToStr(index * 1000 + i);
      std::u16string out;
      if (rig.command(0x31, input, &out) && out == u"0\t" + input) ++outcomes[index].good;
    }
  };
  std::thread a(worker, 0, u'-');
  std::thread b(worker, 1, u'/');
  a.join();
  b.join();

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(outcomes[i].good, kCommands) << i;
    // "dd?mm?yyyy hh:mm:ss:zzz": the thread's date separator, the exchange's time format.
    ASSERT_EQ(outcomes[i].lastTime.size(), 23u) << i;
    EXPECT_EQ(outcomes[i].lastTime[2], i == 0 ? u'-' : u'/');
    EXPECT_EQ(outcomes[i].lastTime[19], u':');
  }
  EXPECT_EQ(platform::formatSettings().DateSeparator, u'.');  // this thread's own stayed

  // Every exchange logs two lines (text and hex) per direction; each line is whole.
  std::istringstream log(test_files::readFile(logs.path / "connector_log.txt"));
  int lines = 0;
  for (std::string line; std::getline(log, line);) {
    ++lines;
    EXPECT_EQ(line.back(), '\r') << line;
  }
  // The opening status command of each component is logged as well.
  EXPECT_EQ(lines, 2 * (kCommands + 1) * 4);
}

}  // namespace
}  // namespace varnik::device::testing
