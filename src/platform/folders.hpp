// User and system folders on the XDG base directories. Paths use "/" and a folder ends
// with "/"; an empty or blank path means "./".
#pragma once

#include <optional>
#include <string>

namespace varnik::platform {

struct Folders {
  // $HOME, or nothing when it is not set.
  static std::optional<std::u16string> home();
  // $XDG_CONFIG_HOME, else $HOME/.config/.
  static std::optional<std::u16string> configHome();
  // $XDG_DATA_HOME, else $HOME/.local/share/ (the user's application data).
  static std::optional<std::u16string> dataHome();
  // $XDG_STATE_HOME, else $HOME/.local/state/.
  static std::optional<std::u16string> stateHome();
  // Common application data: $VARNIK_COMMON_APPDATA, else the data home.
  static std::optional<std::u16string> commonAppData();
  // An XDG user directory ("DOCUMENTS", "DESKTOP", ...) from user-dirs.dirs, else $HOME/.
  static std::optional<std::u16string> userDir(const std::string& name);

  // The running program file (from /proc/self/exe) and its folder.
  static std::u16string programPath();
  static std::u16string programFolder();
  static std::u16string programFileName();

  // A folder with exactly one trailing "/"; empty or blank gives "./".
  static std::u16string withDelimiter(std::u16string_view folder);
  // Creates a folder with its missing parents; true when it exists afterwards.
  static bool forceDirectories(std::u16string_view folder);
};

}  // namespace varnik::platform
