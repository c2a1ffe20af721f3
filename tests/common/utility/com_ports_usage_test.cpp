#include "common/utility/com_ports_usage.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "common/utility/fd_misc.hpp"
#include "support/temp_folder.hpp"
#include "support/pty_pair.hpp"

namespace varnik::common {
namespace {

using device::test_files::TempFolder;
using platform::StringList;
using testing::PtyPair;
using testing::ScopedEnv;
using Items = std::vector<std::u16string>;

// The numbered devices live in a folder of the test's own, so the machine's ports do not
// show; its nodes are plain files, like phantom ttyS nodes without a UART behind them.
class ComPorts : public ::testing::Test {
 protected:
  ComPorts() : ports((dir.path / "ttyS").string()) {
    for (int k : {0, 1, 2, 6}) std::ofstream(dir.path / ("ttyS" + std::to_string(k))) << "";
  }
  TempFolder dir;
  TComPortsUsage ports;
};

TEST_F(ComPorts, NoPortsGiveAnEmptyListAndFalse) {
  StringList list{u"stale"};
  EXPECT_FALSE(ports.fill_List(&list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(ports.fill_List(nullptr));
}

TEST_F(ComPorts, MappedPseudoTerminalsInAscendingOrder) {
  PtyPair p3, p7, p10;
  ASSERT_TRUE(p3.ok() && p7.ok() && p10.ok());
  ScopedEnv com10{"VARNIK_COM10", p10.slavePath()};
  ScopedEnv com7{"VARNIK_COM7", p7.slavePath()};
  ScopedEnv com3{"VARNIK_COM3", p3.slavePath()};
  ScopedEnv missing{"VARNIK_COM5", (dir.path / "no-such-device").string()};
  ScopedEnv plainFile{"VARNIK_COM6", (dir.path / "ttyS0").string()};
  StringList list;
  EXPECT_TRUE(ports.fill_List(&list));
  EXPECT_EQ(list.items(), (Items{u"COM 3", u"COM 7", u"COM 10"}));

  TFDMisc misc;
  EXPECT_FALSE(misc.fill_ComPortsCombo());  // no choice to fill
  StringList combo{u"stale"};
  misc.set_comPortsCombo(&combo);
  EXPECT_TRUE(misc.fill_ComPortsCombo());  // the machine's own ports, and the three mapped ones
  EXPECT_GE(combo.IndexOf(u"COM 3"), 0);
  EXPECT_LT(combo.IndexOf(u"COM 3"), combo.IndexOf(u"COM 7"));
  EXPECT_LT(combo.IndexOf(u"COM 7"), combo.IndexOf(u"COM 10"));
  EXPECT_EQ(combo.IndexOf(u"stale"), -1);
}

TEST(ComPortsText, NumberFromAName) {
  struct Case {
    const char16_t* text;
    int port;
  };
  const Case cases[] = {
      {u"COM 7", 7},
      {u"COM7", 7},
      {u"  COM 12 ", 12},
      {u"7", 7},
      {u"  ", -1},
      {u"", -1},
      {u"COM", -1},
      {u"COMx", -1},
      {u"com 7", -1},
      {u"COM 7a", -1},
      {u"COM 99999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(TComPortsUsage::calculate_FromText(c.text), c.port) << platform::toUtf8(c.text);
}

}  // namespace
}  // namespace varnik::common
