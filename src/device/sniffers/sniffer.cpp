#include "device/sniffers/sniffer.hpp"

#include <sys/stat.h>

#include "common/utility/hex.hpp"
#include "device/description/folder_setting.hpp"
#include "platform/clock.hpp"
#include "platform/code_page.hpp"
#include "platform/file_io.hpp"
#include "platform/format_settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {

namespace {

constexpr TColor kGreen = 0x009500;
constexpr TColor kHexGreen = 0x17FF8B;
constexpr TColor kBlue = 0xFFB062;
constexpr TColor kRed = 0x0F0FFF;

constexpr std::u16string_view kHeaderSection = u"HeaderSettings";
constexpr std::u16string_view kDebugSection = u"DebugMode";

std::u16string nowText() { return platform::dateTimeToStr(platform::localNow()); }

void setItem(TSnifferValueRec& item, std::u16string_view description, std::u16string_view toDevice,
             std::u16string_view fromDevice, TColor color) {
  item.addToHeader = true;
  item.addDescriptionToHeader = true;
  item.headerDescription = description;
  item.toDeviceValue = toDevice;
  item.fromDeviceValue = fromDevice;
  item.cColor = color;
}

// A key of the settings file: <item>.<field>.
std::u16string key(std::u16string_view item, std::u16string_view field) {
  std::u16string k(item);
  k += u'.';
  k += field;
  return k;
}

}  // namespace

void appendHexByte(std::u16string& target, std::uint8_t value) {
  common::appendHexByte(target, value, common::HexCase::Upper, u' ');
}

TSniffer::TSniffer(platform::Component* owner) : owner_(owner) {}

void TSniffer::Assign(const TSniffer& source) { active_ = source.active_; }

void TSniffer::initSniffer() {
  snifferUIDRec.addToHeader = true;
  snifferUIDRec.headerDescription = u"UnicID = ";
  snifferUIDRec.Value = -1;
  snifferUIDRec.cColor = kGreen;
  const std::u16string now = nowText();
  setItem(values.cRepeatIndex, u"Repeat count = ", u"0", u"0", kGreen);
  setItem(values.cCommand, u"Command = ", u"0", u"0", kGreen);
  setItem(values.cDateTime, u"Date time = ", now, now, kGreen);
  setItem(values.cType, u"Type = ", u"Request", u"Answer ", kGreen);
  setItem(values.cHEX, u"hex ", u"", u"", kHexGreen);
  setItem(values.cText, u"text", u"", u"", kGreen);

  active_ = calcHeaderToDevice_ = calcHeaderFromDevice_ = calcFullRows_ = saveToFileIsOn_ = false;
  logFolder_.clear();
  logFileName_.clear();
  settingsFolder_.clear();
  fileFormat_ = TSnifferFileFormats::snif_INI;
  settingsFileName_ = u"SnifferSettings.ini";
  full = TSnifferFull{};
  for (TPacketValueRec* p : {&hexPacket.header, &hexPacket.data, &hexPacket.footer}) {
    p->toDeviceValue.clear();
    p->fromDevceValue.clear();
  }
  hexPacket.header.color = kBlue;
  hexPacket.data.color = kGreen;
  hexPacket.footer.color = kBlue;
  hexPacket.errorColor = kRed;
  hexPacket.reqwestColor = kBlue;
  hexPacket.answerColor = kGreen;
  takeColorSnapshot();
}

void TSniffer::takeColorSnapshot() {
  myColors.hexPacket_HeaderColor = hexPacket.header.color;
  myColors.hexPacket_DataColor = hexPacket.data.color;
  myColors.hexPacket_FooterColor = hexPacket.footer.color;
  myColors.hexPacket_ErrorColor = hexPacket.errorColor;
  myColors.hexPacket_ReqwestColor = hexPacket.reqwestColor;
  myColors.hexPacket_AnswerColor = hexPacket.answerColor;
  myColors.values_cTextColor = values.cText.cColor;
  myColors.values_cHEXColor = values.cHEX.cColor;
  myColors.values_cTypeColor = values.cType.cColor;
  myColors.values_cDateTimeColor = values.cDateTime.cColor;
  myColors.values_cCommandColor = values.cCommand.cColor;
  myColors.values_cRepeatIndexColor = values.cRepeatIndex.cColor;
  myColors.unicID_Color = snifferUIDRec.cColor;
}

void TSniffer::setColorsFromMyColors() {
  hexPacket.header.color = myColors.hexPacket_HeaderColor;
  hexPacket.data.color = myColors.hexPacket_DataColor;
  hexPacket.footer.color = myColors.hexPacket_FooterColor;
  hexPacket.errorColor = myColors.hexPacket_ErrorColor;
  hexPacket.reqwestColor = myColors.hexPacket_ReqwestColor;
  hexPacket.answerColor = myColors.hexPacket_AnswerColor;
  values.cText.cColor = myColors.values_cTextColor;
  values.cHEX.cColor = myColors.values_cHEXColor;
  values.cType.cColor = myColors.values_cTypeColor;
  values.cDateTime.cColor = myColors.values_cDateTimeColor;
  values.cCommand.cColor = myColors.values_cCommandColor;
  values.cRepeatIndex.cColor = myColors.values_cRepeatIndexColor;
  snifferUIDRec.cColor = myColors.unicID_Color;
}

void TSniffer::markError() {
  values.cHEX.cColor = hexPacket.errorColor;
  values.cText.cColor = hexPacket.errorColor;
  hexPacket.data.color = hexPacket.errorColor;
}

void TSniffer::clearDirection(TDataDirection d) {
  values.cHEX.value(d).clear();
  values.cText.value(d).clear();
  if (d == TDataDirection::toDevice) {
    full.hex_ToDeviceRow.clear();
    full.text_ToDeviceRow.clear();
  } else {
    full.hex_FromDeviceRow.clear();
    full.text_FromDeviceRow.clear();
  }
  hexPacket.header.value(d).clear();
  hexPacket.data.value(d).clear();
  hexPacket.footer.value(d).clear();
}

// ---------------------------------------------------------------------------------------
// Settings with checks

void TSniffer::set_saveToFile_isOn(bool v) {
  saveToFileIsOn_ = v;
  if (v) {
    // There is no system drive root to fall back on when no log folder is set: logging
    // stays off until a folder that exists is given.
    saveToFileIsOn_ = folderExists(logFolder_);
  }
  if (saveToFileIsOn_) calcHeaderToDevice_ = calcHeaderFromDevice_ = calcFullRows_ = true;
}

void TSniffer::set_logFolder(std::u16string_view v) {
  logFolder_.clear();
  if (trimBlanks(v).empty()) return;
  logFolder_ = existingOrCreatedFolder(v);
}

void TSniffer::set_settingsFolder(std::u16string_view v) {
  if (trimBlanks(v).empty()) return;
  settingsFolder_ = existingOrCreatedFolder(v);
}

void TSniffer::set_logFileName(std::u16string_view v) {
  std::u16string name = trimBlanks(v);
  if (name.empty()) {
    logFileName_ = u"connector_log.txt";
  } else if (name.find(u".txt") != std::u16string::npos) {
    logFileName_ = std::move(name);
  } else {
    logFileName_ = std::move(name) + u".txt";
  }
}

// ---------------------------------------------------------------------------------------
// Headers and rows

std::u16string TSniffer::headerItem(const TSnifferValueRec& item, TDataDirection d) const {
  if (!headerOn(d) || !item.addToHeader) return {};
  std::u16string s = u"[";
  if (item.addDescriptionToHeader) s += item.headerDescription;
  if (&item != &values.cHEX && &item != &values.cText) s += item.value(d);
  s += u']';
  return s;
}

std::u16string TSniffer::headerItem(const TSnifferUIDRec& item, TDataDirection d) const {
  if (!headerOn(d) || !item.addToHeader) return {};
  std::u16string s = u"[";
  if (item.addDescriptionToHeader) s += item.headerDescription;
  s += platform::intToStr(item.Value);
  s += u']';
  return s;
}

void TSniffer::calculate_Headers(TDataDirection d) {
  std::u16string& hex = d == TDataDirection::toDevice ? toDeviceHexHeader_ : fromDeviceHexHeader_;
  std::u16string& text = d == TDataDirection::toDevice ? toDeviceTextHeader_ : fromDeviceTextHeader_;
  hex.clear();
  text.clear();
  if (!headerOn(d)) return;
  hex = headerItem(snifferUIDRec, d) + headerItem(values.cRepeatIndex, d) + headerItem(values.cCommand, d) +
        headerItem(values.cDateTime, d) + headerItem(values.cType, d);
  text = hex;
  hex += headerItem(values.cHEX, d);
  text += headerItem(values.cText, d);
}

void TSniffer::calculate_FullRows(TDataDirection d) {
  const bool to = d == TDataDirection::toDevice;
  std::u16string& hexRow = to ? full.hex_ToDeviceRow : full.hex_FromDeviceRow;
  std::u16string& textRow = to ? full.text_ToDeviceRow : full.text_FromDeviceRow;
  hexRow.clear();
  textRow.clear();
  if (!calcFullRows_) return;
  hexRow = (to ? toDeviceHexHeader_ : fromDeviceHexHeader_) + values.cHEX.value(d);
  textRow = (to ? toDeviceTextHeader_ : fromDeviceTextHeader_) + values.cText.value(d);
}

// ---------------------------------------------------------------------------------------
// Log file

void TSniffer::logThis(std::u16string_view targetText, bool withDateTime) {
  logThis(targetText, withDateTime, platform::formatSettings());
}

void TSniffer::logThis(std::u16string_view targetText, bool withDateTime, const platform::FormatSettings& timeFormat) {
  if (!saveToFileIsOn_ || !folderExists(logFolder_)) return;
  std::u16string line;
  if (withDateTime) {
    line = platform::dateTimeToStr(platform::localNow(), timeFormat);
    line += u':';
  }
  line += targetText;
  line += u"\r\n";
  const std::string bytes = platform::CodePage::encode(line, platform::CodePage::systemAnsi());
  const std::string path = platform::toUtf8(logFolder_ + logFileName_);
  // Opened, appended and closed for every line, so a line written before a crash stays.
  platform::appendToFile(path, bytes);
}

// ---------------------------------------------------------------------------------------
// Settings file

namespace {

struct ItemRef {
  const char16_t* name;
  TSnifferValueRec* item;
  const char16_t* description;
};

}  // namespace

bool TSniffer::saveToFile() {
  if (fileFormat_ != TSnifferFileFormats::snif_INI) return false;
  const std::string path = platform::toUtf8(settingsFolder_ + settingsFileName_);
  try {
    platform::IniFile ini(path);
    ini.BeginUpdate();
    const auto writeItem = [&](std::u16string_view name, bool add, bool addDescription,
                               std::u16string_view description) {
      ini.WriteBool(kHeaderSection, key(name, u"addToHeader"), add);
      ini.WriteBool(kHeaderSection, key(name, u"addDescriptionToHeader"), addDescription);
      ini.WriteString(kHeaderSection, key(name, u"headerDescription"), description);
    };
    const auto writeColor = [&](std::u16string_view k, TColor c) {
      ini.WriteInteger(kHeaderSection, k, static_cast<std::int64_t>(c));
    };
    writeItem(u"unicID", snifferUIDRec.addToHeader, snifferUIDRec.addDescriptionToHeader,
              snifferUIDRec.headerDescription);
    writeColor(u"unicID.cColor", snifferUIDRec.cColor);
    const ItemRef items[] = {{u"cRepeatIndex", &values.cRepeatIndex, nullptr},
                             {u"cCommand", &values.cCommand, nullptr},
                             {u"cDateTime", &values.cDateTime, nullptr},
                             {u"cType", &values.cType, nullptr},
                             {u"cHEX", &values.cHEX, nullptr},
                             {u"cText", &values.cText, nullptr}};
    for (const ItemRef& r : items) {
      writeItem(r.name, r.item->addToHeader, r.item->addDescriptionToHeader, r.item->headerDescription);
      if (r.item == &values.cType) {
        ini.WriteString(kHeaderSection, u"cType.fromDeviceValue", values.cType.fromDeviceValue);
        ini.WriteString(kHeaderSection, u"cType.toDeviceValue", values.cType.toDeviceValue);
      }
      writeColor(key(r.name, u"cColor"), r.item->cColor);
    }
    writeColor(u"hexPacket.header.color", hexPacket.header.color);
    writeColor(u"hexPacket.data.color", hexPacket.data.color);
    writeColor(u"hexPacket.footer.color", hexPacket.footer.color);
    writeColor(u"hexPacket.errorColor", hexPacket.errorColor);
    writeColor(u"hexPacket.reqwestColor", hexPacket.reqwestColor);
    writeColor(u"hexPacket.answerColor", hexPacket.answerColor);
    ini.WriteBool(kDebugSection, u"saveToFileIsOn", saveToFileIsOn_);
    ini.WriteString(kDebugSection, u"LogFileName", logFileName_);
    ini.WriteString(kDebugSection, u"LogFolder", logFolder_);
    ini.EndUpdate();
  } catch (...) {
    // A failed write is reported by the file's absence below.
  }
  takeColorSnapshot();
  // Only a file counts: a folder at the path (an empty settings file name, or a folder of
  // that name) means nothing was written.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool TSniffer::loadFromFile() {
  if (fileFormat_ != TSnifferFileFormats::snif_INI) return false;
  bool ok = true;
  try {
    platform::IniFile ini(platform::toUtf8(settingsFolder_ + settingsFileName_));
    const auto readColor = [&](std::u16string_view k, TColor def) {
      return static_cast<TColor>(ini.ReadInteger(kHeaderSection, k, static_cast<std::int64_t>(def)));
    };
    snifferUIDRec.addToHeader = ini.ReadBool(kHeaderSection, u"unicID.addToHeader", true);
    snifferUIDRec.addDescriptionToHeader = ini.ReadBool(kHeaderSection, u"unicID.addDescriptionToHeader", true);
    snifferUIDRec.headerDescription = ini.ReadString(kHeaderSection, u"unicID.headerDescription", u"UnicID = ");
    snifferUIDRec.cColor = readColor(u"unicID.cColor", kGreen);
    const ItemRef items[] = {{u"cRepeatIndex", &values.cRepeatIndex, u"Repeat count = "},
                             {u"cCommand", &values.cCommand, u"Command = "},
                             {u"cDateTime", &values.cDateTime, u"Date time = "},
                             {u"cType", &values.cType, u"Type = "},
                             {u"cHEX", &values.cHEX, u"hex "},
                             {u"cText", &values.cText, u"text"}};
    for (const ItemRef& r : items) {
      r.item->addToHeader = ini.ReadBool(kHeaderSection, key(r.name, u"addToHeader"), true);
      r.item->addDescriptionToHeader = ini.ReadBool(kHeaderSection, key(r.name, u"addDescriptionToHeader"), true);
      r.item->headerDescription = ini.ReadString(kHeaderSection, key(r.name, u"headerDescription"), r.description);
      if (r.item == &values.cType) {
        values.cType.fromDeviceValue = ini.ReadString(kHeaderSection, u"cType.fromDeviceValue", u"Answer ");
        values.cType.toDeviceValue = ini.ReadString(kHeaderSection, u"cType.toDeviceValue", u"Request");
      }
      r.item->cColor = readColor(key(r.name, u"cColor"), kGreen);
    }
    hexPacket.header.color = readColor(u"hexPacket.header.color", kBlue);
    hexPacket.data.color = readColor(u"hexPacket.data.color", kGreen);
    hexPacket.footer.color = readColor(u"hexPacket.footer.color", kBlue);
    hexPacket.errorColor = readColor(u"hexPacket.errorColor", kRed);
    hexPacket.reqwestColor = readColor(u"hexPacket.reqwestColor", kBlue);
    hexPacket.answerColor = readColor(u"hexPacket.answerColor", kGreen);
    // Reading drops trailing blanks; the two texts that are known to end in one get it back.
    if (values.cType.fromDeviceValue == u"Answer") values.cType.fromDeviceValue = u"Answer ";
    if (values.cHEX.headerDescription == u"hex") values.cHEX.headerDescription = u"hex ";
  } catch (...) {
    ok = false;
  }
  takeColorSnapshot();
  return ok;
}

}  // namespace varnik::device
