// A folder that the test cannot write into for as long as the guard lives: its mode
// becomes 0555, and a test that runs as root gives up its file-system privileges on this
// thread (setfsuid), so that the mode counts for it as well. Files in it stay readable.
#pragma once

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace varnik::device::test_files {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
    ::chmod(folder_.c_str(), 0555);
    if (::geteuid() == 0) {
      ::setfsuid(65534);
      dropped_ = true;
    }
  }
  ~ReadOnlyFolder() {
    if (dropped_) ::setfsuid(0);
    ::chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
  bool dropped_ = false;
};

}  // namespace varnik::device::test_files
