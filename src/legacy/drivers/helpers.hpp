// Free routines of the older drivers and their automation objects: the field splitter that
// cuts a device answer at several separators, the program's version, and the plain text
// log writers.
//
// The log writers never throw: a line that cannot be written is given up (the result says
// so). A log's folder is made when it is missing. Every file is written under its lock of
// platform::lockFile, the one the other writers of the process take too, so objects on
// several threads may share a log file.
//
// They write into no file but their own: never through a link, never into a folder, a
// device or a pipe, and into an existing file only when it is empty, when they left it
// themselves, or when every line in it is one of theirs (a line that starts with a date and
// time or holds one in brackets, a line of the driver's status dump, an empty line). Another
// file is neither written nor cut; the line is given up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_loop.hpp"
#include "platform/string_list.hpp"

namespace varnik::legacy {

// ---------------------------------------------------------------------------------------
// Field splitter

// Splits `text` at every separator of `separators`, one separator after the other, and
// appends the pieces to `result` (which is not emptied first). An empty text adds nothing;
// no separators add the text whole. A failure inside raises std::runtime_error with the
// text "WS2Strings: " and the inner message.
void WS2Strings(std::u16string_view text, platform::StringList& result, const platform::StringList& separators);
// One step of WS2Strings: every piece that contains `separator` is replaced, in place, by
// its pieces. Raises "CALC_NEXT_SEP: " and the inner message.
void CALC_NEXT_SEP(platform::StringList& pieces, std::u16string_view separator);
// Splits `text` at `separator` into `list`; false (nothing added) for a missing list, an
// empty text or an empty separator. Empty pieces between separators and before a leading
// one stay; a separator at the very end gives no empty last piece. Raises
// "Exception in \"SplitKorvan\" metod : " and the inner message.
bool SplitKorvan(std::u16string_view text, std::u16string_view separator, platform::StringList* list);

namespace detail {

// The scan of SplitKorvan over either kind of text. After a mismatch the scan goes on after
// the character that failed, so a partial match of a longer separator is not looked at again
// from its second character; a partial match that runs into the end of the text is cut off.
template <class Char, class Add>
void splitAt(std::basic_string_view<Char> t, std::basic_string_view<Char> s, Add add, bool pump) {
  std::size_t start = 0, pos = 0;
  while (pos < t.size()) {
    std::size_t k = 0;
    while (k < s.size() && pos + k < t.size() && t[pos + k] == s[k]) ++k;
    if (k == s.size()) {
      add(t.substr(start, pos - start));
      start = pos = pos + k;
    } else if (pos + k >= t.size()) {
      add(t.substr(start, pos - start));
      return;
    } else {
      pos += k + 1;
    }
    if (pump) platform::processMessages();
  }
  if (start < t.size()) add(t.substr(start));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Version of the program

struct VersionNumbers {
  std::int32_t major = 0, minor = 0, release = 0, build = 0;
};

// The version compiled into the program (the project's version in CMake).
std::optional<VersionNumbers> programVersion();
// Gives the numbers of `info` and the text "major.minor.release" (the build number is not
// in the text). Without version information the text is empty and the numbers stay.
void GetFileVersion(const std::optional<VersionNumbers>& info, std::int32_t& major, std::int32_t& minor,
                    std::int32_t& release, std::int32_t& build, std::u16string& text);
// The same over the program's own version.
void GetFileVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release, std::int32_t& build,
                    std::u16string& text);

// ---------------------------------------------------------------------------------------
// Log writers

// The debug folder a client names: `value` with a trailing "/"; a relative one lies inside
// `base` (the object's own log folder), never in the folder the process was started in.
// Empty for an empty value or one with a control character.
std::u16string chosenLogFolder(std::u16string_view value, std::u16string_view base);

// The folder the drivers write their error log to when no other is given: the project's
// log folder, until set otherwise. Safe across threads.
std::u16string unitLogFolder();
void setUnitLogFolder(std::u16string_view folder);

// The error log of the program in `folder`: the program file's name with its extension
// replaced by "_LOG.txt".
std::u16string errorLogPath(std::u16string_view folder);

// Appends "<date and time>:<text>" as one line to the program's error log in `folder`, in
// the system's 8-bit code page. No line limit.
bool writeErrorLog(std::u16string_view folder, std::u16string_view text);
// Appends `text` (several lines when it holds line breaks) to folder + fileName and keeps the
// file within `limit` lines: when it holds more, lines go from the top until limit - 1 remain.
// The file is read and written in code page 1251, every line ending in CR LF. A kill at any
// moment leaves the file as it was before the call or as it is after it: the lines are
// appended with one write, and a file that loses its oldest lines is replaced whole.
bool writeCappedLog(std::int32_t limit, std::u16string_view folder, std::u16string_view fileName,
                    std::u16string_view text);
// Whether the writers would take the file at `path` (UTF-8) that is there: a regular file,
// not a link, empty or holding only their lines.
bool isOwnLogFile(const std::string& path);
// Appends `text` and a line end to folder + fileName, in the system's 8-bit code page.
bool writeDebugLog(std::u16string_view folder, std::u16string_view fileName, std::u16string_view text);

}  // namespace varnik::legacy
