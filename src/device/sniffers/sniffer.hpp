// The traffic sniffer of one connection: the device component and the connector feed it
// with the bytes and fields of every frame sent and received; it builds the header texts
// and the full rows of each direction, writes rows and connector error lines to a plain
// log file when asked, keeps a set of display colours (0x00BBGGRR values, never drawn
// here), and saves or loads its header layout and colours in "SnifferSettings.ini".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format_settings.hpp"

namespace varnik::platform {
class Component;
}

namespace varnik::device {

enum class TDataDirection { toDevice = 0, fromDevice = 1 };
enum class TSnifferFileFormats { snif_TXT = 0, snif_CSV = 1, snif_INI = 2 };
enum class TSnifferByteCursor { sbcHeader = 0, sbcData = 1, sbcFooter = 2 };

using TColor = std::uint32_t;

// One header item with a value per direction.
struct TSnifferValueRec {
  bool addToHeader = false;
  bool addDescriptionToHeader = false;
  std::u16string headerDescription;
  std::u16string toDeviceValue;
  std::u16string fromDeviceValue;
  TColor cColor = 0;

  std::u16string& value(TDataDirection d) { return d == TDataDirection::toDevice ? toDeviceValue : fromDeviceValue; }
  const std::u16string& value(TDataDirection d) const {
    return d == TDataDirection::toDevice ? toDeviceValue : fromDeviceValue;
  }
};

// The packet counter item.
struct TSnifferUIDRec {
  bool addToHeader = false;
  bool addDescriptionToHeader = false;
  std::u16string headerDescription;
  std::int64_t Value = 0;
  TColor cColor = 0;
};

struct TSnifferValues {
  TSnifferValueRec cRepeatIndex;  // the repeat index of the exchange
  TSnifferValueRec cCommand;      // the command number
  TSnifferValueRec cDateTime;     // the time of the frame
  TSnifferValueRec cType;         // the kind of frame
  TSnifferValueRec cHEX;          // the frame in hex
  TSnifferValueRec cText;         // the frame's data as text
};

struct TSnifferFull {
  std::u16string hex_ToDeviceRow;
  std::u16string hex_FromDeviceRow;
  std::u16string text_ToDeviceRow;
  std::u16string text_FromDeviceRow;
};

struct TPacketValueRec {
  std::u16string toDeviceValue;
  std::u16string fromDevceValue;  // spelled so by its users
  TColor color = 0;

  std::u16string& value(TDataDirection d) { return d == TDataDirection::toDevice ? toDeviceValue : fromDevceValue; }
  const std::u16string& value(TDataDirection d) const {
    return d == TDataDirection::toDevice ? toDeviceValue : fromDevceValue;
  }
};

// The frame's bytes in hex, split by the byte cursor into header, data and footer.
struct THexPacket {
  TPacketValueRec header;
  TPacketValueRec data;
  TPacketValueRec footer;
  TColor errorColor = 0;
  TColor reqwestColor = 0;
  TColor answerColor = 0;

  TPacketValueRec& part(TSnifferByteCursor c) {
    return c == TSnifferByteCursor::sbcHeader ? header : c == TSnifferByteCursor::sbcData ? data : footer;
  }
};

// The stored copy of all colours.
struct TMyColors {
  TColor hexPacket_HeaderColor = 0;
  TColor hexPacket_DataColor = 0;
  TColor hexPacket_FooterColor = 0;
  TColor hexPacket_ErrorColor = 0;
  TColor hexPacket_ReqwestColor = 0;
  TColor hexPacket_AnswerColor = 0;
  TColor values_cTextColor = 0;
  TColor values_cHEXColor = 0;
  TColor values_cTypeColor = 0;
  TColor values_cDateTimeColor = 0;
  TColor values_cCommandColor = 0;
  TColor values_cRepeatIndexColor = 0;
  TColor unicID_Color = 0;
};

// Appends two upper-case hex digits and a blank (200 appends "C8 ").
void appendHexByte(std::u16string& target, std::uint8_t value);

class TSniffer {
 public:
  // The owner is only stored. Every flag starts off, every text empty, the counter and
  // every colour 0, fileFormat snif_TXT.
  explicit TSniffer(platform::Component* owner = nullptr);

  platform::Component* owner() const { return owner_; }

  // Copies Active only.
  void Assign(const TSniffer& source);

  bool calc_Header_ToDevice() const { return calcHeaderToDevice_; }
  void set_calc_Header_ToDevice(bool v) { calcHeaderToDevice_ = v; }
  bool calc_Header_FromDevice() const { return calcHeaderFromDevice_; }
  void set_calc_Header_FromDevice(bool v) { calcHeaderFromDevice_ = v; }
  bool calc_FullRows() const { return calcFullRows_; }
  void set_calc_FullRows(bool v) { calcFullRows_ = v; }
  // Switching on takes effect only while logFolder names an existing folder; it also
  // switches on both header flags and the full rows.
  bool saveToFile_isOn() const { return saveToFileIsOn_; }
  void set_saveToFile_isOn(bool v);
  bool Active() const { return active_; }
  void set_Active(bool v) { active_ = v; }
  // A blank name gives "connector_log.txt"; a name without ".txt" gets it appended.
  const std::u16string& logFileName() const { return logFileName_; }
  void set_logFileName(std::u16string_view v);
  // A folder that exists or can be created, stored with a trailing "/"; else empty.
  const std::u16string& logFolder() const { return logFolder_; }
  void set_logFolder(std::u16string_view v);
  const std::u16string& toDevice_HumanHexHeader() const { return toDeviceHexHeader_; }
  const std::u16string& toDevice_HumanTextHeader() const { return toDeviceTextHeader_; }
  const std::u16string& fromDevice_HumanHexHeader() const { return fromDeviceHexHeader_; }
  const std::u16string& fromDevice_HumanTextHeader() const { return fromDeviceTextHeader_; }
  // As logFolder, but a blank value changes nothing.
  const std::u16string& settingsFolder() const { return settingsFolder_; }
  void set_settingsFolder(std::u16string_view v);
  TSnifferFileFormats fileFormat() const { return fileFormat_; }
  void set_fileFormat(TSnifferFileFormats v) { fileFormat_ = v; }
  const std::u16string& settingsFileName() const { return settingsFileName_; }

  TMyColors myColors;
  TSnifferUIDRec snifferUIDRec;
  TSnifferValues values;
  TSnifferFull full;
  THexPacket hexPacket;
  TSnifferByteCursor byteCursor = TSnifferByteCursor::sbcHeader;

  // The defaults of the header items, colours and settings file name.
  void initSniffer();
  // The settings file settingsFolder + settingsFileName; false at once unless fileFormat
  // is snif_INI. saveToFile returns whether the file exists afterwards.
  bool loadFromFile();
  bool saveToFile();
  // Appends one CR LF ended line to logFolder + logFileName (in the system's 8-bit code
  // page) while saveToFile_isOn; with date and time the line starts with the current date
  // and time and ":", in the calling thread's formats or in `timeFormat`. Never reports a
  // failure. Lines from several threads never interleave.
  void logThis(std::u16string_view targetText, bool withDateTime);
  void logThis(std::u16string_view targetText, bool withDateTime, const platform::FormatSettings& timeFormat);
  void calculate_Headers(TDataDirection dataDirection);
  void calculate_FullRows(TDataDirection dataDirection);
  // Copies the stored colours back into the items.
  void setColorsFromMyColors();

  // Feeding helpers of the device component and the connectors.
  // Appends a byte as hex to the hexPacket part that byteCursor selects, in direction d.
  void addPacketByte(TDataDirection d, std::uint8_t value) {
    appendHexByte(hexPacket.part(byteCursor).value(d), value);
  }
  // Appends a byte as hex to values.cHEX of direction d.
  void addHexValue(TDataDirection d, std::uint8_t value) { appendHexByte(values.cHEX.value(d), value); }
  // Empties, for direction d, the cHEX and cText values, the two full rows and the three
  // hexPacket texts.
  void clearDirection(TDataDirection d);
  // Marks a failed send or answer: cHEX, cText and the packet's data get the error colour.
  void markError();

  // The text of one header item for direction d ("[" description value "]"), empty unless
  // the direction's header flag and the item's addToHeader are on.
  std::u16string headerItem(const TSnifferValueRec& item, TDataDirection d) const;
  std::u16string headerItem(const TSnifferUIDRec& item, TDataDirection d) const;

 private:
  void takeColorSnapshot();
  bool headerOn(TDataDirection d) const {
    return d == TDataDirection::toDevice ? calcHeaderToDevice_ : calcHeaderFromDevice_;
  }

  platform::Component* owner_;
  bool calcHeaderToDevice_ = false;
  bool calcHeaderFromDevice_ = false;
  bool calcFullRows_ = false;
  bool saveToFileIsOn_ = false;
  bool active_ = false;
  std::u16string logFileName_;
  std::u16string logFolder_;
  std::u16string toDeviceHexHeader_, toDeviceTextHeader_;
  std::u16string fromDeviceHexHeader_, fromDeviceTextHeader_;
  std::u16string settingsFolder_;
  TSnifferFileFormats fileFormat_ = TSnifferFileFormats::snif_TXT;
  std::u16string settingsFileName_;
};

}  // namespace varnik::device
