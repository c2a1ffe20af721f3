// Code tables of the device's link to the tax authority and of its sales modes: SAM module
// (16), device state (17), tax-authority server (18), connection to it (19), working
// errors (20), modem (21), modem access point (22), network (23), tax terminal (24),
// fiscal accumulator (25), registration mode (26) and the device in PIN-pad mode (27).
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalogue_family_checks.hpp"
#include "common/errors/error_catalogue.hpp"

namespace varnik::common {
namespace {

using namespace catalogue_checks;

// Widens each char to one char16_t, so the test can build numbered texts with std::to_string and
// compare them with the catalogue's UTF-16 strings. It holds for ASCII input only: a Cyrillic or
// Polish letter in UTF-8 takes several bytes and would come out as several wrong units. Texts with
// such letters are written as u"" literals instead.
std::u16string ascii(const std::string& s) { return {s.begin(), s.end()}; }

// ----- Range, languages, entry count and gaps of each family ------------------------------

const Shape kShapes[] = {
    {16, -110000, -110025, kLangAll, 17, {{-110007, -110009}, {-110015, -110020}}},
    {17, -110100, -110112, kLangAll, 13, {}},
    {18, -110200, -110226, kLangAll, 27, {}},
    {19, -110400, -110496, kLangAll, 32, {{-110406, -110409}, {-110419, -110419}, {-110421, -110480}}},
    {20, -110300, -110301, kLangAll, 2, {}},
    {21, -110500, -110511, kLangAll, 12, {}},
    {22, -110601, -110601, kLangAll, 1, {}},
    {23, -110700, -110706, kLangAll, 7, {}},
    {24, -110800, -110855, kLangAll, 18, {{-110816, -110853}}},
    {25,
     -110900,
     -110979,
     kLangAllButPolish,
     29,
     {{-110910, -110915}, {-110924, -110931}, {-110933, -110959}, {-110963, -110970}, {-110977, -110978}}},
    {26, -111000, -111094, kLangAll, 92, {{-111037, -111039}}},
    {27, -111500, -111703, kLangAll, 65, {{-111553, -111553}, {-111562, -111699}}},
};

// A row holds the family number, its first and last code, its languages, its entry count and its
// gaps, with both ends of a range included and the code nearer zero first. The count must agree
// with the rest: family 16 spans 26 codes, the gaps take 3 and 6, and 17 entries remain. Filling a
// gap therefore means changing both the gap list and the count. Family order is not code order, as
// family 20 lies at -110300, between families 18 and 19.
TEST(CatalogueDeviceLinkFamilies, RangeLanguagesEntriesAndGaps) { checkShapes(kShapes); }

// ----- Edge cases and the entries the family lines show ----------------------------------

TEST(CatalogueDeviceLinkTexts, EdgeCasesAndShownEntries) {
  // Three outcomes are kept apart here and in the gap test below: a stored text, an empty text for
  // a gap inside a family, and unknownText(code) where no table applies. The last one covers a
  // code outside the families, such as -110600 just before family 22, and also a valid code in a
  // language its family lacks, such as -110900 in Polish. The identifier-like rows matter to
  // kRules too, which marks those entries Verbatim and relies on this test for their exact
  // wording.
  const TextCase cases[] = {
      // Entries that say "no error" are texts like any other.
      {-110800, L::English, u"Tax terminal error: No error"},
      {-110900, L::English, u"FISCAL NAKOPITEL( RUSSIA ) error: No error"},
      {-111500, L::English, u"Pinpad error: No error from pinpad"},
      // Codes next to a family's range belong to no family.
      {-110600, L::English, unknownText(-110600)},
      {-111704, L::English, unknownText(-111704)},
      {-110602, L::Bulgarian, unknownText(-110602)},
      // Family 25 has no Polish table.
      {-110901, L::Poland, unknownText(-110901)},
      {-110900, L::Poland, unknownText(-110900)},
      // Stored English texts keep their own wording.
      {-111080, L::English, u"Registration mode error: Registration mode error: Out of stock"},
      {-111090, L::English, u"Fix PLU\"s price"},
      {-111087, L::English, u"Disallowed \"признак расчета\" (Russia)"},
      {-110021, L::Russian, u"SAM module error: Transaction is closed in SAM -> \"closing needed\""},
      {-110025, L::English, u"SAM module error: Not opened( empty ) Z - report -> \"Z impossible\""},
      // Non-English entries shown on their lines.
      {-110223, L::Russian, u"ERR_NAP_INVALID_OPERATOR_INN"},
      {-110224, L::Russian, u"ERR_NAP_INVALID_SERVER_INN"},
      {-110403, L::Romanian, u"ERR_CONNECTION_INIT_REPOSITORY"},
      {-110404, L::Romanian, u"ERR_CONNECTION_WRONG_ANSWER_FORMAT"},
      {-110405, L::Romanian, u"ERR_CONNECTION_WRONG_CONFIG"},
      {-110420, L::Romanian, u"ERR_NRA_NEGATIVE_ANSWER"},
      {-110506, L::Russian, u"Modem initializing..."},
      {-111092, L::Russian, u"Please Russian version of description here!"},
      {-111092, L::Romanian, u"ERR_R_PAY_VOUCHER_RESTO"},
      {-111093, L::Romanian, u"ERR_R_PAY_ADVANCE_BIG"},
      {-111703, L::Romanian, u"ERR_PINPAD_MAX_CASHBACK"},
      // Where a family keeps the English text for a language.
      {-110410, L::Romanian, u"Connection error: Procedure I01 is needed"},
      {-110418, L::Bulgarian, u"Maximum number of unsent Z reports reached!"},
      {-111093, L::Russian, u"Sum for advance payment is bigger than the sum of article"},
  };
  // A code may appear in several rows with different languages, as -111092 does with a Russian and
  // a Romanian text, so a row is identified by code and language together.
  checkTexts(cases);
}

// Takes one code from each family that has gaps in kShapes: 19, 27, 25, 16, 26 and 24. An empty
// string tells a caller that the code lies within a family but has no entry, which differs from
// the unknown text given for a code outside them.
TEST(CatalogueDeviceLinkTexts, GapsGiveEmptyTextInEveryLanguageOfTheFamily) {
  const struct {
    std::int32_t code;
    int languages;  // languages 0..languages-1 have a table
  } gaps[] = {{-110450, 5}, {-111553, 5}, {-110950, 4}, {-110008, 5}, {-111038, 5}, {-110830, 5}};
  // The trace adds the code to a failure message, since the expectations inside print only the
  // language or nothing at all.
  for (const auto& g : gaps) {
    SCOPED_TRACE(g.code);
    // The bound comes from the row because family 25 has no Polish table. For -110950 the loop
    // stops after index 3; index 4 is Polish, where this family answers with the unknown text, as
    // the edge cases show for -110901, and not with an empty one.
    for (int language = 0; language < g.languages; ++language) {
      EXPECT_EQ(get_ErrorText(g.code, language), u"") << language;
    }
    // Index 5 is one past the last language, so even a code inside a family's range gets the
    // unknown text: the language decides before the gap does.
    EXPECT_EQ(get_ErrorText(g.code, 5), unknownText(g.code));
  }
}

// The sixteen parameter errors name their parameter in order, in English and in the
// Romanian identifiers alike.
TEST(CatalogueDeviceLinkTexts, ParameterErrorsNameTheirParameterInOrder) {
  // The sixteen codes close family 19: they start right after its gap, which ends at -110480, and
  // run to its last code, -110496.
  for (int n = 1; n <= 16; ++n) {
    // Parameter 1 gives -110481 and parameter 16 gives -110496. The base -110480 is itself still
    // part of the gap, so n must not start at 0.
    const std::int32_t code = -110480 - n;
    SCOPED_TRACE(code);
    // The full English sentence is compared, which makes it the fixed point for the Russian
    // comparison that follows.
    EXPECT_EQ(get_ErrorText(code, L::English),
              ascii("Error in answer from NRA server on parameter " + std::to_string(n)));
    // Russian has no translation in family 19, so the text must equal the English one just checked
    // against a literal.
    EXPECT_EQ(get_ErrorText(code, L::Russian), get_ErrorText(code, L::English));
    // The Romanian table holds identifiers here. This is the exact check behind the Verbatim range
    // -110420 to -110496 in kRules; -110420 itself is covered by the edge cases.
    EXPECT_EQ(get_ErrorText(code, L::Romanian), ascii("ERR_NRA_WRONG_ANSWER_PARAM_" + std::to_string(n)));
    // The leading space makes the number match as a whole. Without it, "1" would also match a text
    // that ends in 11, and "6" one that ends in 16.
    const std::u16string number = ascii(" " + std::to_string(n));
    // For the two translated languages just the ending is compared, so the wording before the
    // number can change without touching this test.
    for (L language : {L::Bulgarian, L::Poland}) {
      const std::u16string text = get_ErrorText(code, language);
      // This has to be an ASSERT, which leaves the test on failure. With a text shorter than the
      // number, the unsigned subtraction below would wrap to a huge position and substr would
      // throw std::out_of_range.
      ASSERT_GE(text.size(), number.size());
      // Compares the last characters of the text: two for n = 1, where number is " 1", and three
      // for n = 16.
      EXPECT_EQ(text.substr(text.size() - number.size()), number) << static_cast<int>(language);
    }
  }
}

// ----- Spot checks in every language of every family ---------------------------------------

TEST(CatalogueDeviceLinkTexts, SpotChecksInEveryLanguage) {
  // Each family has one code checked in every language it supports, which is five rows, or four
  // for family 25 (-110906). The further rows pin entries that depart from their table's usual
  // kind, such as -110112, left in English in the Romanian table, or -110901, the one Romanian
  // text of its own in family 25. When such an entry gets translated, its row here and its
  // exception in kRules change together.
  const TextCase cases[] = {
      {-110005, L::English, u"SAM module error: SAM is already open"},
      {-110005, L::Bulgarian, u"Грешка в SAM модула: SAM вече е отворен"},
      {-110005, L::Russian, u"SAM module error: SAM is already open"},
      {-110005, L::Romanian, u"Eroare modul SAM: SAM este deja deschis"},
      {-110005, L::Poland, u"Błąd modułu SAM: SAM jest już otwarty"},

      {-110104, L::English, u"Device error: Device is not fiscalized"},
      {-110104, L::Bulgarian, u"Грешка в устройството: Устройството не е фискализирано"},
      {-110104, L::Russian, u"Ошибка устройства: Устройство не фискализировано"},
      {-110104, L::Romanian, u"Eroare dispozitiv: Dispozitivul nu este fiscalizat"},
      {-110104, L::Poland, u"Błąd urządzenia: Urządzenie nie jest ufiskalnione"},
      {-110112, L::Romanian, u"Device error: Fiscal memory is closed"},
      {-110107, L::Russian, u"Device error: Service date is passed"},

      {-110213, L::English, u"NAP server error: Already registered"},
      {-110213, L::Bulgarian, u"Грешка на сървъра на НАП: Вече е регистрирано"},
      {-110213, L::Russian, u"Ошибка сервера NAP: Уже зарегистрировано"},
      {-110213, L::Romanian, u"Eroare server NAP: Deja înregistrat"},
      {-110213, L::Poland, u"Błąd serwera NAP: Już zarejestrowano"},
      {-110212, L::Russian, u"NAP server error: NAP is busy"},
      {-110226, L::Romanian,
       u"NAP server error: Communication with NAP server is blocked. More than 24 hours from last sent receipt."},

      {-110402, L::English, u"NRA connection error: No GPRS"},
      {-110402, L::Bulgarian, u"Грешка във връзката с НАП: Няма GPRS"},
      {-110402, L::Russian, u"NRA connection error: No GPRS"},
      {-110402, L::Romanian, u"Eroare de conexiune NRA: Lipsă GPRS"},
      {-110402, L::Poland, u"Błąd połączenia z NRA: Brak GPRS"},
      {-110418, L::Poland, u"Osiągnięto maksymalną liczbę niewysłanych raportów Z!"},

      {-110301, L::English, u"Working error: Invalid parameters"},
      {-110301, L::Bulgarian, u"Работна грешка: Невалидни параметри"},
      {-110301, L::Russian, u"Рабочая ошибка: Недопустимые параметры"},
      {-110301, L::Romanian, u"Eroare de lucru: Parametri invalizi"},
      {-110301, L::Poland, u"Błąd roboczy: Nieprawidłowe parametry"},

      {-110501, L::English, u"Modem error: No SIM card"},
      {-110501, L::Bulgarian, u"Грешка в модема: Няма SIM карта"},
      {-110501, L::Russian, u"Ошибка модема: Нет SIM-карты"},
      {-110501, L::Romanian, u"Eroare modem: Lipsește cartela SIM"},
      {-110501, L::Poland, u"Błąd modemu: Brak karty SIM"},
      {-110511, L::Russian, u"Modem error: Failed lot days"},

      {-110601, L::English, u"Modem error: Device is not connected to AP( access point )"},
      {-110601, L::Bulgarian, u"Грешка в модема: Устройството не е свързано към AP (точка за достъп)"},
      {-110601, L::Russian, u"Modem error: Device is not connected to AP( access point )"},
      {-110601, L::Romanian, u"Eroare modem: Dispozitivul nu este conectat la AP (punct de acces)"},
      {-110601, L::Poland, u"Błąd modemu: Urządzenie nie jest połączone z AP (punktem dostępowym)"},

      {-110704, L::English, u"Network error: Connection socket is already opened"},
      {-110704, L::Bulgarian, u"Мрежова грешка: Сокетът за връзка вече е отворен"},
      {-110704, L::Russian, u"Network error: Connection socket is already opened"},
      {-110704, L::Romanian, u"Eroare de rețea: Socketul de conexiune este deja deschis"},
      {-110704, L::Poland, u"Błąd sieci: Gniazdo połączenia jest już otwarte"},

      {-110811, L::English, u"Tax terminal error: More than 24 hours from shift opening"},
      {-110811, L::Bulgarian, u"Грешка на данъчния терминал: Изминали са повече от 24 часа от отварянето на смяната"},
      {-110811, L::Russian, u"Tax terminal error: More than 24 hours from shift opening"},
      {-110811, L::Romanian, u"Eroare terminal fiscal: Au trecut mai mult de 24 de ore de la deschiderea turei"},
      {-110811, L::Poland, u"Błąd terminala podatkowego: Minęły ponad 24 godziny od otwarcia zmiany"},

      {-110906, L::English, u"FISCAL NAKOPITEL( RUSSIA ) error: FN archive is full"},
      {-110906, L::Bulgarian, u"Грешка на фискалния накопител (Русия): Архивът на ФН е пълен"},
      {-110906, L::Russian, u"Ошибка фискального накопителя (Россия): Архив ФН переполнен"},
      {-110906, L::Romanian, u"FISCAL NAKOPITEL( RUSSIA ) error: FN archive is full"},
      {-110901, L::Romanian,
       u"Eroare acumulator fiscal (Rusia): Comandă necunoscută, format greșit sau parametri greșiți"},
      {-110922, L::Russian, u"FISCAL NAKOPITEL( RUSSIA ) error: Shift duration more than 24 hours"},

      {-111015, L::English, u"Registration mode error: Receipt is opened"},
      {-111015, L::Bulgarian, u"Грешка в режим регистрация: Бонът е отворен"},
      {-111015, L::Russian, u"Ошибка режима регистрации: Чек открыт"},
      {-111015, L::Romanian, u"Eroare mod înregistrare: Bonul este deschis"},
      {-111015, L::Poland, u"Błąd trybu rejestracji: Paragon jest otwarty"},
      {-111025, L::Russian, u"Registration mode error: Invalid invoice range"},
      {-111079, L::Russian, u"Дробное количество!"},
      {-111079, L::Romanian, u"Fractional quantity!"},
      {-111094, L::Poland, u"Płatność w storno nie może mieć reszty"},

      {-111541, L::English, u"Pinpad error: The button \"OK\" is pressed"},
      {-111541, L::Bulgarian, u"Грешка в пинпада: Натиснат е бутонът \"OK\""},
      {-111541, L::Russian, u"Pinpad error: The button \"OK\" is pressed"},
      {-111541, L::Romanian, u"Eroare pinpad: A fost apăsat butonul \"OK\""},
      {-111541, L::Poland, u"Błąd PIN-pada: Naciśnięto przycisk \"OK\""},
      {-111703, L::Bulgarian, u"Въведената сума за кешбек е по-голяма от лимита за кешбек."},
  };
  // The expected texts contain Cyrillic, Romanian and Polish letters directly, so the compiler
  // must read this file in the encoding it is saved in. Otherwise the literals turn into other
  // char16_t units and the comparisons fail.
  checkTexts(cases);
}

// ----- Which entries are own texts and which repeat English --------------------------------

// The relation of each language's table to the English one: every entry is of the kind
// `otherwise` except those listed; "shown" entries hold a given text of their own that is
// no translation (their exact texts are checked above).
const LanguageRule kRules[] = {
    {16, L::Bulgarian, Kind::Own, {}},
    {16, L::Russian, Kind::English, {}},
    {16, L::Romanian, Kind::Own, {}},
    {16, L::Poland, Kind::Own, {}},
    {17, L::Bulgarian, Kind::Own, {}},
    {17,
     L::Russian,
     Kind::Own,
     {{{-110100, -110103}, Kind::English}, {{-110107, -110107}, Kind::English}, {{-110112, -110112}, Kind::English}}},
    {17, L::Romanian, Kind::Own, {{{-110112, -110112}, Kind::English}}},
    {17, L::Poland, Kind::Own, {}},
    {18, L::Bulgarian, Kind::Own, {}},
    {18,
     L::Russian,
     Kind::English,
     {{{-110201, -110201}, Kind::Own},
      {{-110209, -110209}, Kind::Own},
      {{-110213, -110213}, Kind::Own},
      {{-110221, -110222}, Kind::Own},
      {{-110223, -110224}, Kind::Verbatim}}},
    {18, L::Romanian, Kind::Own, {{{-110225, -110226}, Kind::English}}},
    {18, L::Poland, Kind::Own, {}},
    {19, L::Bulgarian, Kind::Own, {{{-110410, -110418}, Kind::English}}},
    {19, L::Russian, Kind::English, {}},
    {19,
     L::Romanian,
     Kind::Own,
     {{{-110410, -110418}, Kind::English}, {{-110403, -110405}, Kind::Verbatim}, {{-110420, -110496}, Kind::Verbatim}}},
    {19, L::Poland, Kind::Own, {}},
    {20, L::Bulgarian, Kind::Own, {}},
    {20, L::Russian, Kind::Own, {}},
    {20, L::Romanian, Kind::Own, {}},
    {20, L::Poland, Kind::Own, {}},
    {21, L::Bulgarian, Kind::Own, {}},
    {21, L::Russian, Kind::Own, {{{-110507, -110511}, Kind::English}, {{-110506, -110506}, Kind::Verbatim}}},
    {21, L::Romanian, Kind::Own, {}},
    {21, L::Poland, Kind::Own, {}},
    {22, L::Bulgarian, Kind::Own, {}},
    {22, L::Russian, Kind::English, {}},
    {22, L::Romanian, Kind::Own, {}},
    {22, L::Poland, Kind::Own, {}},
    {23, L::Bulgarian, Kind::Own, {}},
    {23, L::Russian, Kind::English, {}},
    {23, L::Romanian, Kind::Own, {}},
    {23, L::Poland, Kind::Own, {}},
    {24, L::Bulgarian, Kind::Own, {}},
    {24, L::Russian, Kind::English, {}},
    {24, L::Romanian, Kind::Own, {}},
    {24, L::Poland, Kind::Own, {}},
    {25, L::Bulgarian, Kind::Own, {}},
    {25, L::Russian, Kind::Own, {{{-110900, -110900}, Kind::English}, {{-110919, -110923}, Kind::English}}},
    {25, L::Romanian, Kind::English, {{{-110901, -110901}, Kind::Own}}},
    {26, L::Bulgarian, Kind::Own, {}},
    {26,
     L::Russian,
     Kind::English,
     {{{-111003, -111024}, Kind::Own},
      {{-111026, -111036}, Kind::Own},
      {{-111061, -111062}, Kind::Own},
      {{-111075, -111075}, Kind::Own},
      {{-111078, -111079}, Kind::Own},
      {{-111087, -111088}, Kind::Own},
      {{-111091, -111091}, Kind::Own},
      {{-111092, -111092}, Kind::Verbatim}}},
    {26,
     L::Romanian,
     Kind::Own,
     {{{-111077, -111079}, Kind::English},
      {{-111091, -111091}, Kind::English},
      {{-111094, -111094}, Kind::English},
      {{-111092, -111093}, Kind::Verbatim}}},
    {26, L::Poland, Kind::Own, {}},
    {27, L::Bulgarian, Kind::Own, {}},
    {27, L::Russian, Kind::English, {}},
    {27, L::Romanian, Kind::Own, {{{-111703, -111703}, Kind::Verbatim}}},
    {27, L::Poland, Kind::Own, {}},
};

// A rule gives a table's usual kind and then the inclusive code ranges that differ. In family 18,
// Russian is English by default: -110212 is in no listed range and repeats the English text,
// -110213 is listed as Own, and -110223 is Verbatim. English has no rules because it is the
// reference, and family 25 has none for Polish because that table does not exist. An exception
// range may run across a gap, as -110420 to -110496 does in family 19.
TEST(CatalogueDeviceLinkTranslations, OwnTextsAndEnglishRepeatsFollowEachFamily) {
  // Compares the tables with the rules first; the loop after it adds a check of the script, which
  // shows that an Own text is really in the right alphabet and not just different from the English
  // one.
  checkRules(kRules);
  // Bulgarian and Russian translations are written in Cyrillic.
  for (const LanguageRule& r : kRules) {
    // Romanian and Polish use the Latin alphabet, as English does, so their script would prove
    // nothing about a translation.
    if (r.language != L::Bulgarian && r.language != L::Russian) continue;
    // Families are numbered from 1 and the list is indexed from 0, so family 16 is read at index
    // 15. This depends on errorFamilies() staying in family-number order without omissions.
    for (const ErrorEntry& e : errorFamilies()[r.family - 1].rows()) {
      // The language of the rule selects which text of the entry is read; the pointer can be null,
      // hence the test in the next condition.
      const char16_t* text = field(e, r.language);
      // Kind is decided per code, not per table, so English repeats and Verbatim identifiers such
      // as ERR_NAP_INVALID_OPERATOR_INN, which have no Cyrillic letters, are left out. The null
      // test keeps a null pointer from reaching hasCyrillic.
      if (kindOf(r, e.code) == Kind::Own && text != nullptr) {
        // An EXPECT lets the loop go on, so one run lists all entries in the wrong script, each
        // with its code and language index.
        EXPECT_TRUE(hasCyrillic(text)) << e.code << " in language " << static_cast<int>(r.language);
      }
    }
  }
}

}  // namespace
}  // namespace varnik::common
