#include "device/sniffers/text_file.hpp"

#include <sys/stat.h>

#include "platform/code_page.hpp"
#include "platform/file_io.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0)));
  }
  return text;
}

std::string encodeUtf16(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8);
    const char lo = static_cast<char>(c & 0xFF);
    bytes.push_back(bigEndian ? hi : lo);
    bytes.push_back(bigEndian ? lo : hi);
  }
  return bytes;
}

}  // namespace

bool regularFileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool TTextFile::load(const std::string& path) {
  lines.Clear();
  encoding = TTextEncoding::Ansi;
  std::string bytes;
  if (!regularFileExists(path) || !platform::readWholeFile(path, bytes)) return false;
  std::string_view view(bytes);
  std::u16string text;
  if (view.starts_with(kUtf8Mark)) {
    encoding = TTextEncoding::Utf8;
    text = platform::fromUtf8(view.substr(kUtf8Mark.size()));
  } else if (view.starts_with(kUtf16LEMark)) {
    encoding = TTextEncoding::Utf16LE;
    text = decodeUtf16(view.substr(kUtf16LEMark.size()), false);
  } else if (view.starts_with(kUtf16BEMark)) {
    encoding = TTextEncoding::Utf16BE;
    text = decodeUtf16(view.substr(kUtf16BEMark.size()), true);
  } else {
    text = platform::CodePage::decode(view, platform::CodePage::systemAnsi());
  }
  lines.set_Text(text);
  return true;
}

bool TTextFile::save(const std::string& path) const {
  const std::u16string text = lines.Text();
  std::string bytes;
  switch (encoding) {
    case TTextEncoding::Ansi:
      bytes = platform::CodePage::encode(text, platform::CodePage::systemAnsi());
      break;
    case TTextEncoding::Utf8:
      bytes = std::string(kUtf8Mark) + platform::toUtf8(text);
      break;
    case TTextEncoding::Utf16LE:
      bytes = std::string(kUtf16LEMark) + encodeUtf16(text, false);
      break;
    case TTextEncoding::Utf16BE:
      bytes = std::string(kUtf16BEMark) + encodeUtf16(text, true);
      break;
  }
  return platform::writeFileAtomically(path, bytes);
}

}  // namespace varnik::device
