#include "platform/ini_file.hpp"

#include <charconv>

#include "platform/file_io.hpp"
#include "platform/text.hpp"

namespace varnik::platform {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Values, keys and section names lose the blanks of a profile line around them.
std::u16string_view trimProfile(std::u16string_view s) { return platform::trim(s, Blanks::spacesAndLineEnds); }

// A value in matching single or double quotes is read without them, as the Windows
// profile functions do.
std::u16string_view unquote(std::u16string_view s) {
  if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front()) {
    s.remove_prefix(1);
    s.remove_suffix(1);
  }
  return s;
}

bool parseInteger(std::u16string_view text, std::int64_t& out) {
  std::string s = toUtf8(trimProfile(text));
  int base = 10;
  std::size_t start = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    start = 1;
  }
  if (s.compare(start, 1, "$") == 0) {
    base = 16;
    start += 1;
  } else if (s.compare(start, 2, "0x") == 0 || s.compare(start, 2, "0X") == 0) {
    base = 16;
    start += 2;
  }
  if (start >= s.size()) return false;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return true;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::string bytes;
  if (!readWholeFile(path_, bytes)) return;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::u16string text = fromUtf8(bytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find(u'\n', pos);
    if (eol == std::u16string::npos) eol = text.size();
    std::u16string raw = text.substr(pos, eol - pos);
    if (!raw.empty() && raw.back() == u'\r') raw.pop_back();
    pos = eol + 1;
    Line line;
    line.text = raw;
    std::u16string_view t = trimProfile(raw);
    if (!t.empty() && t.front() == u'[') {
      std::size_t close = t.find(u']');
      line.isSection = true;
      line.section =
          std::u16string(trimProfile(t.substr(1, close == std::u16string_view::npos ? t.size() - 1 : close - 1)));
    } else if (!t.empty() && t.front() != u';' && t.front() != u'#') {
      std::size_t eq = t.find(u'=');
      if (eq != std::u16string_view::npos && eq > 0) {
        line.key = std::u16string(trimProfile(t.substr(0, eq)));
        line.value = std::u16string(unquote(trimProfile(t.substr(eq + 1))));
      }
    }
    lines_.push_back(std::move(line));
  }
}

std::size_t IniFile::findSection(std::u16string_view section) const {
  const std::u16string_view name = trimProfile(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].isSection && sameText(lines_[i].section, name)) return i;
  }
  return npos;
}

std::size_t IniFile::sectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && !lines_[i].isSection) ++i;
  return i;
}

std::size_t IniFile::findKey(std::size_t header, std::u16string_view key) const {
  const std::u16string_view name = trimProfile(key);
  const std::size_t end = sectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (!lines_[i].key.empty() && sameText(lines_[i].key, name)) return i;
  }
  return npos;
}

std::u16string IniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view def) const {
  std::size_t h = findSection(section);
  if (h == npos) return std::u16string(def);
  std::size_t k = findKey(h, key);
  if (k == npos) return std::u16string(def);
  return lines_[k].value;
}

std::int64_t IniFile::ReadInteger(std::u16string_view section, std::u16string_view key, std::int64_t def) const {
  std::size_t h = findSection(section);
  if (h == npos) return def;
  std::size_t k = findKey(h, key);
  if (k == npos) return def;
  std::int64_t v = 0;
  return parseInteger(lines_[k].value, v) ? v : def;
}

bool IniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string name(trimProfile(key));
  const std::u16string val(trimProfile(value));
  for (std::u16string_view part : {trimProfile(section), std::u16string_view(name), std::u16string_view(val)})
    if (part.find_first_of(u"\r\n") != std::u16string_view::npos) return false;
  std::size_t h = findSection(section);
  if (h == npos) {
    // A new section goes at the end, after a blank line when the file has content.
    if (!lines_.empty() && !trimProfile(lines_.back().text).empty()) lines_.push_back(Line{});
    Line header;
    header.isSection = true;
    header.section = std::u16string(trimProfile(section));
    header.text = u"[" + header.section + u"]";
    lines_.push_back(std::move(header));
    h = lines_.size() - 1;
  }
  Line line;
  line.key = name;
  line.value = val;
  line.text = name + u"=" + val;
  std::size_t k = findKey(h, name);
  if (k != npos) {
    lines_[k] = std::move(line);
  } else {
    // After the last non-blank line of the section.
    std::size_t at = sectionEnd(h);
    while (at > h + 1 && trimProfile(lines_[at - 1].text).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }
  return changed();
}

bool IniFile::WriteInteger(std::u16string_view section, std::u16string_view key, std::int64_t value) {
  return WriteString(section, key, intToStr(value));
}

bool IniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  return WriteString(section, key, value ? u"1" : u"0");
}

bool IniFile::SectionExists(std::u16string_view section) const { return findSection(section) != npos; }

bool IniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  std::size_t h = findSection(section);
  return h != npos && findKey(h, key) != npos;
}

std::vector<std::u16string> IniFile::ReadSections() const {
  std::vector<std::u16string> out;
  for (const Line& l : lines_) {
    if (l.isSection) out.push_back(l.section);
  }
  return out;
}

std::vector<std::u16string> IniFile::ReadSection(std::u16string_view section) const {
  std::vector<std::u16string> out;
  std::size_t h = findSection(section);
  if (h == npos) return out;
  const std::size_t end = sectionEnd(h);
  for (std::size_t i = h + 1; i < end; ++i) {
    if (!lines_[i].key.empty()) out.push_back(lines_[i].key);
  }
  return out;
}

bool IniFile::EraseSection(std::u16string_view section) {
  std::size_t h = findSection(section);
  if (h == npos) return true;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
               lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(h)));
  return changed();
}

bool IniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  std::size_t h = findSection(section);
  if (h == npos) return true;
  std::size_t k = findKey(h, key);
  if (k == npos) return true;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
  return changed();
}

bool IniFile::changed() {
  dirty_ = true;
  return updating_ > 0 ? true : UpdateFile();
}

bool IniFile::EndUpdate() {
  if (updating_ > 0) --updating_;
  return updating_ == 0 && dirty_ ? UpdateFile() : true;
}

bool IniFile::UpdateFile() {
  std::u16string text;
  for (const Line& l : lines_) {
    text += l.text;
    text += u"\n";
  }
  const bool ok = writeFileAtomically(path_, toUtf8(text));
  if (ok) dirty_ = false;
  return ok;
}

}  // namespace varnik::platform
