#include "legacy/drivers/helpers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <stdexcept>

#include "common/errors/log_settings.hpp"
#include "platform/clock.hpp"
#include "platform/code_page.hpp"
#include "platform/file_io.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::legacy {

namespace {

// Runs `body`; any failure comes out as one std::runtime_error whose text is `prefix`
// followed by the inner message, so nested routines read "outer: inner: ...".
template <class Body>
void withPrefix(const char* prefix, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(prefix) + e.what());
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Field splitter

bool SplitKorvan(std::u16string_view text, std::u16string_view separator, platform::StringList* list) {
  if (list == nullptr || text.empty() || separator.empty()) return false;
  withPrefix("Exception in \"SplitKorvan\" metod : ", [&] {
    detail::splitAt(
        text, separator, [&](std::u16string_view piece) { list->Add(piece); }, true);
  });
  return true;
}

void CALC_NEXT_SEP(platform::StringList& pieces, std::u16string_view separator) {
  withPrefix("CALC_NEXT_SEP: ", [&] {
    platform::StringList next;
    for (const std::u16string& piece : pieces) {
      if (separator.empty() || piece.find(separator) == std::u16string::npos)
        next.Add(piece);
      else
        SplitKorvan(piece, separator, &next);
    }
    pieces = std::move(next);
  });
}

void WS2Strings(std::u16string_view text, platform::StringList& result, const platform::StringList& separators) {
  if (text.empty()) return;
  withPrefix("WS2Strings: ", [&] {
    platform::StringList pieces;
    pieces.Add(text);
    for (const std::u16string& s : separators) CALC_NEXT_SEP(pieces, s);
    for (const std::u16string& piece : pieces) result.Add(piece);
  });
}

// ---------------------------------------------------------------------------------------
// Version of the program

std::optional<VersionNumbers> programVersion() {
  return VersionNumbers{VARNIK_VERSION_MAJOR, VARNIK_VERSION_MINOR, VARNIK_VERSION_RELEASE, VARNIK_VERSION_BUILD};
}

void GetFileVersion(const std::optional<VersionNumbers>& info, std::int32_t& major, std::int32_t& minor,
                    std::int32_t& release, std::int32_t& build, std::u16string& text) {
  text.clear();
  if (!info) return;
  major = info->major;
  minor = info->minor;
  release = info->release;
  build = info->build;
  text = platform::intToStr(major) + u"." + platform::intToStr(minor) + u"." + platform::intToStr(release);
}

void GetFileVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release, std::int32_t& build,
                    std::u16string& text) {
  GetFileVersion(programVersion(), major, minor, release, build, text);
}

// ---------------------------------------------------------------------------------------
// Log writers

namespace {

constexpr std::uint32_t kLogCodePage = 1251;

std::mutex gUnitFolderMutex;
std::optional<std::u16string> gUnitFolder;

std::string pathOf(std::u16string_view folder, std::u16string_view fileName) {
  return platform::toUtf8(std::u16string(folder) + std::u16string(fileName));
}

std::u16string nowText() { return platform::dateTimeToStr(platform::localNow()); }

// Makes a log folder when it is missing; false when it cannot be made. (A folder named in
// the file name is not made.)
bool folderReady(std::u16string_view folder) {
  struct stat st {};
  if (::stat(platform::toUtf8(platform::Folders::withDelimiter(folder)).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return true;
  return platform::Folders::forceDirectories(folder);
}

template <class Body>
bool neverThrows(Body body) {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

// ---- The capped log ----
//
// A line is appended while the file stays within its limit; the first line, and the line
// that takes the file over the limit, write the file (without its oldest lines) through a
// temporary file and rename().
// A kill therefore leaves the file as it was before the line or as it is after it, never
// half a file. The system copies a write() into the file page by page and a kill can fall
// between two pages, so an append is made only when it stays inside one page of the file;
// one that would cross a page boundary rewrites the file too.
//
// The number of lines of a file the writer left is remembered with the file's identity, so
// an append reads nothing; a file changed by anyone else since is read again.

struct KnownLog {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  int lines = 0;
};

std::mutex gKnownMutex;
std::map<std::string, KnownLog> gKnown;

// Remembered for a file that the writers without a limit left: its lines were not counted.
constexpr int kUnknownLines = -1;

std::optional<int> knownLines(const std::string& path, const struct stat& st) {
  std::lock_guard lock(gKnownMutex);
  const auto it = gKnown.find(path);
  if (it == gKnown.end()) return std::nullopt;
  const KnownLog& k = it->second;
  if (k.device != st.st_dev || k.inode != st.st_ino || k.size != st.st_size || k.modified.tv_sec != st.st_mtim.tv_sec ||
      k.modified.tv_nsec != st.st_mtim.tv_nsec)
    return std::nullopt;
  return k.lines;
}

void remember(const std::string& path, int lines) {
  struct stat st {};
  std::lock_guard lock(gKnownMutex);
  if (::stat(path.c_str(), &st) != 0) {
    gKnown.erase(path);
    return;
  }
  gKnown[path] = KnownLog{st.st_dev, st.st_ino, st.st_size, st.st_mtim, lines};
}

void forget(const std::string& path) {
  std::lock_guard lock(gKnownMutex);
  gKnown.erase(path);
}

// ---- Whose file a log is ----
//
// The logs write through no link and into no file but their own: an existing file is taken
// only when it is empty or every line in it is one that these writers write (a line that
// starts with a date and time, or holds one in brackets, as the connector's traffic lines
// do; a line of the driver's status dump; an empty line). A file the writer left itself
// needs no second look. A line a client or device sent with a line break of its own cannot
// be told from a foreign file's line, so a log holding one is refused as well.

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the date and time at `from`: digits, blanks and the separators of the date
// and time formats, beginning with a digit, with at least six digits and two colons (the
// time); 0 when there is none.
std::size_t stampLength(std::string_view line, std::size_t from) {
  if (from >= line.size() || !isDigit(line[from])) return 0;
  std::size_t i = from, digits = 0, colons = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (isDigit(c))
      ++digits;
    else if (c == ':')
      ++colons;
    else if (c != '.' && c != '-' && c != '/' && c != ' ' && c != ',')
      break;
  }
  return digits >= 6 && colons >= 2 ? i - from : 0;
}

bool isOwnLogLine(std::string_view line) {
  if (line.empty() || stampLength(line, 0) > 0) return true;
  for (std::string_view dump : {"Result = ", "Last error message: ", "True : Status bit[", "False: Status bit["})
    if (line.starts_with(dump)) return true;
  for (std::size_t open = line.find('['); open != std::string_view::npos; open = line.find('[', open + 1)) {
    const std::size_t n = stampLength(line, open + 1);
    if (n > 0 && open + 1 + n < line.size() && line[open + 1 + n] == ']') return true;
  }
  return false;
}

bool onlyOwnLogLines(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!isOwnLogLine(line)) return false;
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return true;
}

// Never a link, never a device or a pipe (an open of either could block or do harm).
constexpr int kLogOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// Reads the regular file at `path` whole without following a link; `st` gets its status.
bool readLog(const std::string& path, std::string& bytes, struct stat& st) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | kLogOpenFlags));
  return fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && platform::readAll(fd.get(), bytes);
}

// Whether the writers may append to the file at `path`, opened as `fd`: a regular file,
// empty, left by these writers, or holding only their lines. The caller holds the lock.
bool mayAppend(const std::string& path, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0 || knownLines(path, st)) return true;
  std::string content;
  struct stat read {};
  return readLog(path, content, read) && read.st_dev == st.st_dev && read.st_ino == st.st_ino &&
         onlyOwnLogLines(content);
}

// Appends bytes to a log file in `folder` under the file's lock, making the folder when it
// is missing; false, with nothing written, when the file is not the log's own.
bool appendBytes(std::u16string_view folder, const std::string& path, const std::string& bytes) {
  if (!folderReady(folder)) return false;
  const auto lock = platform::lockFile(path);
  platform::UniqueFd fd = platform::openForAppend(path, kLogOpenFlags);
  if (!fd || !mayAppend(path, fd.get())) return false;
  const bool written = platform::writeAll(fd.get(), bytes) && fd.close();
  if (written)
    remember(path, kUnknownLines);
  else
    forget(path);
  return written;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Lines as the string list reads them: CR LF, LF and CR each end one; a last line without
// an end still counts.
int countLines(std::string_view bytes) {
  int lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!isLineEnd(bytes[i])) continue;
    ++lines;
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  return lines + (bytes.empty() || isLineEnd(bytes.back()) ? 0 : 1);
}

bool withinOnePage(off_t offset, std::size_t length) {
  static const long page = ::sysconf(_SC_PAGESIZE);
  if (length == 0 || page <= 0) return length == 0;
  const auto first = static_cast<std::uint64_t>(offset);
  const auto last = first + length - 1;
  return first / static_cast<std::uint64_t>(page) == last / static_cast<std::uint64_t>(page);
}

// Whether every line of the bytes ends in CR LF, as this writer writes them.
bool onlyCrLfLines(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.empty() || bytes.back() == '\n';
}

// The file's new bytes and their number of lines: the old content, the added lines, and
// without the oldest lines when there are more than `limit` (so many go that limit - 1
// remain; a limit below 1 leaves nothing). A file of CR LF lines is cut where its kept lines
// start; any other is read as lines and saved with CR LF ends.
std::pair<std::string, int> rewritten(const std::string& content, const platform::StringList& added,
                                      const std::string& bytes, std::int32_t limit) {
  const int total = countLines(content) + added.Count();
  const int drop = total <= limit ? 0 : limit < 1 ? total : total - limit + 1;
  if (onlyCrLfLines(content) && drop <= total - added.Count()) {
    std::size_t from = 0;
    for (int i = 0; i < drop; ++i) from = content.find("\r\n", from) + 2;
    return {content.substr(from) + bytes, total - drop};
  }
  platform::StringList all;
  all.set_Text(platform::CodePage::decode(content, kLogCodePage));
  for (const std::u16string& line : added) all.Add(line);
  platform::StringList kept;
  for (int i = drop; i < all.Count(); ++i) kept.Add(all[i]);
  return {platform::CodePage::encode(kept.Text(), kLogCodePage), kept.Count()};
}

bool writeCapped(std::int32_t limit, std::u16string_view folder, const std::string& path, std::u16string_view text) {
  platform::StringList added;
  added.set_Text(text);
  if (added.empty()) added.Add(u"");  // an empty text is still one line
  const std::string bytes = platform::CodePage::encode(added.Text(), kLogCodePage);
  if (!folderReady(folder)) return false;
  const auto lock = platform::lockFile(path);

  // What lies there is looked at, not what a link points to: a link, a folder or a device is
  // not the log's to write or to cut.
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  std::string content;
  bool read = false;
  const std::optional<int> known = exists ? knownLines(path, st) : std::optional<int>(0);
  std::optional<int> lines = known && *known != kUnknownLines ? known : std::nullopt;
  if (!lines) {
    struct stat now {};
    if (!readLog(path, content, now)) return false;
    read = true;
    if (!known && !onlyOwnLogLines(content)) return false;
    // A last line without its end (the file was cut elsewhere) gets it in a rewrite.
    if (content.empty() || isLineEnd(content.back())) lines = countLines(content);
  }
  // A missing file is made whole too, never seen empty.
  if (exists && lines && *lines + added.Count() <= limit && withinOnePage(st.st_size, bytes.size())) {
    if (!platform::appendToFile(lock, path, bytes, kLogOpenFlags)) {
      forget(path);
      return false;
    }
    remember(path, *lines + added.Count());
    return true;
  }

  struct stat now {};
  if (exists && !read && !readLog(path, content, now)) return false;
  const auto [replacement, count] = rewritten(content, added, bytes, limit);
  if (!platform::writeFileAtomically(path, replacement)) {
    forget(path);
    return false;
  }
  remember(path, count);
  return true;
}

}  // namespace

std::u16string chosenLogFolder(std::u16string_view value, std::u16string_view base) {
  if (value.empty() || platform::holdsControlCharacter(value)) return {};
  const std::u16string folder = platform::Folders::withDelimiter(value);
  return folder.front() == u'/' ? folder : platform::Folders::withDelimiter(base) + folder;
}

std::u16string unitLogFolder() {
  std::lock_guard lock(gUnitFolderMutex);
  if (!gUnitFolder) gUnitFolder = common::projectLogFolder();
  return *gUnitFolder;
}

void setUnitLogFolder(std::u16string_view folder) {
  std::lock_guard lock(gUnitFolderMutex);
  gUnitFolder = std::u16string(folder);
}

std::u16string errorLogPath(std::u16string_view folder) {
  return std::u16string(folder) + common::replaceProgramExtension(common::programFileName(), u"_LOG.txt");
}

bool writeErrorLog(std::u16string_view folder, std::u16string_view text) {
  return neverThrows([&] {
    const std::u16string line = nowText() + u":" + std::u16string(text) + u"\r\n";
    return appendBytes(folder, platform::toUtf8(errorLogPath(folder)),
                       platform::CodePage::encode(line, platform::CodePage::systemAnsi()));
  });
}

bool writeDebugLog(std::u16string_view folder, std::u16string_view fileName, std::u16string_view text) {
  return neverThrows([&] {
    return appendBytes(folder, pathOf(folder, fileName),
                       platform::CodePage::encode(std::u16string(text) + u"\r\n", platform::CodePage::systemAnsi()));
  });
}

bool isOwnLogFile(const std::string& path) {
  return neverThrows([&] {
    const auto lock = platform::lockFile(path);
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | kLogOpenFlags));
    return fd && mayAppend(path, fd.get());
  });
}

bool writeCappedLog(std::int32_t limit, std::u16string_view folder, std::u16string_view fileName,
                    std::u16string_view text) {
  return neverThrows([&] { return writeCapped(limit, folder, pathOf(folder, fileName), text); });
}

}  // namespace varnik::legacy
