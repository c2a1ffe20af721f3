// Code tables of the families that the device engine itself reports: general result codes
// (37), parameter checks (39), device engine (49), remote-server client (41) and logo
// transfer (51).
#include "common/errors/catalogue_family_checks.hpp"

namespace varnik::common {
namespace {

using namespace catalogue_checks;

// ----- Ranges, languages, entry counts and gaps -------------------------------------------

const Shape kShapes[] = {
    {37, -1, -25, kLangAll, 22, {{-22, -22}, {-24, -25}}},
    {39, -10500, -10530, kLangAll, 30, {{-10501, -10501}}},
    {49, -33000, -33065, kLangAll, 66, {}},
    {41, -23000, -23007, kLangAll, 8, {}},
    {51, -42000, -42005, kLangAllButPolish, 6, {}},
};

// The entry count is the length of the range less its gaps: family 37 spans 25 codes, loses -22,
// -24 and -25, and keeps 22; family 39 spans 31 and loses -10501, leaving 30. The last code of a
// range need not have an entry, since family 37 ends in a gap and -25 still belongs to it. The
// unnamed namespace lets this file reuse the names kShapes and kRules from the device link tests,
// while the differing suite name keeps the equally named test apart.
TEST(CatalogueEngineFamilies, RangeLanguagesEntriesAndGaps) { checkShapes(kShapes); }

// ----- Exact texts: the edge cases (gaps, texts taken from English, codes without an entry)
// and spot checks in every language

const TextCase kTexts[] = {
    // Family 37.
    {-1, L::English, u"General error / Unknown error."},
    {-17, L::English, u"Invalid command."},
    {-21, L::English, u"Invalid command"},
    {-23, L::Bulgarian,
     u"Грешка, получена в метода GetStatus. Вдигнати са битове в статусните байтове на "
     u"фискалното устройство."},
    {-12, L::Bulgarian, u"Flash memory error."},
    {-5, L::Russian, u"Device or resource busy."},
    {-6, L::Romanian, u"Timeout expired."},
    {-1, L::Poland, u"Błąd ogólny / Nieznany błąd."},
    {-19, L::Poland, u"Brak kolejnych elementów lub operacji"},
    {-22, L::Poland, u""},
    {-25, L::English, u""},
    {-26, L::English, u"General error/Unknown error. [-26]"},
    // Family 39.
    {-10501, L::Bulgarian, u""},
    {-10501, L::English, u""},
    {-10501, L::Russian, u""},
    {-10501, L::Romanian, u""},
    {-10501, L::Poland, u""},
    {-10526, L::English, u"Command not found.(By name)"},
    {-10526, L::Bulgarian, u"Command not found."},
    {-10525, L::Bulgarian, u"Timeout error."},
    {-10500, L::Bulgarian, u"Липсва входен параметър. [INPUT]"},
    {-10528, L::English, u"Successfully canceled PinPad transaction (automatically  - from settings)"},
    {-10529, L::Russian, u"The CSV file is not in format (\"\";\"\";\"\";)"},
    {-10530, L::Romanian, u"This is a header row."},
    {-10516, L::Poland, u"Sprawdzenie, czy parametr jest liczbą rzeczywistą. [OUTPTUT]"},
    {-10529, L::Poland, u"Plik CSV nie jest w formacie (\"\";\"\";\"\";)"},
    // Family 49.
    {-33022, L::English, u"Device not connected"},
    {-33022, L::Russian, u"Device not connected"},
    {-33022, L::Romanian, u"Device not connected"},
    {-33022, L::Poland, u"Urządzenie nie jest podłączone"},
    {-33002, L::English, u"Wrong protocol - readByte method:(missing SOH byte)"},
    {-33002, L::Bulgarian, u"Wrong protocol in readbyte method (SOH error)."},
    {-33034, L::English, u"The stamp name length must be <= 12 symbols."},
    {-33034, L::Bulgarian, u"The stamp name length must be <= 12 symbols."},
    {-33034, L::Russian, u"The stamp name length must be <= 12 symbols."},
    {-33034, L::Romanian, u"The stamp name length must be <= 12 symbols."},
    {-33010, L::Bulgarian, u"Изпълнението на скрипта е прекъснато от потребителя."},
    {-33052, L::English, u"The status of the transaction is still \"executing\"."},
    {-33046, L::Poland, u"Connection is not active"},
    {-33065, L::Poland, u"Remote error - not supported command."},
    {-33017, L::Poland, u"Komponent kontenera błędów nie jest przypisany."},
    {-33066, L::English, u"General error/Unknown error. [-33066]"},
    {-32999, L::English, u"General error/Unknown error. [-32999]"},
    // Family 41.
    {-23001, L::English, u"Client can not connect to the server."},
    {-23001, L::Bulgarian, u"Клиентът не може да се свърже със сървъра."},
    {-23002, L::Bulgarian, u"Client can not register calback."},
    {-23003, L::Russian, u"Client can not disconnect properly from the server."},
    {-23007, L::Romanian, u"Client can not execute update method (2)."},
    {-23000, L::Poland, u"Brak połączenia z internetem."},
    {-23008, L::English, u"General error/Unknown error. [-23008]"},
    // Family 51.
    {-42002, L::English, u"getLogoFromPrinterToFile: can not save logo to file;"},
    {-42002, L::Bulgarian, u"getLogoFromPrinterToFile: can not save logo to file;"},
    {-42005, L::Russian, u"saveLogoFromFileToPrinter: wrong file type."},
    {-42004, L::Romanian, u"saveLogoFromFileToPrinter: file not exist."},
    {-42000, L::Poland, u"General error/Unknown error. [-42000]"},
};

// A gap gives an empty text, while a code or language without a table gives the general text with
// the code in brackets. So -25, the end of family 37, is empty, but -26 gives "General
// error/Unknown error. [-26]", and so does -42000 in Polish with its own number, because family 51
// has no Polish table. The stored text of -1 looks much like that fallback but has spaces around
// the slash and no number, so the two must not be merged. Texts are compared as stored, down to
// the double space in -10528.
TEST(CatalogueEngineFamilies, ExactTexts) { checkTexts(kTexts); }

// ----- Which entries are own translations and which repeat English -----------------------

const LanguageRule kRules[] = {
    {37,
     L::Bulgarian,
     Kind::Own,
     {{{-12, -14}, Kind::English}, {{-16, -16}, Kind::English}, {{-19, -19}, Kind::English}}},
    {37, L::Russian, Kind::English, {}},
    {37, L::Romanian, Kind::English, {}},
    {37, L::Poland, Kind::Own, {}},
    {39,
     L::Bulgarian,
     Kind::Own,
     {{{-10525, -10525}, Kind::English}, {{-10526, -10526}, Kind::Verbatim}, {{-10527, -10527}, Kind::English}}},
    {39, L::Russian, Kind::English, {}},
    {39, L::Romanian, Kind::English, {}},
    {39, L::Poland, Kind::Own, {}},
    {49,
     L::Bulgarian,
     Kind::English,
     {{{-33000, -33001}, Kind::Own}, {{-33002, -33002}, Kind::Verbatim}, {{-33008, -33015}, Kind::Own}}},
    {49, L::Russian, Kind::English, {}},
    {49, L::Romanian, Kind::English, {}},
    {49, L::Poland, Kind::Own, {{{-33046, -33046}, Kind::English}, {{-33063, -33065}, Kind::English}}},
    {41, L::Bulgarian, Kind::English, {{{-23000, -23001}, Kind::Own}, {{-23004, -23005}, Kind::Own}}},
    {41, L::Russian, Kind::English, {}},
    {41, L::Romanian, Kind::English, {}},
    {41, L::Poland, Kind::Own, {}},
    {51, L::Bulgarian, Kind::English, {}},
    {51, L::Russian, Kind::English, {}},
    {51, L::Romanian, Kind::English, {}},
};

// The default kind covers a table and the listed ranges override it. In family 41, Bulgarian
// repeats English except for -23000 to -23001 and -23004 to -23005, so -23002 must equal the
// English text, as kTexts also expects. Two Bulgarian entries are Verbatim, -10526 and -33002:
// their wording is neither a translation nor the English text of the same code, and kTexts holds
// it in full. Translating an entry that now repeats English, such as -12 in Bulgarian, means
// removing it from its range here and changing its row in kTexts.
TEST(CatalogueEngineFamilies, TranslatedAndRepeatedEntries) { checkRules(kRules); }

}  // namespace
}  // namespace varnik::common
