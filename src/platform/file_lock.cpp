#include "platform/file_lock.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace varnik::platform {

namespace {

std::string fileKey(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  return p.lexically_normal().string();
}

}  // namespace

std::unique_lock<std::mutex> lockFile(const std::string& path) {
  static std::mutex tableMutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> table;
  std::mutex* file;
  {
    std::lock_guard lock(tableMutex);
    auto& slot = table[fileKey(path)];
    if (!slot) slot = std::make_unique<std::mutex>();
    file = slot.get();
  }
  return std::unique_lock<std::mutex>(*file);
}

}  // namespace varnik::platform
