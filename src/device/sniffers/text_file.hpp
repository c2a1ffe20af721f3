// Whole text files read and written line by line, as the file sniffer's data file and the
// queue's error file are kept: a file is read at once, changed in memory and written back
// whole. Lines end with CR LF. A file is 8-bit text in the system's code page unless it
// starts with a byte-order mark (UTF-8, UTF-16 little or big endian); such a file is
// written back in its own encoding, with the mark.
#pragma once

#include <string>

#include "platform/string_list.hpp"

namespace varnik::device {

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct TTextFile {
  platform::StringList lines;
  TTextEncoding encoding = TTextEncoding::Ansi;

  // Replaces the lines by those of the file at `path` (UTF-8 path); false, with the lines
  // emptied, when it cannot be read.
  bool load(const std::string& path);
  // Writes the lines to `path` through a temporary file and rename(), so a failed write
  // leaves the old file whole; false on any failure.
  bool save(const std::string& path) const;
};

// Whether `path` names an existing regular file.
bool regularFileExists(const std::string& path);

}  // namespace varnik::device
