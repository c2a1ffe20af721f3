// Code tables of the device's own error families: the older numbering (2), general device
// errors (3), fiscal memory (4), printer mechanism (5), system (6), common logical errors (7),
// battery and set-up data (9), PLU database (10), service operations (11), electronic
// journal (12), clients database (13) and certificates (14).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors/catalogue_family_checks.hpp"
#include "common/errors/error_catalogue.hpp"

namespace varnik::common {
namespace {

using namespace catalogue_checks;

constexpr int kFamilies[] = {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14};

// ----- Ranges, languages, entry counts and gaps -------------------------------------------

const Shape kShapes[] = {
    {2,
     -150001,
     -150608,
     kLangAllButPolish,
     108,
     {{-150003, -150009},
      {-150011, -150099},
      {-150111, -150199},
      {-150228, -150299},
      {-150324, -150399},
      {-150433, -150599}}},
    {3, -100001, -100008, kLangAll, 8, {}},
    {4, -100100, -100116, kLangAll, 17, {}},
    {5, -100400, -100414, kLangAll, 15, {}},
    {6, -100500, -100511, kLangAll, 12, {}},
    {7, -101000, -101016, kLangAll, 16, {{-101002, -101002}}},
    {9, -102000, -102018, kLangAll, 19, {}},
    {10, -103000, -103008, kLangAll, 9, {}},
    {11, -104000, -104012, kLangAll, 13, {}},
    {12, -105000, -105013, kLangAll, 14, {}},
    {13, -106000, -106004, kLangAll, 5, {}},
    {14, -107001, -107007, kLangAll, 7, {}},
};

TEST(CatalogueDeviceCoreFamilies, RangeLanguagesEntriesAndGaps) { checkShapes(kShapes); }

TEST(CatalogueDeviceCoreFamilies, Modules) {
  const std::string_view modules[] = {
      "errors.fd.OldStyle", "errors.fd.Generic", "errors.fd.FM",        "errors.fd.PrinterDrivers",
      "errors.fd.System",   "errors.fd.Common",  "errors.fd.Battery",   "errors.fd.PLU",
      "errors.fd.Service",  "errors.fd.EJ",      "errors.fd.ClientsDB", "errors.fd.CertificatesDB"};
  for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
    EXPECT_EQ(std::string_view(errorFamilies()[kFamilies[i] - 1].module), modules[i]);
  }
}

// ----- Exact texts: the edge cases (gaps, texts taken from English, codes without an entry),
// the non-English texts of the families, spot checks

const TextCase kGivenTexts[] = {
    // Gaps: an empty text in the family's languages; family 2 has no Polish table.
    {-150003, L::Bulgarian, u""},
    {-150003, L::English, u""},
    {-150003, L::Russian, u""},
    {-150003, L::Romanian, u""},
    {-150003, L::Poland, u"General error/Unknown error. [-150003]"},
    {-150599, L::English, u""},
    {-101002, L::Bulgarian, u""},
    {-101002, L::English, u""},
    {-101002, L::Russian, u""},
    {-101002, L::Romanian, u""},
    {-101002, L::Poland, u""},
    {-100000, L::English, u"General error/Unknown error. [-100000]"},
    {-150609, L::English, u"General error/Unknown error. [-150609]"},
    {-150101, L::Bulgarian, u"ERR_PAPER_END"},
    {-150101, L::English, u"Paper end"},
    {-150101, L::Russian, u"Paper end"},
    {-150101, L::Romanian, u"Paper end"},
    {-150101, L::Poland, u"General error/Unknown error. [-150101]"},
    {-150225, L::Bulgarian, kBgPlaceholder},
    {-150225, L::English, u"Storno is started"},
    {-150225, L::Russian, u"Storno is started"},
    {-150225, L::Romanian, u"Storno is started"},
    {-150318, L::Bulgarian, kBgPlaceholder},
    {-150318, L::English, u"Service contract is expired"},
    {-150600, L::Bulgarian, u"ERR_SKNO_NOT_RESPONDING"},
    {-150600, L::English, u"ERR_SKNO_NOT_RESPONDING"},
    {-150600, L::Russian, u"ERR_SKNO_NOT_RESPONDING"},
    {-150600, L::Romanian, u"ERR_SKNO_NOT_RESPONDING"},
    {-150600, L::Poland, u"General error/Unknown error. [-150600]"},
    {-150608, L::Bulgarian, u"ERR_SKNO_CANNOT_END_DOC"},
    {-150608, L::English, u"ERR_SKNO_CANNOT_END_DOC"},
    {-150001, L::Bulgarian, u"Синтактична грешка"},
    {-150001, L::English, u"Syntax error"},
    {-150001, L::Russian, u"Syntax error"},
    {-150001, L::Romanian, u"Syntax error"},
    {-150001, L::Poland, u"General error/Unknown error. [-150001]"},
    {-150002, L::Bulgarian, u"Невалидна команда"},
    {-150002, L::English, u"Invalid command"},
    {-150010, L::Bulgarian, u"Принтера е блокиран"},
    {-150010, L::English, u"Printer is blocked"},
    {-150202, L::Bulgarian, u"ERR_SHIFT_IS_STARED"},
    {-150202, L::English, u"Shift is starred"},
    {-150209, L::Bulgarian, u"ERR_CANNOT_READ_EJ"},
    {-150209, L::English, u"Cannot read electtronic journal"},
    {-150311, L::Bulgarian, u"ERR_FM_READ_ONLY"},
    {-150311, L::English, u"Fiscal memory in \"Read only\" mode"},
    {-150311, L::Russian, u"Fiscal memory in \"Read only\" mode"},
    {-150432, L::Bulgarian, u"ERR_NONZERO_DISPENSER_DATA"},
    {-150432, L::English, u"Non-zero dispenser data"},
    {-100007, L::English, u"Wrong mode( standart, training...)  is selected."},
    {-100007, L::Russian, u"ERR_WRONG_MODE"},
    {-100008, L::Bulgarian, u"General error in fiscal device: Device is not ready"},
    {-100008, L::English, u"General error in fiscal device: Device is not ready"},
    {-100008, L::Russian, u"General error in fiscal device: Device is not ready"},
    {-100008, L::Romanian, u"General error in fiscal device: Device is not ready"},
    {-100108, L::English, u"Fiscal memory error: Maximum number of block  in fiscal memory"},
    {-100408, L::English, u"Line thermal printer mechanism error: Not used"},
    {-100413, L::English, u"Line thermal printer mechanism error: Not used"},
    {-101014, L::Bulgarian, u"ERR_ACCESS_DENIED"},
    {-101014, L::English, u"ERR_ACCESS_DENIED"},
    {-101014, L::Russian, u"ERR_ACCESS_DENIED"},
    {-101014, L::Romanian, u"ERR_ACCESS_DENIED"},
    {-101015, L::English, u"Wrong data length"},
    {-101015, L::Russian, u"Wrong data length"},
    {-101015, L::Romanian, u"ERR_BAD_DATA_LENGTH"},
    {-101016, L::Romanian, u"ERR_VERIFY_Z"},
    {-102011, L::English, u"User is registered by VAT, but number of the user is not entered."},
    {-102011, L::Russian, u"User is registered by VAT, but number of the user is not entered."},
    {-102011, L::Romanian, u"ERR_ZDDS_NUM_IS_EMPTY"},
    {-102012, L::Romanian, u"ERR_FMNUMBER_IS_EMPTY"},
    {-102013, L::Romanian, u"ERR_SERVICEMAN_NAME_IS_EMPTY"},
    {-102014, L::Romanian, u"ERR_SERVICEMAN_ID_IS_EMPTY"},
    {-102015, L::English, u"ECR error: Tax office ID is empty!"},
    {-102015, L::Romanian, u"ERR_TAXOFFICE_ID_IS_EMPTY"},
    {-102018, L::Romanian, u"ERR_WRONG_IDNUMBER"},
    {-103008, L::English, u"Can\"t open the PLU database file"},
    {-103008, L::Russian, u"ERR_PLUDB_CAN_NOT_OPEN"},
    {-104010, L::Bulgarian, u"ERR_NEED_ALL_PAIDOUT"},
    {-104010, L::English, u"ERR_NEED_ALL_PAIDOUT"},
    {-104010, L::Russian, u"ERR_NEED_ALL_PAIDOUT"},
    {-104010, L::Romanian, u"ERR_NEED_ALL_PAIDOUT"},
    {-104011, L::English, u"Clearing report for operator is needed."},
    {-104011, L::Romanian, u"ERR_NEED_OPERATOR_Z_REPORT"},
    {-104012, L::Romanian, u"ERR_NEED_GROUP_Z_REPORT"},
    {-105012, L::English, u"The electronic journal is not ready."},
    {-105012, L::Russian, u"ERR_EJ_NOT_READY"},
    {-107000, L::English, u"General error/Unknown error. [-107000]"},
    {-107000, L::Poland, u"General error/Unknown error. [-107000]"},
};

TEST(CatalogueDeviceCoreFamilies, GivenTexts) {
  EXPECT_EQ(get_ErrorFamily(-107000), 0);
  checkTexts(kGivenTexts);
}

// A few entries of every family in every language it has, translations included.
const TextCase kSpotChecks[] = {
    {-150414, L::Bulgarian, u"ERR_CASH_ONLY_ALLOWED"},
    {-150414, L::English, u"Allowed only cash"},
    {-150414, L::Russian, u"Allowed only cash"},
    {-150414, L::Romanian, u"Allowed only cash"},
    {-150414, L::Poland, u"General error/Unknown error. [-150414]"},
    {-100001, L::Bulgarian,
     u"Обща грешка във фискалното устройство: Грешка при вход/изход (не може да се чете или "
     u"записва)"},
    {-100001, L::English, u"General error in fiscal device: In - out error( cannot read or write )"},
    {-100001, L::Russian,
     u"Общая ошибка фискального устройства: Ошибка ввода-вывода (невозможно прочитать или "
     u"записать)"},
    {-100001, L::Romanian,
     u"Eroare generală în dispozitivul fiscal: Eroare de intrare-ieșire (nu se poate citi sau "
     u"scrie)"},
    {-100001, L::Poland, u"Błąd ogólny urządzenia fiskalnego: Błąd wejścia-wyjścia (nie można odczytać ani zapisać)"},
    {-100008, L::Poland, u"Błąd ogólny urządzenia fiskalnego: Urządzenie nie jest gotowe"},
    {-100114, L::Bulgarian, u"Грешка във фискалната памет: Фискалната памет е пълна"},
    {-100114, L::English, u"Fiscal memory error: Fiscal memory is full"},
    {-100114, L::Russian, u"Ошибка фискальной памяти: Фискальная память заполнена"},
    {-100114, L::Romanian, u"Eroare memorie fiscală: Memoria fiscală este plină"},
    {-100114, L::Poland, u"Błąd pamięci fiskalnej: Pamięć fiskalna jest pełna"},
    {-100116, L::English, u"Fiscal memory error: Fiscal memory is blocked"},
    {-100116, L::Russian, u"Fiscal memory error: Fiscal memory is blocked"},
    {-100403, L::Bulgarian, u"Грешка в механизма на линейния термопринтер: Край на хартията"},
    {-100403, L::English, u"Line thermal printer mechanism error: Paper end"},
    {-100403, L::Russian, u"Ошибка механизма линейного термопринтера: Закончилась бумага"},
    {-100403, L::Romanian, u"Eroare la mecanismul imprimantei termice de linie: Hârtia s-a terminat"},
    {-100403, L::Poland, u"Błąd mechanizmu liniowej drukarki termicznej: Koniec papieru"},
    {-100414, L::Bulgarian, u"Превишено е времето за работа на принтера."},
    {-100414, L::English, u"Printer on time is overrun."},
    {-100414, L::Russian, u"Printer on time is overrun."},
    {-100414, L::Romanian, u"Timpul de funcționare a imprimantei a fost depășit."},
    {-100414, L::Poland, u"Przekroczono czas pracy drukarki."},
    {-100503, L::Bulgarian, u"Системна грешка: Грешка в SD картата"},
    {-100503, L::English, u"System error: SD card error"},
    {-100503, L::Russian, u"System error: SD card error"},
    {-100503, L::Romanian, u"Eroare de sistem: Eroare a cardului SD"},
    {-100503, L::Poland, u"Błąd systemowy: Błąd karty SD"},
    {-100510, L::Bulgarian, u"System error: The size of SD card is wrong."},
    {-100510, L::English, u"System error: The size of SD card is wrong."},
    {-100510, L::Russian, u"System error: The size of SD card is wrong."},
    {-100510, L::Romanian, u"System error: The size of SD card is wrong."},
    {-100510, L::Poland, u"Błąd systemowy: Nieprawidłowy rozmiar karty SD."},
    {-101009, L::Bulgarian, u"Обща логическа грешка: Операцията е отменена"},
    {-101009, L::English, u"Common logical error: The operation is cancelled"},
    {-101009, L::Russian, u"Общая логическая ошибка: Операция отменена"},
    {-101009, L::Romanian, u"Eroare logică generală: Operația a fost anulată"},
    {-101009, L::Poland, u"Ogólny błąd logiczny: Operacja została anulowana"},
    {-101014, L::Poland, u"Odmowa dostępu"},
    {-102002, L::Bulgarian, u"Грешка на оператора: Грешна парола на оператора"},
    {-102002, L::English, u"Operator error: Wrong operator password"},
    {-102002, L::Russian, u"Ошибка оператора: Неверный пароль оператора"},
    {-102002, L::Romanian, u"Eroare operator: Parolă de operator greșită"},
    {-102002, L::Poland, u"Błąd operatora: Błędne hasło operatora"},
    {-102009, L::Bulgarian, u"Грешка на касовия апарат: Не са зададени ставките на ДДС."},
    {-102009, L::English, u"ECR error: VAT rates is not set."},
    {-102009, L::Russian, u"ECR error: VAT rates is not set."},
    {-102009, L::Romanian, u"Eroare casă de marcat: Cotele de TVA nu sunt setate."},
    {-102009, L::Poland, u"Błąd kasy: Nie ustawiono stawek VAT."},
    {-103001, L::Bulgarian, u"Грешка в базата данни с PLU: Кодът на PLU вече съществува"},
    {-103001, L::English, u"PLU database error: PLU code already exists"},
    {-103001, L::Russian, u"Ошибка базы данных PLU: Код PLU уже существует"},
    {-103001, L::Romanian, u"Eroare bază de date PLU: Codul PLU există deja"},
    {-103001, L::Poland, u"Błąd bazy danych PLU: Kod PLU już istnieje"},
    {-103006, L::English, u"PLU database error: PLU name is not unique."},
    {-103006, L::Russian, u"PLU database error: PLU name is not unique."},
    {-104000, L::Bulgarian, u"Грешка при сервизна операция: За тази операция е необходим Z-отчет"},
    {-104000, L::English, u"Service operation error: Z report is needed for this operation"},
    {-104000, L::Russian, u"Ошибка сервисной операции: Для этой операции необходим Z-отчет"},
    {-104000, L::Romanian, u"Eroare operație de service: Pentru această operație este necesar raportul Z"},
    {-104000, L::Poland, u"Błąd operacji serwisowej: Ta operacja wymaga wykonania raportu Z"},
    {-104007, L::English, u"Service operation error: Montly report needed."},
    {-104007, L::Russian, u"Service operation error: Montly report needed."},
    {-105010, L::Bulgarian, u"Грешка в електронния журнал: Електронният журнал е пълен"},
    {-105010, L::English, u"EJ error: EJ is full"},
    {-105010, L::Russian, u"EJ error: EJ is full"},
    {-105010, L::Romanian, u"Eroare jurnal electronic: Jurnalul electronic este plin"},
    {-105010, L::Poland, u"Błąd dziennika elektronicznego: Dziennik elektroniczny jest pełny"},
    {-105001, L::Russian, u"Ошибка электронного журнала: Невозможно добавить запись в электронный журнал"},
    {-105013, L::English, u"Error in EJ structure. Create new one."},
    {-105013, L::Romanian, u"Error in EJ structure. Create new one."},
    {-105013, L::Poland, u"Błąd struktury dziennika elektronicznego. Utwórz nowy."},
    {-106002, L::Bulgarian, u"Грешка в базата данни с клиенти: ЕИК вече съществува"},
    {-106002, L::English, u"Client database error: EIK already exists"},
    {-106002, L::Russian, u"Client database error: EIK already exists"},
    {-106002, L::Romanian, u"Eroare bază de date clienți: Codul EIK există deja"},
    {-106002, L::Poland, u"Błąd bazy danych klientów: Numer EIK już istnieje"},
    {-107004, L::Bulgarian, u"Грешна парола на сертификата."},
    {-107004, L::English, u"Wrong certificate password."},
    {-107004, L::Russian, u"Wrong certificate password."},
    {-107004, L::Romanian, u"Parolă greșită a certificatului."},
    {-107004, L::Poland, u"Błędne hasło certyfikatu."},
};

TEST(CatalogueDeviceCoreFamilies, SpotChecks) { checkTexts(kSpotChecks); }

// ----- Which entries are own translations and which repeat English -----------------------

const LanguageRule kRules[] = {
    {2,
     L::Bulgarian,
     Kind::Verbatim,
     {{{-150225, -150225}, Kind::Placeholder},
      {{-150318, -150318}, Kind::Placeholder},
      {{-150600, -150608}, Kind::English}}},
    {2, L::Russian, Kind::English, {}},
    {2, L::Romanian, Kind::English, {}},
    {3, L::Bulgarian, Kind::Own, {{{-100008, -100008}, Kind::English}}},
    {3, L::Russian, Kind::Own, {{{-100007, -100007}, Kind::Verbatim}, {{-100008, -100008}, Kind::English}}},
    {3, L::Romanian, Kind::Own, {{{-100008, -100008}, Kind::English}}},
    {3, L::Poland, Kind::Own, {}},
    {4, L::Bulgarian, Kind::Own, {}},
    {4, L::Russian, Kind::Own, {{{-100116, -100116}, Kind::English}}},
    {4, L::Romanian, Kind::Own, {}},
    {4, L::Poland, Kind::Own, {}},
    {5, L::Bulgarian, Kind::Own, {}},
    {5, L::Russian, Kind::English, {{{-100400, -100405}, Kind::Own}, {{-100407, -100407}, Kind::Own}}},
    {5, L::Romanian, Kind::Own, {}},
    {5, L::Poland, Kind::Own, {}},
    {6, L::Bulgarian, Kind::Own, {{{-100510, -100510}, Kind::English}}},
    {6, L::Russian, Kind::English, {}},
    {6, L::Romanian, Kind::Own, {{{-100510, -100511}, Kind::English}}},
    {6, L::Poland, Kind::Own, {}},
    {7, L::Bulgarian, Kind::Own, {{{-101014, -101014}, Kind::English}}},
    {7,
     L::Russian,
     Kind::English,
     {{{-101000, -101001}, Kind::Own}, {{-101003, -101006}, Kind::Own}, {{-101009, -101009}, Kind::Own}}},
    {7, L::Romanian, Kind::Own, {{{-101014, -101014}, Kind::English}, {{-101015, -101016}, Kind::Verbatim}}},
    {7, L::Poland, Kind::Own, {}},
    {9, L::Bulgarian, Kind::Own, {}},
    {9, L::Russian, Kind::English, {{{-102000, -102006}, Kind::Own}}},
    {9,
     L::Romanian,
     Kind::Own,
     {{{-102011, -102015}, Kind::Verbatim}, {{-102016, -102017}, Kind::English}, {{-102018, -102018}, Kind::Verbatim}}},
    {9, L::Poland, Kind::Own, {}},
    {10, L::Bulgarian, Kind::Own, {}},
    {10, L::Russian, Kind::Own, {{{-103005, -103007}, Kind::English}, {{-103008, -103008}, Kind::Verbatim}}},
    {10, L::Romanian, Kind::Own, {}},
    {10, L::Poland, Kind::Own, {}},
    {11, L::Bulgarian, Kind::Own, {{{-104010, -104010}, Kind::English}}},
    {11, L::Russian, Kind::English, {{{-104000, -104004}, Kind::Own}}},
    {11, L::Romanian, Kind::Own, {{{-104010, -104010}, Kind::English}, {{-104011, -104012}, Kind::Verbatim}}},
    {11, L::Poland, Kind::Own, {}},
    {12, L::Bulgarian, Kind::Own, {}},
    {12, L::Russian, Kind::English, {{{-105000, -105001}, Kind::Own}, {{-105012, -105012}, Kind::Verbatim}}},
    {12, L::Romanian, Kind::Own, {{{-105013, -105013}, Kind::English}}},
    {12, L::Poland, Kind::Own, {}},
    {13, L::Bulgarian, Kind::Own, {}},
    {13, L::Russian, Kind::English, {}},
    {13, L::Romanian, Kind::Own, {}},
    {13, L::Poland, Kind::Own, {}},
    {14, L::Bulgarian, Kind::Own, {}},
    {14, L::Russian, Kind::English, {}},
    {14, L::Romanian, Kind::Own, {}},
    {14, L::Poland, Kind::Own, {}},
};

TEST(CatalogueDeviceCoreFamilies, TranslatedAndRepeatedEntries) { checkRules(kRules); }

// ----- Scripts of the translations ---------------------------------------------------------

// Catches a text put in the wrong language's field: Bulgarian and Russian own texts are
// Cyrillic unless they are error identifiers, Romanian and Polish ones never are.
TEST(CatalogueDeviceCoreFamilies, OwnTextsAreInTheirLanguagesScript) {
  for (int family : kFamilies) {
    for (const ErrorEntry& e : errorFamilies()[family - 1].rows()) {
      for (L language : {L::Bulgarian, L::Russian, L::Romanian, L::Poland}) {
        const char16_t* own = field(e, language);
        if (own == nullptr || own == kEnglishWithoutFullStop) continue;
        const std::u16string_view text(own);
        SCOPED_TRACE(testing::Message() << "code " << e.code << ", language " << static_cast<int>(language));
        if (language == L::Bulgarian || language == L::Russian) {
          EXPECT_TRUE(text.starts_with(u"ERR_") || hasCyrillic(text));
        } else {
          EXPECT_FALSE(hasCyrillic(text));
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnik::common
