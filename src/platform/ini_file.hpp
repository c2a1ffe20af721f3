// INI files with Windows profile semantics: sections and keys compare without regard to
// case, values are trimmed (and a pair of surrounding quotes removed), lines that are not
// understood, unknown keys and sections are kept, and a missing file reads as defaults.
// Every write saves the whole file through a temporary file and rename(), so a crash never
// leaves half a file. Files are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::platform {

class IniFile {
 public:
  // `path` is a UTF-8 file path. The file is read once here; a missing or unreadable file
  // reads as empty.
  explicit IniFile(std::string path);

  const std::string& FileName() const { return path_; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key, std::u16string_view def) const;
  // Decimal, or hexadecimal with a leading "$" or "0x"; anything else gives the default.
  std::int64_t ReadInteger(std::u16string_view section, std::u16string_view key, std::int64_t def) const;
  // "0" is false, any other integer true; a non-number gives the default.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool def) const;

  // Each write saves the file at once; false when saving failed (the value stays in memory).
  // A section, key or value that still holds a CR or LF once trimmed would put lines of its
  // own into the file: such a write is refused with false, and nothing changes.
  bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool WriteInteger(std::u16string_view section, std::u16string_view key, std::int64_t value);
  bool WriteBool(std::u16string_view section, std::u16string_view key, bool value);

  bool SectionExists(std::u16string_view section) const;
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  std::vector<std::u16string> ReadSections() const;
  std::vector<std::u16string> ReadSection(std::u16string_view section) const;  // its keys
  bool EraseSection(std::u16string_view section);
  bool DeleteKey(std::u16string_view section, std::u16string_view key);

  // Writes made between BeginUpdate and EndUpdate are saved once, by EndUpdate.
  void BeginUpdate() { ++updating_; }
  bool EndUpdate();
  // Saves the file now.
  bool UpdateFile();

 private:
  struct Line {
    std::u16string text;   // the line as read or written
    std::u16string key;    // empty for section headers, comments and other lines
    std::u16string value;  // trimmed value of a key line
    bool isSection = false;
    std::u16string section;  // for a header: the section name
  };

  // Index of the header line of a section, or npos.
  std::size_t findSection(std::u16string_view section) const;
  // Index of a key line inside the section that starts at `header`, or npos.
  std::size_t findKey(std::size_t header, std::u16string_view key) const;
  std::size_t sectionEnd(std::size_t header) const;
  bool changed();

  std::string path_;
  std::vector<Line> lines_;
  int updating_ = 0;
  bool dirty_ = false;
};

}  // namespace varnik::platform
