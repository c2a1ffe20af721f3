#include "device/description/folder_setting.hpp"

#include <sys/stat.h>

#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace varnik::device {

std::u16string trimBlanks(std::u16string_view text) { return std::u16string(platform::trim(text)); }

bool folderExists(std::u16string_view folder) {
  if (folder.empty()) return false;
  struct stat st {};
  return ::stat(platform::toUtf8(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string existingOrCreatedFolder(std::u16string_view value) {
  std::u16string folder(value);
  if (folder.empty()) return {};
  if (folder.back() != u'/') folder += u'/';
  if (folderExists(folder)) return folder;
  if (platform::Folders::forceDirectories(folder) && folderExists(folder)) return folder;
  return {};
}

}  // namespace varnik::device
