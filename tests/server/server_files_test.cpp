// The varnik-server process and its files: a file-size limit makes a save fail, not the
// process end; and at start the server removes the temporary files that atomic writes of a
// killed server left in its own folders. Each server ends with status 0 and no sanitizer's
// report in its standard error.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/bus_rig.hpp"

namespace varnik::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kIface = "org.varnik.IVARNIK_FBH21";

class ServerFiles : public ::testing::Test {
 protected:
  ServerFiles() {
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::setenv("HOME", root.path.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root.path / "data").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  }
  fs::path base() const { return root.path / "app" / "ZER_UZE"; }
  // An object of the server, once the server serves.
  std::string create(BusClient& client) { return client.createWhenServing("VARNIK_FBH21"); }
  std::int32_t callInt(BusClient& client, const std::string& path, const char* member,
                       const std::function<void(sd_bus_message*)>& args = nullptr) {
    return client.callInt("org.varnik.Server", path.c_str(), kIface, member, args);
  }

  TempDir root;
  PrivateBus bus;
};

// With a file-size limit below the settings file the save fails with EFBIG: the member
// reports it and the server serves on (SIGXFSZ would end it mid-call). The limit holds for
// the file that keeps its standard error too; its exit status still tells a report.
TEST_F(ServerFiles, AFileSizeLimitFailsTheSaveAndTheServerServesOn) {
  fs::create_directories(base() / "Settings");
  std::ofstream(base() / "Readme.txt") << "kept";
  std::ofstream(base() / "Settings" / "settings.ini") << "[fbhZarn_COMServer]\nTracking_RowLimit=200\n";
  ServerProcess server({VARNIK_SERVER_PATH, "/Automation"});
  const rlimit limit{16, 16};
  ASSERT_EQ(::prlimit(server.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  BusClient client(bus.address());
  const std::string path = create(client);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(
      callInt(client, path, "set_TrackingMode_RowLimit", [](sd_bus_message* m) { sd_bus_message_append(m, "i", 321); }),
      -1);
  EXPECT_EQ(callInt(client, path, "trackingMode_RowLimit"), 200) << "the value the file keeps";
  EXPECT_EQ(readFile(base() / "Settings" / "settings.ini"), "[fbhZarn_COMServer]\nTracking_RowLimit=200\n");
  ASSERT_TRUE(client.callOk("org.varnik.Server", path.c_str(), "org.varnik.Object", "Release"));
  EXPECT_EQ(server.waitFor(10s), 0) << "the server ends after the last release";
}

// Stale temporary files of atomic writes go at start, in the base folder's tree, the
// program's log folder and, for the tracking log's own name only, the tracking folder the
// settings name; a fresh one (another server may be writing it) and other files stay.
TEST_F(ServerFiles, AtStartTheServerRemovesStaleTemporaryFilesOfItsOwnWrites) {
  const fs::path user = root.path / "user";
  fs::create_directories(base() / "Settings");
  fs::create_directories(base() / "VARNIK_Log");
  fs::create_directories(root.path / "data" / "Log" / "varnik-server");
  fs::create_directories(user);
  std::ofstream(base() / "Settings" / "settings.ini")
      << "[fbhZarn_COMServer]\nTracking_Mode_Path=" << user.string() << "/\nTracking_Mode_FileName=trace.txt\n";
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  auto make = [&](const fs::path& p, bool stale) {
    std::ofstream(p) << "x";
    if (stale) fs::last_write_time(p, old);
    return p;
  };
  const fs::path gone[] = {make(base() / "Settings" / "settings.ini.tmpAbC123", true),
                           make(base() / "VARNIK_Log" / "varnik_Log.txt.tmp9zY8xW", true),
                           make(root.path / "data" / "Log" / "varnik-server" / "connectorLog.txt.tmpQQQQQQ", true),
                           make(user / "trace.txt.tmpAAAAAA", true)};
  const fs::path kept[] = {make(base() / "Settings" / "settings.ini.tmpFresh1", false),
                           make(user / "report.txt.tmpAAAAAA", true), make(user / "notes.tmp", true)};
  ServerProcess server({VARNIK_SERVER_PATH, "/Automation"});
  BusClient client(bus.address());
  const std::string path = create(client);
  ASSERT_FALSE(path.empty());
  for (const fs::path& p : gone) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  ASSERT_TRUE(client.callOk("org.varnik.Server", path.c_str(), "org.varnik.Object", "Release"));
  EXPECT_EQ(server.waitFor(10s), 0) << "the server ends after the last release";
}

}  // namespace
}  // namespace varnik::testing
