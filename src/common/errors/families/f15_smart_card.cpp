// Family 15: smart card, codes -109981 to -109986, module errors.fd.SmartCard.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

// Keeps the smart-card error texts, six rows from -109981 to -109986, and exposes them as a
// constant span. The index is -109981 - code, so -109984 is at index 3. Its Bulgarian text is
// split over two adjacent literals that the compiler joins into one; the space closing the first
// piece is what separates the words at the seam. Russian is null in each row and repeats English,
// whereas the Romanian identifier of -109986 is non-null and is therefore used as it stands.
constexpr ErrorEntry kRows[] = {
    {.code = -109981,
     .en = u"Smartcard error: No card in the holder.",
     .bg = u"Грешка на смарт картата: Няма карта в държача.",
     .ro = u"Eroare card inteligent: Nu există card în suport.",
     .pl = u"Błąd karty inteligentnej: Brak karty w uchwycie."},
    {.code = -109982,
     .en = u"Smartcard error: Configuration failed",
     .bg = u"Грешка на смарт картата: Неуспешна конфигурация",
     .ro = u"Eroare card inteligent: Configurarea a eșuat",
     .pl = u"Błąd karty inteligentnej: Konfiguracja nie powiodła się"},
    {.code = -109983,
     .en = u"Smartcard error: SmartCard communication error.",
     .bg = u"Грешка на смарт картата: Грешка в комуникацията със смарт картата.",
     .ro = u"Eroare card inteligent: Eroare de comunicație cu cardul inteligent.",
     .pl = u"Błąd karty inteligentnej: Błąd komunikacji z kartą inteligentną."},
    {.code = -109984,
     .en = u"Smartcard error: Supply voltage drop, a VCC over-current detection or overheating.",
     .bg = u"Грешка на смарт картата: Спад на захранващото напрежение, открито претоварване по ток на VCC или "
           u"прегряване.",
     .ro = u"Eroare card inteligent: Cădere a tensiunii de alimentare, supracurent detectat pe VCC sau supraîncălzire.",
     .pl = u"Błąd karty inteligentnej: Spadek napięcia zasilania, wykrycie przetężenia na VCC lub przegrzanie."},
    {.code = -109985,
     .en = u"Smartcard error: Unexpected response from the applet.",
     .bg = u"Грешка на смарт картата: Неочакван отговор от аплета.",
     .ro = u"Eroare card inteligent: Răspuns neașteptat de la applet.",
     .pl = u"Błąd karty inteligentnej: Nieoczekiwana odpowiedź apletu."},
    {.code = -109986,  // Romanian: the error identifier
     .en = u"The ID of the smart card does not match the ID stored in the fiscal memory.",
     .bg = u"Идентификаторът на смарт картата не съвпада с идентификатора, записан във фискалната памет.",
     .ro = u"ERR_SMARTCARD_WRONG_ID",
     .pl = u"Identyfikator karty inteligentnej nie zgadza się z identyfikatorem zapisanym w pamięci fiskalnej."},
};

}  // namespace

// Covers the same six codes as the range: with first -109981 and last -109986, covers() accepts
// -109986 but not -109987. A code inside the range that lost its row would still belong to the
// family, yet have no entry to find.
constexpr std::span<const ErrorEntry> kFamily15{kRows};

}  // namespace varnik::common::families
