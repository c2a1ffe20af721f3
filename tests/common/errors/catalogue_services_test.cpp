// Code tables of the device-module families (8, 15, 28 to 36), the PIN-pad and card families
// (1, 38, 40), the server service families (43 to 48, 50) and the server database (42).
#include <cstdint>

#include "common/errors/catalogue_family_checks.hpp"

namespace varnik::common {
namespace {

using namespace catalogue_checks;

// ----- Ranges, languages, entry counts and gaps -------------------------------------------

const Shape kShapes[] = {
    {1, 1, 52, kLangBg | kLangEn | kLangRu, 52, {}},
    {8, -101500, -101500, kLangAll, 1, {}},
    {15, -109981, -109986, kLangAll, 6, {}},
    {28, -112000, -112008, kLangAll, 9, {}},
    {29, -112100, -112199, kLangAll, 18, {{-112117, -112198}}},
    {30, -112200, -112299, kLangAll, 18, {{-112217, -112298}}},
    {31, -113000, -113001, kLangAll, 2, {}},
    {32, -114000, -114000, kLangAll, 1, {}},
    {33, -114998, -117999, kLangAll, 7, {{-115003, -115999}, {-116001, -117998}}},
    {34, -118000, -118007, kLangAll, 8, {}},
    {35, -170000, -170005, kLangAll, 6, {}},
    {36, -120000, -120003, kLangAll, 4, {}},
    {38, -10000, -10014, kLangAll, 15, {}},
    {40, -16500, -16517, kLangAllButPolish, 18, {}},
    {42, -43001, -43149, kLangAll, 146, {{-43013, -43013}, {-43052, -43052}, {-43113, -43113}}},
    {43,
     -20500,
     -20566,
     kLangAllButPolish,
     62,
     {{-20511, -20511}, {-20513, -20513}, {-20526, -20526}, {-20533, -20533}, {-20535, -20535}}},
    {44, -26000, -26017, kLangAllButPolish, 17, {{-26013, -26013}}},
    {45, -27000, -27015, kLangAllButPolish, 15, {{-27013, -27013}}},
    {46, -28000, -28025, kLangAllButPolish, 25, {{-28013, -28013}}},
    {47, -29000, -29014, kLangAll, 14, {{-29013, -29013}}},
    {48, -35000, -35006, kLangAllButPolish, 7, {}},
    {50, -38000, -38014, kLangAll, 14, {{-38013, -38013}}},
};

// The entry count of a row must equal the length of its range less its gaps, so change them
// together. Family 29 spans 100 codes, -112100 to -112199; its gap from -112117 to -112198 takes
// 82 and leaves 18. Family 33 spans 3002 codes, and gaps of 997 and 1998 leave 7. The walk starts
// at `first` and steps away from zero, so `first` must be the end nearer zero. A wrong family
// number is a fatal failure that leaves the helper, so later rows go unchecked; the other
// mismatches are reported and the walk goes on.
TEST(CatalogueServiceFamilies, RangeLanguagesEntriesAndGaps) { checkShapes(kShapes); }

// A code of a range without an entry gives the empty text in every language of its family.
TEST(CatalogueServiceFamilies, GapsAreEmptyInEveryLanguageOfTheFamily) {
  // Samples from the gaps listed in `kShapes`, which must change with them: once a code gets an
  // entry, it no longer belongs here. Long gaps are probed at different places: -112150 lies in
  // the middle of its gap, while -112217 and -115003 are the first codes of theirs. -115003 and
  // -117000 come from the two separate gaps of family 33. Family 43 is represented by -20513
  // alone, and its other gaps are covered by the shape check.
  const std::int32_t gaps[] = {-112150, -112217, -115003, -117000, -20513, -26013, -27013,
                               -28013,  -29013,  -38013,  -43013,  -43052, -43113};
  // Each code added to the list must lie inside the range of some family. The lookup reports
  // family 0 for a code outside all ranges, for example -26, and the index computed from it below
  // would then be -1, before the start of the table.
  for (std::int32_t code : gaps) {
    // Family numbers count from 1 and the table from 0: -20513 belongs to family 43, which is
    // found at index 42. This holds only while the families are stored in the order of their
    // numbers without a hole, which the catalogue table tests check separately. The family is
    // looked up from the code, so the list needs no second column that could disagree with it.
    const ErrorFamily& f = errorFamilies()[get_ErrorFamily(code) - 1];
    // These are the language numbers the lookup takes: 0 Bulgarian, 1 English, 2 Russian, 3
    // Romanian and 4 Polish. The same number is the position of the language's bit in the family's
    // mask, so one loop variable serves both the mask test and the call. A further language would
    // need the upper bound raised here.
    for (int language = 0; language <= 4; ++language) {
      // A language without a table is passed over because its answer is different: the lookup then
      // gives the default text with the code in brackets, not an empty one. For -20513 the family
      // has all languages but Polish, so bits 0 to 3 are set and are checked, while 1u << 4, which
      // is 16, is missing from the mask and is skipped. That other answer is checked among the
      // exact texts, for example with -20500 in Polish.
      if ((f.languages & (1u << language)) == 0) continue;
      // The empty text separates a hole inside a range from a code beyond it: -26013 gives
      // nothing, while -26018, one past the end of the same family, gives the default text. An
      // empty answer does not prove that the entry is missing, since -43103 has an entry whose
      // Polish text is empty. Whether an entry exists is settled by `find_ErrorEntry` in the shape
      // check.
      EXPECT_EQ(get_ErrorText(code, language), u"") << code << " in language " << language;
    }
  }
}

// ----- Exact texts: the edge cases (gaps, texts taken from English, codes without an entry)
// and spot checks in every language

const TextCase kTexts[] = {
    // Family 1.
    {23, L::Russian, u"General velmora error in smart card reader"},
    {18, L::Bulgarian, u"The button \"CANCEL\" is pressed"},
    {52, L::English, u"End the day first"},
    {13, L::English, u"(Not used in this FW version)"},
    {17, L::English, u"(Not used in this FW version)"},
    {28, L::English, u"(Not used in this FW version)"},
    {29, L::Russian, u"(Not used in this FW version)"},
    {30, L::Bulgarian, u"(Not used in this FW version)"},
    {1, L::Romanian, u"General error/Unknown error. [1]"},
    {1, L::Poland, u"General error/Unknown error. [1]"},
    {53, L::English, u"General error/Unknown error. [53]"},
    // Family 8.
    {-101500, L::English, u"Update error: No update. The device is up to date"},
    {-101500, L::Russian, u"Update error: No update. The device is up to date"},
    {-101500, L::Bulgarian, u"Грешка при актуализация: Няма актуализация. Устройството е актуално"},
    {-101500, L::Romanian, u"Eroare de actualizare: Nicio actualizare. Dispozitivul este actualizat"},
    {-101500, L::Poland, u"Błąd aktualizacji: Brak aktualizacji. Urządzenie jest aktualne"},
    // Family 15.
    {-109986, L::Romanian, u"ERR_SMARTCARD_WRONG_ID"},
    {-109981, L::Russian, u"Smartcard error: No card in the holder."},
    {-109983, L::Bulgarian, u"Грешка на смарт картата: Грешка в комуникацията със смарт картата."},
    {-109982, L::Romanian, u"Eroare card inteligent: Configurarea a eșuat"},
    {-109985, L::Poland, u"Błąd karty inteligentnej: Nieoczekiwana odpowiedź apletu."},
    // Family 28.
    {-112006, L::English, u"Fiscal printer error: No paper"},
    {-112006, L::Russian, u"Ошибка фискального принтера: Нет бумаги"},
    {-112006, L::Bulgarian, u"Грешка на фискалния принтер: Няма хартия"},
    {-112007, L::Romanian, u"Eroare imprimantă fiscală: Capacul este deschis"},
    {-112003, L::Poland, u"Błąd drukarki fiskalnej: Przepełnienie rejestru"},
    {-112009, L::English, u"General error/Unknown error. [-112009]"},
    {-112099, L::English, u"General error/Unknown error. [-112099]"},
    // Family 29.
    {-112101, L::English, u"Invalid syntax of parameter 1."},
    {-112101, L::Russian, u"Invalid syntax of parameter 1"},
    {-112106, L::Russian, u"Invalid syntax of parameter 6."},
    {-112116, L::Russian, u"Invalid syntax of parameter 16"},
    {-112100, L::Poland, u"_ERR_FP_SYNTAX_PARAM_BEGIN"},
    {-112199, L::Poland, u"Drukarka fiskalna: Niepoprawna składnia parametru końcowego"},
    {-112199, L::Bulgarian, u"_ERR_FP_SYNTAX_PARAM_END"},
    {-112102, L::Bulgarian, u"Невалиден синтаксис на параметър 2."},
    {-112110, L::Romanian, u"Sintaxă invalidă a parametrului 10."},
    {-112111, L::Poland, u"Niepoprawna składnia parametru 11."},
    // Family 30.
    {-112201, L::Russian, u"Bad value of parameter 1."},
    {-112202, L::Russian, u"Bad value of parameter 2"},
    {-112201, L::Romanian, u"Bad value of parameter 1."},
    {-112216, L::Romanian, u"Valoare greșită a parametrului 16."},
    {-112205, L::Bulgarian, u"Грешна стойност на параметър 5."},
    {-112201, L::Poland, u"Błędna wartość parametru 1."},
    {-112200, L::Poland, u"Drukarka fiskalna: Błędny parametr początkowy"},
    {-112299, L::Poland, u"Drukarka fiskalna: Błędny parametr końcowy"},
    {-112299, L::Romanian, u"_ERR_FP_BAD_PARAM_END"},
    // Family 31.
    {-113000, L::Russian, u"Flash memory error: Reading ID error"},
    {-113001, L::Bulgarian, u"Грешка във флаш паметта: Грешка в размера на сектора"},
    {-113000, L::Romanian, u"Eroare memorie flash: Eroare la citirea ID-ului"},
    {-113001, L::Poland, u"Błąd pamięci flash: Błąd rozmiaru sektora"},
    // Family 32.
    {-114000, L::English, u"POS- terminal error: Communication channel is closed"},
    {-114000, L::Russian, u"POS- terminal error: Communication channel is closed"},
    {-114000, L::Bulgarian, u"Грешка на POS терминала: Комуникационният канал е затворен"},
    {-114000, L::Romanian, u"Eroare terminal POS: Canalul de comunicație este închis"},
    {-114000, L::Poland, u"Błąd terminala POS: Kanał komunikacyjny jest zamknięty"},
    // Family 33: Cyrillic letters in the word after "Crypto module", but for -114998.
    {-114999, L::English, u"Crypto module \u0435\u0440\u0440\u043e\u0440: Unexpected response"},
    {-114998, L::English, u"Crypto module error: Wrong ID numbers"},
    {-117999, L::Russian, u"Crypto module \u0435\u0440\u0440\u043e\u0440: Crypto module errors range end."},
    {-115000, L::Bulgarian, u"Грешка на криптомодула: Криптомодулът е изключен"},
    {-116000, L::Romanian, u"Eroare modul criptografic: Începutul intervalului de erori ale modulului criptografic."},
    {-115002, L::Poland, u"Błąd modułu kryptograficznego: Przekroczono limit czasu oczekiwania"},
    {-114997, L::English, u"General error/Unknown error. [-114997]"},
    // Family 34.
    {-118004, L::English, u"ECR server error: Receiving timeout. No data is receivec on time"},
    {-118004, L::Russian, u"ECR server error: Receiving timeout. No data is receivec on time"},
    {-118000, L::Bulgarian, u"Грешка на ECR сървъра: Сокетът за връзка не е отворен"},
    {-118007, L::Romanian, u"Eroare server ECR: Operație interzisă"},
    {-118003, L::Poland, u"Błąd serwera ECR: Błąd wysyłania przez gniazdo. Nie można wysłać danych do serwera"},
    {-118008, L::English, u"General error/Unknown error. [-118008]"},
    // Family 35.
    {-170001, L::Russian, u"USB error: No device"},
    {-170005, L::Bulgarian, u"USB грешка: Грешка при разархивиране на файл"},
    {-170002, L::Romanian, u"Eroare USB: Niciun sistem de fișiere"},
    {-170000, L::Poland, u"Błąd USB: Błąd inicjalizacji hosta"},
    // Family 36.
    {-120002, L::Romanian, u"ERR_PGM_DATETIME_OUT_OF_RANGE_MIN"},
    {-120003, L::Romanian, u"ERR_PGM_DATETIME_OUT_OF_RANGE_MAX"},
    {-120000, L::Romanian, u"Programming: Name is not unique!"},
    {-120003, L::English, u"Programming: Date and time is over the range."},
    {-120003, L::Russian, u"Programming: Date and time is over the range."},
    {-120003, L::Bulgarian, u"Програмиране: Датата и часът са над допустимите стойности."},
    {-120002, L::Bulgarian, u"Програмиране: Датата и часът са под допустимите стойности."},
    {-120001, L::Poland, u"Programowanie: Hasło operatora nie jest unikalne!"},
    {-120004, L::English, u"General error/Unknown error. [-120004]"},
    // Family 38.
    {-10005, L::Bulgarian, kBgPlaceholder},
    {-10005, L::Poland, u"Błąd CRC Mifare."},
    {-10000, L::Russian, u"Mifare operation successful."},
    {-10014, L::Romanian, u"Mifare value error."},
    // Family 40.
    {-16511, L::Bulgarian, kBgPlaceholder},
    {-16510, L::Bulgarian, u"The program can\"t connect to server."},
    {-16512, L::English, u"Wrong protocol - readByte method:(missing  $3E  byte)."},
    {-16504, L::Russian, u"The communication thread is busy - communication with a Dravona server."},
    {-16517, L::Romanian, u"Internal error - cannot find the transaction."},
    {-16500, L::Poland, u"General error/Unknown error. [-16500]"},
    // Family 43.
    {-20500, L::English, u"Internal server error - call support team."},
    {-20504, L::English, u"Internal server error - call support team."},
    {-20506, L::English, u"Internal server error - call support team."},
    {-20503, L::Bulgarian, u"Грешно потребителско име или парола"},
    {-20507, L::Bulgarian, kBgPlaceholder},
    {-20530, L::Russian, u"T_VAdiTCServer.EncryptedPost  - UNHANDLED EXCEPTION"},
    {-20566, L::Romanian, u"SERVER.METHODS.GET_VAUCHER.EXEC_THIS - UNHANDELED EXCEPTION"},
    {-20500, L::Poland, u"General error/Unknown error. [-20500]"},
    {-20567, L::English, u"General error/Unknown error. [-20567]"},
    // Family 44.
    {-26000, L::Bulgarian, kBgPlaceholder},
    {-26000, L::Romanian, u"\"AU_ALL\" - CHECK_AUALL_SHAB.exception"},
    {-26007, L::English, u"\"AU_ALL\" - The unknown device was inserted successfully."},
    {-26017, L::Russian, u"\"AU_ALL\" - TDbServerThread.INIT_DBTRANSQL.False"},
    {-26018, L::English, u"General error/Unknown error. [-26018]"},
    // Family 45.
    {-27014, L::English, u"\"AU_LISTS\" - The unknown device was inserted successfully."},
    {-27005, L::Bulgarian, kBgPlaceholder},
    {-27000, L::Romanian, u"\"AU_LISTS\" - GET_BY_HASHANDACTIVE: exception."},
    // Family 46.
    {-28010, L::English, u"No error - the file header is ok."},
    {-28012, L::Bulgarian, u"The user hasn\"t enough rights to execute this operation."},
    {-28004, L::Russian, u"Different device types (DTP)"},
    {-28025, L::Romanian, u"The same CRC32."},
    {-28026, L::English, u"General error/Unknown error. [-28026]"},
    // Family 47.
    {-29000, L::Poland, u"Unknown exception"},
    {-29014, L::Bulgarian, u"Missing database record"},
    {-29009, L::Romanian,
     u"Wrong path.  This is a part from Tarvin defence System integrated in our Server.If someone "
     u"has dbUser access for file upload and if he was trying to do wrong things - the Server must "
     u"stop him here."},
    // Family 48.
    {-35000, L::Bulgarian, kBgPlaceholder},
    {-35005, L::Russian, u"taskEDateUpdated"},
    {-35006, L::Romanian, u"updateTaskEDateException"},
    {-35000, L::Poland, u"General error/Unknown error. [-35000]"},
    // Family 50.
    {-38000, L::Bulgarian, u"Проверка на версията на фърмуера на Bluetooth. По-стара от 2.11"},
    {-38002, L::Bulgarian, u"Липсва запис в базата данни."},
    {-38001, L::Bulgarian, u"Missing device type index"},
    {-38014, L::Poland, u"DB records saved in non proper order. Please reproduce device!"},
    {-38003, L::Russian, u"Dublicated data"},
    {-38015, L::English, u"General error/Unknown error. [-38015]"},
    // Family 42.
    {-43001, L::English, u"User \u0435mail exist"},
    {-43003, L::English, u"The value of \"\u0415\u0418\u041a\" is duplicated - already exist for another company!"},
    {-43022, L::English, u"Canceled by user."},
    {-43028, L::English, u"Canceled by user."},
    {-43046, L::English,
     u"Internal error during insert of data into the database:  Invalid value of  \" BATCH_NAME \""},
    {-43114, L::Bulgarian, u"Операцията със сървъра на NRA не е успешна."},
    {-43115, L::Bulgarian, u"e_NRA_XMLParsingError"},
    {-43103, L::Poland, u""},
    {-43145, L::Poland, u""},
    {-43102, L::Poland, u"Wrong combination of user name and password."},
    {-43146, L::Poland, u"Processing"},
    {-43149, L::Romanian, u"e_MoveDataToTTD"},
    {-43010, L::Russian, u"e_NotDefinedError"},
    {-43000, L::English, u"General error/Unknown error. [-43000]"},
    {-43150, L::English, u"General error/Unknown error. [-43150]"},
};

// These go through the public lookup, so they show what a user sees after the fallbacks. For
// -112101 the English text is "Invalid syntax of parameter 1."; the Russian field holds the marker
// and the result loses the full stop, while -112106 has no Russian field and keeps it. Spelling
// slips, double spaces and Cyrillic letters inside English words are part of the expected text,
// and a corrected literal would fail. The escapes keep such letters visible, as in -114999. Codes
// just past a range, such as -112009, pin its end. A mismatch does not stop the remaining cases.
TEST(CatalogueServiceFamilies, ExactTexts) { checkTexts(kTexts); }

// ----- Which entries are own translations and which repeat English -----------------------

const LanguageRule kRules[] = {
    {1, L::Bulgarian, Kind::English, {}},
    {1, L::Russian, Kind::English, {}},
    {8, L::Bulgarian, Kind::Own, {}},
    {8, L::Russian, Kind::English, {}},
    {8, L::Romanian, Kind::Own, {}},
    {8, L::Poland, Kind::Own, {}},
    {15, L::Bulgarian, Kind::Own, {}},
    {15, L::Russian, Kind::English, {}},
    {15, L::Romanian, Kind::Own, {{{-109986, -109986}, Kind::Verbatim}}},
    {15, L::Poland, Kind::Own, {}},
    {28, L::Bulgarian, Kind::Own, {}},
    {28, L::Russian, Kind::Own, {}},
    {28, L::Romanian, Kind::Own, {}},
    {28, L::Poland, Kind::Own, {}},
    {29, L::Bulgarian, Kind::English, {{{-112101, -112116}, Kind::Own}}},
    {29, L::Russian, Kind::English, {{{-112101, -112105}, Kind::NoStop}, {{-112108, -112116}, Kind::NoStop}}},
    {29, L::Romanian, Kind::English, {{{-112101, -112116}, Kind::Own}}},
    {29, L::Poland, Kind::Own, {{{-112100, -112100}, Kind::English}, {{-112199, -112199}, Kind::Verbatim}}},
    {30, L::Bulgarian, Kind::English, {{{-112201, -112216}, Kind::Own}}},
    {30, L::Russian, Kind::English, {{{-112202, -112216}, Kind::NoStop}}},
    {30, L::Romanian, Kind::English, {{{-112202, -112216}, Kind::Own}}},
    {30, L::Poland, Kind::Own, {{{-112200, -112200}, Kind::Verbatim}, {{-112299, -112299}, Kind::Verbatim}}},
    {31, L::Bulgarian, Kind::Own, {}},
    {31, L::Russian, Kind::English, {}},
    {31, L::Romanian, Kind::Own, {}},
    {31, L::Poland, Kind::Own, {}},
    {32, L::Bulgarian, Kind::Own, {}},
    {32, L::Russian, Kind::English, {}},
    {32, L::Romanian, Kind::Own, {}},
    {32, L::Poland, Kind::Own, {}},
    {33, L::Bulgarian, Kind::Own, {}},
    {33, L::Russian, Kind::English, {}},
    {33, L::Romanian, Kind::Own, {}},
    {33, L::Poland, Kind::Own, {}},
    {34, L::Bulgarian, Kind::Own, {}},
    {34, L::Russian, Kind::English, {}},
    {34, L::Romanian, Kind::Own, {}},
    {34, L::Poland, Kind::Own, {}},
    {35, L::Bulgarian, Kind::Own, {}},
    {35, L::Russian, Kind::English, {}},
    {35, L::Romanian, Kind::Own, {}},
    {35, L::Poland, Kind::Own, {}},
    {36, L::Bulgarian, Kind::Own, {{{-120003, -120003}, Kind::Verbatim}}},
    {36, L::Russian, Kind::English, {}},
    {36, L::Romanian, Kind::English, {{{-120002, -120003}, Kind::Verbatim}}},
    {36, L::Poland, Kind::Own, {}},
    {38, L::Bulgarian, Kind::Placeholder, {}},
    {38, L::Russian, Kind::English, {}},
    {38, L::Romanian, Kind::English, {}},
    {38, L::Poland, Kind::Own, {}},
    {40, L::Bulgarian, Kind::English, {{{-16511, -16511}, Kind::Placeholder}}},
    {40, L::Russian, Kind::English, {}},
    {40, L::Romanian, Kind::English, {}},
    {42,
     L::Bulgarian,
     Kind::English,
     {{{-43001, -43008}, Kind::Own},
      {{-43011, -43012}, Kind::Own},
      {{-43114, -43114}, Kind::Own},
      {{-43139, -43142}, Kind::Own},
      {{-43144, -43145}, Kind::Own}}},
    {42, L::Russian, Kind::English, {}},
    {42, L::Romanian, Kind::English, {}},
    {42, L::Poland, Kind::English, {{{-43103, -43145}, Kind::Empty}}},
    {43, L::Bulgarian, Kind::Placeholder, {{{-20500, -20506}, Kind::Own}}},
    {43, L::Russian, Kind::English, {}},
    {43, L::Romanian, Kind::English, {}},
    {44, L::Bulgarian, Kind::Placeholder, {}},
    {44, L::Russian, Kind::English, {}},
    {44, L::Romanian, Kind::English, {}},
    {45, L::Bulgarian, Kind::Placeholder, {}},
    {45, L::Russian, Kind::English, {}},
    {45, L::Romanian, Kind::English, {}},
    {46, L::Bulgarian, Kind::English, {}},
    {46, L::Russian, Kind::English, {}},
    {46, L::Romanian, Kind::English, {}},
    {47, L::Bulgarian, Kind::English, {}},
    {47, L::Russian, Kind::English, {}},
    {47, L::Romanian, Kind::English, {}},
    {47, L::Poland, Kind::English, {}},
    {48, L::Bulgarian, Kind::Placeholder, {}},
    {48, L::Russian, Kind::English, {}},
    {48, L::Romanian, Kind::English, {}},
    {50, L::Bulgarian, Kind::English, {{{-38000, -38000}, Kind::Own}, {{-38002, -38002}, Kind::Own}}},
    {50, L::Russian, Kind::English, {}},
    {50, L::Romanian, Kind::English, {}},
    {50, L::Poland, Kind::English, {}},
};

// Here the stored fields are examined directly, not the lookup's answer, so a copied English text
// is told apart from a field left out: `Kind::English` demands a null pointer. Only existing rows
// are visited, so an exception may run across a gap, as the Polish one of family 42 does over
// -43113. In family 29, Russian, -112105 falls in the first exception and must hold the marker,
// while -112106 and -112107 lie between the two and must be null. A language the family lacks has
// no rule, and a new table is not checked until one is added.
TEST(CatalogueServiceFamilies, TranslatedAndRepeatedEntries) { checkRules(kRules); }

}  // namespace
}  // namespace varnik::common
