// The utility component's system services: message boxes and questions, waiting,
// processes and shell execution, summer time, format settings, password scores and the
// connection state.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>

#include "common/utility/fd_misc.hpp"
#include "common/utility/guarded.hpp"
#include "platform/alerts.hpp"
#include "platform/clock.hpp"
#include "platform/format_settings.hpp"
#include "platform/message_loop.hpp"
#include "platform/network_state.hpp"
#include "platform/text.hpp"

namespace varnik::common {

using platform::DialogAnswer;
using platform::Process;
using platform::toUtf8;

namespace {

struct ShellText {
  int answer;
  const char16_t* english;
  const char16_t* bulgarian;  // null: the English text
};

constexpr ShellText kShellTexts[] = {
    {0, u"The operating system is out of memory or resources.",
     u"Операционната система е с недостатъчно памет или ресурси."},
    {2, u"The specified file was not found.", u"Файлът, който се опитвате да стартирате - липсва."},
    {3, u"The specified path was not found.", u"Посочения път до файла липсва."},
    {5, u"The operating system denied access to the specified file.",
     u"Операционната система забранява достъпа до дадения файл."},
    {8, u"There was not enough memory to complete the operation.",
     u"Няма достатъчно памет за да се извърши операцията."},
    {11, u"The .exe file is invalid (non-Win32 .exe or error in .exe image).",
     u"Посочената програма е невалидна (non-Win32 .exe or error in .exe image)."},
    {26, u"A sharing violation occurred.", nullptr},
    {27, u"The file name association is incomplete or invalid.", u"Името на файла е непълно или невалидно."},
    {28, u"The DDE transaction could not be completed because the request timed out.", nullptr},
    {29, u"The DDE transaction failed.", nullptr},
    {30, u"The DDE transaction could not be completed because other DDE transactions were being processed.", nullptr},
    {31,
     u"There is no application associated with the given file name extension. This error will also be returned "
     u"if you attempt to print a file that is not printable.",
     u"Няма програма, която да е асоциирана с даденото разширение на файла. Тази грешка се връща също, ако се "
     u"опитате да изпечатате файл, който е непринтируем."},
    {32, u"The specified DLL was not found.", u"Посочения DLL файл не е намерен."},
};

constexpr int kShellDone = 42;  // any answer above 32 is success
constexpr int kNoFile = 2, kNoPath = 3, kDenied = 5, kNoMemory = 8, kBadProgram = 11, kSharing = 26,
              kNoAssociation = 31;

// The outcome of a shell execution: an answer of 0 to 32 is a failure; `error` is the
// system's reason for one that the answers do not name.
struct ShellOutcome {
  int answer = kShellDone;
  int error = 0;
};

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ShellOutcome fromErrno(int error, const std::string& file) {
  switch (error) {
    case 0:
      return {};
    case ENOENT: {
      // A file whose folder is missing is a missing path.
      const auto slash = file.rfind('/');
      const bool folderThere = slash == std::string::npos || slash == 0 || isFolder(file.substr(0, slash));
      return {folderThere ? kNoFile : kNoPath, error};
    }
    case ENOTDIR:
      return {kNoPath, error};
    case EACCES:
    case EPERM:
      return {kDenied, error};
    case ENOMEM:
    case E2BIG:
      return {kNoMemory, error};
    case ENOEXEC:
    case ELIBBAD:
      return {kBadProgram, error};
    case ETXTBSY:
      return {kSharing, error};
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return {0, error};
    default:
      return {1, error};  // no text of its own: the system's reason is shown
  }
}

// Runs the program or opens the document; waits for the end when asked.
ShellOutcome shellExecute(std::u16string_view operation, std::u16string_view fileName, std::u16string_view parameters,
                          std::u16string_view folder, bool wait) {
  const std::u16string verb = platform::toLower(detail::trim(operation));
  if (verb == u"runas") return {kDenied, 0};
  if (!verb.empty() && verb != u"open" && verb != u"explore") return {kNoAssociation, 0};
  const std::string dir = toUtf8(detail::trim(folder));
  if (detail::trim(fileName).empty()) return {kNoFile, 0};
  if (!dir.empty() && !isFolder(dir)) return {kNoPath, ENOENT};

  // A URL, a folder or a file that is not a program goes to the desktop's application for
  // it; a name without "/" that is no file here is a program on PATH.
  struct stat st {};
  std::string file = toUtf8(detail::trim(fileName));
  const bool exists = ::stat(file.c_str(), &st) == 0;
  // A file named relative to the caller's folder stays that file in the child's folder.
  if (char cwd[4096]; exists && file.front() != '/' && ::getcwd(cwd, sizeof cwd) != nullptr)
    file = std::string(cwd) + "/" + file;
  const bool isUrl = file.find("://") != std::string::npos;
  if (!exists && !isUrl && file.find('/') != std::string::npos) return fromErrno(errno, file);
  const bool runsItself =
      !isUrl && verb != u"explore" && (!exists || (S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0));

  Process process;
  if (runsItself) {
    if (const int error = process.start(file, platform::splitCommandLine(toUtf8(parameters)), dir); error != 0)
      return fromErrno(error, file);
  } else if (const int error = process.start("xdg-open", {file}, dir); error != 0) {
    return error == ENOENT ? ShellOutcome{kNoAssociation, error} : fromErrno(error, file);
  }
  if (wait) {
    while (!process.wait(100)) {
      platform::processMessages();
      const platform::MessageLoop* loop = platform::installedMessageLoop();
      if (loop != nullptr && loop->quitting()) break;
    }
  }
  return {};
}

}  // namespace

// ---- Message boxes and questions ----
// myQuestion gives 0 when the answerer failed; the Boolean forms then give false.

std::u16string TFDMisc::caption(std::u16string_view messageCaption) const {
  return messageCaption.empty() ? myMessagesCaption_ : std::u16string(messageCaption);
}

void TFDMisc::myAlert(std::u16string_view messageText, std::u16string_view messageCaption,
                      TMiscDialogTypes messageType) const {
  if (messageType != inf_OkBtn) return;
  try {
    platform::showAlert(caption(messageCaption), messageText);
  } catch (const std::exception&) {
    // A sink that fails has shown nothing; there is nothing to answer.
  }
}

void TFDMisc::myInformation(std::u16string_view messageText, std::u16string_view messageCaption,
                            TMiscDialogTypes messageType) const {
  myAlert(messageText, messageCaption, messageType);
}

int TFDMisc::myQuestion(std::u16string_view messageText, std::u16string_view messageCaption,
                        TMiscDialogTypes messageType) const {
  const DialogAnswer byDefault = messageType == qstn_YesNo_FBtn ? DialogAnswer::Yes : DialogAnswer::No;
  try {
    return static_cast<int>(platform::askQuestion(caption(messageCaption), messageText, byDefault));
  } catch (const std::exception&) {
    return 0;  // no answer
  }
}

bool TFDMisc::myQuestion_Boolean(std::u16string_view messageText, std::u16string_view messageCaption,
                                 TMiscDialogTypes messageType) const {
  const int answer = myQuestion(messageText, messageCaption, messageType);
  return answer != 0 && answer != static_cast<int>(DialogAnswer::No);
}

void TFDMisc::show_MyAlert(std::u16string_view target_Message) const { myAlert(target_Message, {}, inf_OkBtn); }

void TFDMisc::show_MyInfo(std::u16string_view target_Message) const { myInformation(target_Message, {}, inf_OkBtn); }

bool TFDMisc::show_MyQuestion_Def_Yes(std::u16string_view target_Message) const {
  return myQuestion(target_Message, {}, qstn_YesNo_FBtn) == static_cast<int>(DialogAnswer::Yes);
}

bool TFDMisc::show_MyQuestion_Def_No(std::u16string_view target_Message) const {
  return myQuestion(target_Message, {}, qstn_YesNo_SBtn) == static_cast<int>(DialogAnswer::Yes);
}

// ---- Waiting ----

void TFDMisc::sleep_ForMSec(std::uint32_t targetMsec) {
  try {
    const std::uint64_t start = platform::tickCount();
    std::uint32_t steps = 0;
    do {
      platform::sleepFor(100);
      platform::processMessages();
      ++steps;
      if (steps % 10 == 0 && OnWaitSleepFor) OnWaitSleepFor(this, steps * 100);
    } while (platform::tickCount() - start < targetMsec);
  } catch (const std::exception&) {
    // A handler that fails ends the wait; the caller only waits.
  }
}

}  // namespace varnik::common

namespace varnik::common {

// ---- Processes and shell execution ----

bool TFDMisc::startNewProcess(std::u16string_view targetApplication, std::u16string_view inputParameters,
                              std::u16string_view targetDir, platform::Process& processInfo) {
  return detail::guarded(false, [&] {
    return processInfo.start(toUtf8(targetApplication), platform::splitCommandLine(toUtf8(inputParameters)),
                             toUtf8(detail::trim(targetDir))) == 0;
  });
}

bool TFDMisc::terminateProcess(platform::Process& targetProcess) {
  return detail::guarded(false, [&] { return targetProcess.terminate(); });
}

std::u16string TFDMisc::shellErrorText(int answer, bool bgErrorAnswer) {
  for (const auto& t : kShellTexts) {
    if (t.answer == answer) return bgErrorAnswer && t.bulgarian != nullptr ? t.bulgarian : t.english;
  }
  return {};
}

bool TFDMisc::myShellExecute(std::uintptr_t /*targetHandle*/, std::u16string_view targetOperation,
                             std::u16string_view targetFileName, std::u16string_view inputParameters,
                             std::u16string_view targetDir, int /*showType*/, bool bgErrorAnswer,
                             bool waitTheExecutoin) const {
  return detail::guarded(false, [&] {
    const ShellOutcome outcome =
        shellExecute(targetOperation, targetFileName, inputParameters, targetDir, waitTheExecutoin);
    if (outcome.answer > 32) return true;
    std::u16string text = shellErrorText(outcome.answer, bgErrorAnswer);
    if (text.empty()) text = platform::fromUtf8(std::strerror(outcome.error));
    show_MyAlert(text);
    return false;
  });
}

}  // namespace varnik::common

namespace varnik::common {

// ---- Other system services ----

namespace {

// The day of the month of the last Sunday of `month`.
unsigned lastSunday(int year, unsigned month) {
  using namespace std::chrono;
  return static_cast<unsigned>(year_month_day{sys_days{std::chrono::year{year} / month / Sunday[last]}}.day());
}

bool validMoment(const platform::LocalDateTime& t) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                            std::chrono::day{static_cast<unsigned>(t.day)}};
  return date.ok() && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
         t.millisecond >= 0 && t.millisecond < 1000;
}

// Whether the zone has daylight time in the given year: mid-January and mid-July differ.
bool zoneHasDaylightTime(int year) {
  for (int month : {0, 6}) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    if (std::mktime(&tm) == -1) throw std::runtime_error("time zone");
    if (tm.tm_isdst > 0) return true;
  }
  return false;
}

}  // namespace

bool TFDMisc::connected_ToInternet() {
  return detail::guarded(false, [] { return platform::networkState().connected(); });
}

bool TFDMisc::itIs_SummerDTFor(const platform::LocalDateTime& t) {
  if (!validMoment(t)) return false;
  // Month, day, hour, minute, second, millisecond compared in this order.
  const auto key = [](int month, int day, int hour, const platform::LocalDateTime& x) {
    return std::array<int, 6>{month, day, hour, x.minute, x.second, x.millisecond};
  };
  const platform::LocalDateTime zero{};
  const auto moment = key(t.month, t.day, t.hour, t);
  const auto start = key(3, static_cast<int>(lastSunday(t.year, 3)), 3, zero);
  const auto end = key(10, static_cast<int>(lastSunday(t.year, 10)), 4, zero);
  return moment >= start && moment < end;
}

bool TFDMisc::itIs_SummerDT() { return itIs_SummerDTFor(platform::localNow()); }

TDSTPeriod TFDMisc::askWindowsForDST() {
  return detail::guarded(tzi_Unknown, [] {
    const platform::LocalDateTime now = platform::localNow();
    if (!zoneHasDaylightTime(now.year)) return itIs_SummerDTFor(now) ? tzi_DST : tzi_NotDST;
    return now.isDst ? tzi_DST : tzi_NotDST;
  });
}

bool TFDMisc::set_LocalShits(char16_t tDateSeparator, char16_t tTimeSeparator, char16_t tDecimalSeparator,
                             std::u16string_view tShortDateFormat, std::u16string_view tShortTimeFormat,
                             std::u16string_view tLongDateFormat, std::u16string_view tLongTimeFormat) {
  return detail::guarded(false, [&] {
    platform::FormatSettings& settings = platform::formatSettings();
    settings.DateSeparator = tDateSeparator;
    settings.TimeSeparator = tTimeSeparator;
    settings.DecimalSeparator = tDecimalSeparator;
    settings.ShortDateFormat = tShortDateFormat;
    settings.ShortTimeFormat = tShortTimeFormat;
    settings.LongDateFormat = tLongDateFormat;
    settings.LongTimeFormat = tLongTimeFormat;
    return true;
  });
}

TPasswordScore TFDMisc::check_PasswordStrength(std::u16string_view password) {
  const std::u16string_view p = detail::trim(password);
  if (p.empty()) return ps_Blank;
  int score = 1;
  if (p.size() > 5) {
    score += p.size() > 7;
    score += p.size() > 11;
    score += check_For_DigitSymbols(p);
    score += check_For_UpperSymbols(p) && check_For_LowerSymbols(p);
    score += check_For_SpecialSymbols(p);
  }
  return score >= 5 ? ps_VeryStrong : static_cast<TPasswordScore>(score);
}

}  // namespace varnik::common
