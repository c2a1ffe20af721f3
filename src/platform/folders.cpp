#include "platform/folders.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/text.hpp"

namespace varnik::platform {
namespace {

std::optional<std::u16string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return fromUtf8(v);
}

std::optional<std::u16string> xdg(const char* name, const char16_t* fallback) {
  if (auto v = env(name); v && !v->empty() && (*v)[0] == u'/') return Folders::withDelimiter(*v);
  auto h = Folders::home();
  if (!h) return std::nullopt;
  return *h + fallback;
}

bool isBlank(std::u16string_view s) {
  for (char16_t c : s) {
    if (c != u' ' && c != u'\t') return false;
  }
  return true;
}

}  // namespace

std::u16string Folders::withDelimiter(std::u16string_view folder) {
  if (isBlank(folder)) return u"./";
  std::u16string out(folder);
  if (out.back() != u'/') out.push_back(u'/');
  return out;
}

std::optional<std::u16string> Folders::home() {
  auto h = env("HOME");
  if (!h) return std::nullopt;
  return withDelimiter(*h);
}

std::optional<std::u16string> Folders::configHome() { return xdg("XDG_CONFIG_HOME", u".config/"); }
std::optional<std::u16string> Folders::dataHome() { return xdg("XDG_DATA_HOME", u".local/share/"); }
std::optional<std::u16string> Folders::stateHome() { return xdg("XDG_STATE_HOME", u".local/state/"); }

std::optional<std::u16string> Folders::commonAppData() {
  if (auto v = env("VARNIK_COMMON_APPDATA")) return withDelimiter(*v);
  return dataHome();
}

std::optional<std::u16string> Folders::userDir(const std::string& name) {
  auto h = home();
  if (!h) return std::nullopt;
  auto cfg = configHome();
  if (cfg) {
    // Lines look like XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::ifstream in(toUtf8(*cfg) + "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_" + name + "_DIR=";
    while (std::getline(in, line)) {
      if (line.compare(0, key.size(), key) != 0) continue;
      std::string v = line.substr(key.size());
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      std::u16string path = fromUtf8(v);
      if (path.compare(0, 6, u"$HOME/") == 0)
        path = *h + path.substr(6);
      else if (path == u"$HOME")
        path = *h;
      if (!path.empty() && path[0] == u'/') return withDelimiter(path);
    }
  }
  return h;
}

std::u16string Folders::programPath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return u"varnik";
  return fromUtf8(std::string_view(buf, static_cast<std::size_t>(n)));
}

std::u16string Folders::programFolder() {
  std::u16string p = programPath();
  std::size_t slash = p.rfind(u'/');
  return slash == std::u16string::npos ? u"./" : p.substr(0, slash + 1);
}

std::u16string Folders::programFileName() {
  std::u16string p = programPath();
  std::size_t slash = p.rfind(u'/');
  return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

bool Folders::forceDirectories(std::u16string_view folder) {
  std::string path = toUtf8(withDelimiter(folder));
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (part.empty() || part == "." || part == "..") continue;
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace varnik::platform
