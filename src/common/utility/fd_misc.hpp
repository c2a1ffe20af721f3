// The utility component: text and code-page conversion, byte and hex helpers, the escapes
// with which clients write control characters and printer sequences into command input,
// field extraction from device answers, keyword selection, filling to a width and
// character-class checks; digests, identifiers and CSV.
//
// Operations that hold no state are static: any instance, or none, may be used.
// Wide text is UTF-16 (positions 1-based where a rule counts them); 8-bit text is a byte
// string in the code page passed beside it. Unless a comment says otherwise an operation
// never throws: a failure inside gives its empty or failure value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ios>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/utility/com_ports_usage.hpp"
#include "platform/clock.hpp"
#include "platform/component.hpp"
#include "platform/process.hpp"
#include "platform/string_list.hpp"

namespace varnik::common {

// A text that does not hold what a conversion expects ("No Hex-Number").
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read where the caller is to see it.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TPadCase { pcLeft, pcRight, pcCenter };

enum TMiscDialogTypes { qstn_YesNo_FBtn, qstn_YesNo_SBtn, inf_OkBtn };
enum TDSTPeriod { tzi_Unknown, tzi_NotAvailable, tzi_NotDST, tzi_DST };
enum TPasswordScore { ps_Blank, ps_VeryWeak, ps_Weak, ps_Medium, ps_Strong, ps_VeryStrong };

class TFDMisc;
// Fired during sleep_ForMSec with the milliseconds waited so far.
using TWaitSleepForEvent = std::function<void(TFDMisc* Sender, std::uint32_t mSec)>;

class TFDMisc : public platform::Component {
 public:
  using StringList = platform::StringList;

  explicit TFDMisc(platform::Component* owner = nullptr);
  ~TFDMisc() override;

  // ---- Properties ----

  const std::u16string& Version() const { return version_; }
  // The caption of message boxes whose call gives none.
  const std::u16string& myMessagesCaption() const { return myMessagesCaption_; }
  void set_myMessagesCaption(std::u16string_view value) { myMessagesCaption_ = value; }
  TWaitSleepForEvent OnWaitSleepFor;
  // The window that owns the message boxes (none at creation). A server shows no boxes:
  // the handle is kept for callers that set it.
  void SetOwner_HWND(std::uintptr_t handle) { ownerWindow_ = handle; }
  // The items of a port choice to fill with the serial-port names (none at creation).
  platform::StringList* comPortsCombo() const { return comPortsCombo_; }
  void set_comPortsCombo(platform::StringList* items) { comPortsCombo_ = items; }
  // Fills comPortsCombo with the names of the serial ports; false when none is set or no
  // port was found.
  bool fill_ComPortsCombo();

  // ---- Message boxes and questions (through platform::Alerts; an empty caption is
  // replaced by myMessagesCaption) ----

  // A message for inf_OkBtn; other types show nothing.
  void myAlert(std::u16string_view messageText, std::u16string_view messageCaption, TMiscDialogTypes messageType) const;
  void myInformation(std::u16string_view messageText, std::u16string_view messageCaption,
                     TMiscDialogTypes messageType) const;
  // A Yes/No question, Yes the default for qstn_YesNo_FBtn and No for any other type; the
  // answer as a message box gives it (Yes 6, No 7).
  int myQuestion(std::u16string_view messageText, std::u16string_view messageCaption,
                 TMiscDialogTypes messageType) const;
  // The same question; true for every answer but No.
  bool myQuestion_Boolean(std::u16string_view messageText, std::u16string_view messageCaption,
                          TMiscDialogTypes messageType) const;
  void show_MyAlert(std::u16string_view target_Message) const;
  void show_MyInfo(std::u16string_view target_Message) const;
  // True when the answer is Yes.
  bool show_MyQuestion_Def_Yes(std::u16string_view target_Message) const;
  bool show_MyQuestion_Def_No(std::u16string_view target_Message) const;

  // ---- Waiting ----

  // Sleeps in steps of 100 ms through the clock, running the calling thread's message loop
  // after each step, until `targetMsec` have passed (at least one step); after every tenth
  // step OnWaitSleepFor gets the milliseconds waited so far.
  void sleep_ForMSec(std::uint32_t targetMsec);

  // ---- Processes and shell execution (platform::Process: an argument vector, never a
  // shell; parameters are split as a command line, see platform::splitCommandLine) ----

  // Starts the program with the parameters in `targetDir` (the current folder when empty),
  // in a process group of its own; `processInfo` holds it. True on success.
  static bool startNewProcess(std::u16string_view targetApplication, std::u16string_view inputParameters,
                              std::u16string_view targetDir, platform::Process& processInfo);
  // Kills the process, reaps it and closes its handle; true only when all three worked.
  static bool terminateProcess(platform::Process& targetProcess);
  // Runs a program, or opens a document or folder with the desktop's application
  // (xdg-open), for the verbs "", "open" and "explore"; other verbs find no application,
  // and "runas" is refused (no raised rights). With `waitTheExecutoin` the call waits for
  // the end, running the message loop, until the loop quits. A failure is shown with
  // show_MyAlert in Bulgarian or English and gives false. `targetHandle` and `showType` are
  // kept for callers.
  bool myShellExecute(std::uintptr_t targetHandle, std::u16string_view targetOperation,
                      std::u16string_view targetFileName, std::u16string_view inputParameters,
                      std::u16string_view targetDir, int showType, bool bgErrorAnswer, bool waitTheExecutoin) const;
  // The text of a shell answer from 0 to 32, empty for the numbers that have none.
  static std::u16string shellErrorText(int answer, bool bgErrorAnswer);

  // ---- Other system services ----

  // True when the machine has a network beyond itself (platform::NetworkState).
  static bool connected_ToInternet();
  // Summer time by the fixed rule, whatever the system's time zone: from the last Sunday of
  // March at 03:00:00.000 up to, not including, the last Sunday of October at 04:00:00.000.
  // False for a moment that is no valid date and time.
  static bool itIs_SummerDTFor(const platform::LocalDateTime& targetDT);
  static bool itIs_SummerDT();
  // The time zone's state now: daylight or standard time, by the fixed rule when the zone
  // has no daylight time at all; tzi_Unknown when the zone cannot be read.
  static TDSTPeriod askWindowsForDST();
  // Sets the calling thread's format settings (each automation object keeps its own).
  static bool set_LocalShits(char16_t tDateSeparator, char16_t tTimeSeparator, char16_t tDecimalSeparator,
                             std::u16string_view tShortDateFormat, std::u16string_view tShortTimeFormat,
                             std::u16string_view tLongDateFormat, std::u16string_view tLongTimeFormat);
  static TPasswordScore check_PasswordStrength(std::u16string_view password);

  // ---- Code-page conversions (Windows code-page numbers) ----

  // 8-bit text in `codePage` to wide text; empty for empty input or an unknown page.
  static std::u16string convert_AnsiString_ToWideString(std::string_view aStr, std::uint32_t codePage);
  // Wide text to 8-bit text; a character the page lacks becomes '?'.
  static std::string convert_String_ToAnsiString(std::u16string_view sourceString, std::uint32_t codePage);
  static std::string convert_WideString_ToAnsiString(std::u16string_view wStr, std::uint32_t codePage) {
    return convert_String_ToAnsiString(wStr, codePage);
  }

  // Copies the bytes into `targetPByteArray`, which holds `capacity` bytes, and sets
  // `targetPBLength` to their count. When they do not fit (or there is no buffer for a
  // non-empty text) nothing is copied, `targetPBLength` becomes 0 and the result is false.
  static bool convert_AnsiString_ToPByteArray(std::string_view ansiSourceString, std::uint8_t* targetPByteArray,
                                              std::size_t capacity, std::size_t& targetPBLength);
  // The text converted to 8-bit text in `codePage`, then copied as above.
  static bool convert_String_ToPByteArray(std::u16string_view sourceString, std::uint8_t* targetPByteArray,
                                          std::size_t capacity, std::size_t& targetPBLength, std::uint16_t codePage);
  static bool convert_WideString_ToPByteArray(std::u16string_view sourceString, std::uint8_t* targetPByteArray,
                                              std::size_t capacity, std::size_t& targetPBLength,
                                              std::uint16_t codePage) {
    return convert_String_ToPByteArray(sourceString, targetPByteArray, capacity, targetPBLength, codePage);
  }
  // The first `pbyteArraySize` bytes of a buffer of `capacity` bytes, byte for byte; empty
  // when there is no buffer or the size exceeds the capacity.
  static std::string convert_PByteArray_ToAnsiString(const std::uint8_t* sourcePByteArray, std::size_t capacity,
                                                     std::size_t pbyteArraySize);
  // The same bytes read as 8-bit text in `codePage`.
  static std::u16string convert_PByteArray_ToString(const std::uint8_t* sourcePByteArray, std::size_t capacity,
                                                    std::size_t pbyteArraySize, std::uint16_t codePage);
  // Every byte from the stream's position to its end as two upper-case hex digits, no
  // separator, as 8-bit text in `codePage`.
  static std::string convert_Stream_ToAnsiString(std::istream& Stream, std::uint32_t codePage);
  // The same hex text as wide text, lower-cased when `itisLowerCase` is true.
  static std::u16string convert_Stream_ToString(std::istream& Stream, bool itisLowerCase);

  // ---- Byte, hex and bit helpers ----

  // Two lower-case hex digits, high nibble first (200 gives "c8").
  static std::u16string byteToHex(std::uint8_t B);
  // Appends two upper-case hex digits and a blank (200 appends "C8 ").
  static void putByteToHEX(std::uint8_t targetByte, std::u16string& targetString);
  // The value of one hex digit, without validation: '0'..'9' give 0..9, 'a'..'z' their
  // code minus 87, anything else its code minus 55, modulo 256 ('A'..'F' give 10..15).
  static std::uint8_t hexDigit(char c);
  // Two hex digits as a byte, modulo 256. One character alone is read as a single digit
  // ("5" gives 5); an empty text gives 0.
  static std::uint8_t hexToByte(std::string_view S);
  // Upper-cases `S` in place (the caller's text changes), then reads every character as a
  // hex digit into an unsigned 32-bit value that wraps past eight digits. Throws
  // EConvertError("No Hex-Number") at the first character that is no hex digit.
  static std::uint32_t HexToLongWord(std::u16string& S);
  // Sets bit (index mod 32) of `targetValue` when `targetBitValue` > 0, clears it otherwise.
  static void setBitIntoInt(int index, int targetBitValue, std::int32_t& targetValue);
  static void setBitIntoInt(int index, int targetBitValue, std::uint32_t& targetValue);

  // ---- Selection, filling and simple edits ----

  // Index of the first element equal to `Selector`, the letters A-Z compared without
  // regard to case; -1 when none is.
  static int StrToCase_FullMatch(std::u16string_view Selector, const std::vector<std::u16string>& CaseList);
  // Index of the first non-empty element that occurs inside `Selector` (case-sensitive);
  // -1 when none does. The order of the list is the priority.
  static int StrToCase_PosMatch(std::u16string_view Selector, const std::vector<std::u16string>& CaseList);

  // Fills `src_Value` to `pad_Count` characters with whole copies of `pad_Value` (see the
  // source for the rules of each side); never shortens and never exceeds the width.
  static std::u16string padString(std::u16string_view src_Value, std::u16string_view pad_Value, int pad_Count,
                                  TPadCase pad_Case);

  // Removes every occurrence of `subString` from `Value`, repeatedly for a longer one.
  static bool remove_SubString(std::u16string_view subString, std::u16string& Value);
  // Keeps only the digits '0'..'9'.
  static bool remove_NotDigitSymbols(std::u16string& Value);
  static std::u16string replace_Symbol(std::u16string_view inputValue, char16_t target_Symbol, char16_t replace_Symbol);
  static bool replace_Symbol(char16_t target_Symbol, char16_t replace_Symbol, std::u16string& Value);

  // ---- Character-class and number-format checks ----

  static bool check_For_DigitSymbols(std::u16string_view value);
  static bool check_For_LowerSymbols(std::u16string_view value);
  static bool check_For_UpperSymbols(std::u16string_view value);
  // True for an empty text.
  static bool check_All_SymbolsAreDigits(std::u16string_view value);
  static bool check_For_SpecialSymbols(std::u16string_view value);
  static bool check_ForDot(std::u16string_view target_Value);
  static bool check_ForDotPosition(std::u16string_view target_Value, int target_DigitsCount);
  // Inserts "." so that `target_DigitsCount` characters follow it ("1234", 2 -> "12.34";
  // "5", 2 -> "0.05").
  static bool set_DotPosition(std::u16string& target_Value, int target_DigitsCount);

  // ---- Field extraction ----

  // The text before the first `target_Delimiter` (the whole source when there is none);
  // when deleting, the value and the delimiter's first character are removed from the
  // source (the source becomes empty when there was no delimiter).
  static std::u16string get_Value_Before(std::u16string& source_String, std::u16string_view target_Delimiter,
                                         bool delete_BeforeDelimiter);
  // The same, then every character of `charactersForDelete` is removed from the value.
  static std::u16string get_Value_Before(std::u16string& source_String, std::u16string_view target_Delimiter,
                                         bool delete_BeforeDelimiter, std::u16string_view charactersForDelete);
  static std::u16string get_Value_BetweenDelimiters(std::u16string& source_String, bool delete_Delimiter,
                                                    bool delete_DataAfterDelimiter,
                                                    std::u16string_view delimiter_Value1,
                                                    std::u16string_view delimiter_Value2);
  // True when the list exists, is not empty and holds `targetText` (without regard to case).
  static bool it_IsDelimiter(std::u16string_view targetText, const StringList* delimiters);
  static std::u16string get_FirstValue_AfterDelimiter(std::u16string& source_String, bool first_DelimiterIsEmpty,
                                                      bool delete_Delimiter, bool delete_DataAfterDelimiter,
                                                      const StringList* delimiters);
  // 0 on success, -18 when a list is missing, -1 on failure (`values` is then cleared).
  static int get_Values_AfterDelimiters(std::u16string_view source_String, bool first_DelimiterIsEmpty,
                                        const StringList* delimiters, StringList* values);
  // Splits at single delimiter characters; the number of items, -1 when a list is missing
  // or anything failed.
  static int fillAnswerList(std::u16string_view sourceString, const StringList* delimiterList, StringList* targetList);
  static int fillAnswerList(std::u16string_view sourceString, const std::vector<std::u16string>& delimiterList,
                            StringList* targetList);

  // ---- Special symbols ----

  // Rewrites the bracketed escapes of a client's input into the characters for the device.
  static std::u16string prepare_InputForSpecialSymbols(std::u16string_view targetText);
  // Turns a whole value that names one control character into that character.
  static std::u16string prepare_SpecialSymbol(std::u16string_view targetText);

  // ---- Digests ----
  // MD5 hex is upper-case; texts are hashed as UTF-8.

  // MD5 of the file's bytes; empty when it cannot be read.
  static std::u16string md5File(std::u16string_view fileName);
  // MD5 of the stream from `Offset` (counted from `Origin`) to its end; empty when there is
  // no stream or it cannot be positioned or read.
  static std::u16string md5Bytes(std::istream* fs, std::int64_t Offset, std::ios_base::seekdir Origin);
  static std::u16string md5_LowerCase(std::u16string_view targetString);
  static std::u16string md5_UpperCase(std::u16string_view targetString);
  // "$" and the CRC-32 of the file's bytes in eight upper-case hex digits. The file is read
  // in blocks of 256 bytes and the message loop runs between blocks. Throws EInOutError
  // when the file cannot be opened or read.
  static std::u16string GetCRC32(std::u16string_view fileName);
  static std::u16string crc32_LowerCase(std::u16string_view fileName);
  static std::u16string crc32_UpperCase(std::u16string_view fileName);

  // ---- Unique identifiers ----
  // The MD5 hex of the tick count, the date and time, a draw of one random source seeded
  // once per process, and a counter of the process: no two identifiers of a process are
  // alike, whatever the clock does.

  // Waits a random 0 to 99 ms before it reads the tick count.
  static std::u16string get_UnicByMD5();
  // Waits a random 0 to `sleep_MaxValue` - 1 ms (none for 0).
  static std::u16string get_UnicByMD5(std::uint32_t sleep_MaxValue);
  // No wait; the random number drawn is below `maxRandomValue` (below 100000 for 0 or
  // less). `toRandomize` is kept for callers: the source is never seeded again.
  static std::u16string get_UnicByMD5_UP(bool toRandomize, int maxRandomValue);

  // ---- CSV: every value in double quotes and followed by ";" ----

  // One field: the value without leading blanks (unless it is all blanks), in quotes, and ";".
  // Quotes inside are doubled; a value without quotes is written as it is.
  static std::u16string csv_This(std::u16string_view inputValue);
  // 0 when the first `len` characters of the text are more than one, begin with a double
  // quote and end with one, or with one and ";"; otherwise -10529.
  static int check_For_CSVStandart(std::u16string_view tmpSource, int len);
  // The first value: a value in quotes as csv_This writes it, whole, with its doubled
  // quotes made single again (a ";" inside is part of it); otherwise, as older files hold
  // them, the text before the first ";" without one leading and one trailing quote. When
  // deleting, the value and its ";" leave the source (all of it when there is no ";").
  static std::u16string get_CSV_Value(std::u16string& sourceString, bool deleteSource);
  // Splits a trimmed CSV line into the list, value by value as get_CSV_Value reads them:
  // 0, -10529 for a line that is not CSV (the list stays empty), -1 without a list or on
  // failure.
  static int fill_CSV_ToList(std::u16string_view sourceString, StringList* targetList);
  // The same; with `check_ForHeader`, a line whose first value equals either header value
  // exactly adds nothing and gives -10530.
  static int fill_CSV_ToList(std::u16string_view sourceString, bool check_ForHeader,
                             std::u16string_view first_HeaderValue, std::u16string_view alt_HeaderValue,
                             StringList* targetList);

  // ---- Version information ----
  // The program's version is the one the build compiled in; other files carry none.

  // Major, minor, revision and build of the program as decimal texts, and joined with ".".
  static std::u16string get_AppVersionInfo(std::u16string& Major, std::u16string& Minor, std::u16string& Revision,
                                           std::u16string& Build);
  // "%d.%d.%d.%d" of a file: the program's own version for the program file, "0.0.0.0" for
  // any other file, empty when the file does not exist.
  static std::u16string get_VersionInfo_ForFile(std::u16string_view AFileName);
  // The same numbers (0 when missing), the file's MD5 and its description (empty: no file
  // here carries one); everything 0 or empty for a missing file.
  static std::u16string get_VersionInfo_ForFile(std::u16string_view AFileName, int& AMajor, int& AMinor, int& ARelease,
                                                int& ABuild, std::u16string& AFileDescription, std::u16string& md5Sum);

  // ---- Folders ----

  // The path with one trailing "/"; an empty or blank path is "./".
  static std::u16string checkForPathDelimiter(std::u16string_view targetPath);
  // True when the folder exists or could be created with its parents.
  static bool force_ThisFolder(std::u16string_view targetDir);
  // The folder with "/", plus the trimmed subfolder and "/" when there is one; created if
  // needed and stored only when that worked.
  bool set_LogFolder(std::u16string_view targetFolder, std::u16string_view specificSubFolder);
  bool set_PersonalFolder(std::u16string_view targetFolder, std::u16string_view specificSubFolder);
  bool set_SettingsFolder(std::u16string_view targetFolder, std::u16string_view specificSubFolder);
  const std::u16string& LogFolder() const { return logFolder_; }
  const std::u16string& PersonalFolder() const { return personalFolder_; }
  const std::u16string& SettingsFolder() const { return settingsFolder_; }
  // The program file's folder with "/" (read when asked).
  const std::u16string& get_AppFolder();

  // ---- Files ----
  // Both stay inside the folders they are given: links found in them are removed or skipped,
  // never followed. Each thing that could not be done is added to `failures` (path, ": ",
  // reason) when a list is given; the result is true when nothing failed.

  // Deletes the entries of `Directory` whose names match `FileMask` ("*.*" matches every
  // name): files and links, and with `DeleteSubDirs` also matching folders with all they
  // hold. Subfolders are not searched. An empty mask deletes nothing and fails.
  // `SilentOperation` is kept for callers: nothing is ever shown or asked.
  static bool delete_FilesFromDir(std::u16string_view Directory, std::u16string_view FileMask, bool DeleteSubDirs,
                                  bool SilentOperation, std::vector<std::u16string>* failures = nullptr);
  // Copies every file matching the mask ("*.*" for a blank one) of the source folder and
  // its subfolders into the destination folder (created when missing) under its own name,
  // replacing what is there. Refuses a destination that is the source or lies inside it,
  // and a file that is already the destination file.
  static bool copy_AllFromTo(std::u16string_view sourcePath, std::u16string_view destinationPath,
                             std::u16string_view FileMask, std::vector<std::u16string>* failures = nullptr);

  // ---- Text log ----

  // When the log folder exists: the text log is that folder + the program file's name +
  // "_Log.txt", created with a first line when missing. True when the file exists then.
  bool set_LogFile();
  const std::u16string& LogFile() const { return logFile_; }
  // Appends "[" date-time "]: " text when a text log was set up and exists. Throws
  // EInOutError when it cannot be written.
  void log_Text(std::u16string_view targetText) const;
  // The whole text log, or empty.
  std::u16string get_LogFile() const;
  // Creates the folder when missing and appends the text as one line to the file. Throws
  // EInOutError when that fails.
  static void log_TextToFolder(std::u16string_view targetFolder, std::u16string_view targetFileName,
                               std::u16string_view targetText);

  // ---- Date and time texts (the current moment is read once per call) ----

  static std::u16string get_YearFor_FName();
  static std::u16string get_MonthFor_FName();
  static std::u16string get_DayFor_FName();
  static std::u16string get_HourFor_FName();
  static std::u16string get_MinFor_FName();
  static std::u16string get_SecFor_FName();
  // yyyy_mm_dd_hh_nn_ss_zzz of the current moment; no format setting is touched.
  static std::u16string DateAndTimeToFilename();
  // yyyy.mm.dd (2000 added to a year below 2000).
  static std::u16string Date_ToLogHeader(const platform::LocalDateTime& DT);
  // hh:nn:ss and the millisecond in as many digits as it has (09:05:03:7).
  static std::u16string Time_ToLogHeader(const platform::LocalDateTime& DT);

 private:
  std::u16string caption(std::u16string_view messageCaption) const;
  bool setFolder(std::u16string& target, std::u16string_view folder, std::u16string_view subFolder);

  std::u16string version_ = u"1.0.0.0";
  std::u16string myMessagesCaption_;
  std::u16string personalFolder_ = u"./", settingsFolder_ = u"./", logFolder_ = u"./", appFolder_ = u"./";
  std::u16string logFile_;
  std::uintptr_t ownerWindow_ = 0;
  platform::StringList* comPortsCombo_ = nullptr;
  TComPortsUsage comPorts_;
};

}  // namespace varnik::common
