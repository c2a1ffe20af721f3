// Family 13: clients (firms) database, codes -106000 to -106004, module errors.fd.ClientsDB.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
// Lists the texts for the client (firm) database errors as five gapless rows, index -106000 -
// code, so -106003 is at index 3. No row sets Russian, so that field is null throughout and means
// the English text. Designated initialisers make such an omission possible in the middle of a row,
// but the fields given must stay in the order ErrorEntry declares them: code, en, bg, ru, ro, pl.
constexpr ErrorEntry kRows[] = {
    {.code = -106000,
     .en = u"Client database error: Firm does not exist",
     .bg = u"Грешка в базата данни с клиенти: Фирмата не съществува",
     .ro = u"Eroare bază de date clienți: Firma nu există",
     .pl = u"Błąd bazy danych klientów: Firma nie istnieje"},
    {.code = -106001,
     .en = u"Client database error: Firmcode already exists",
     .bg = u"Грешка в базата данни с клиенти: Кодът на фирмата вече съществува",
     .ro = u"Eroare bază de date clienți: Codul firmei există deja",
     .pl = u"Błąd bazy danych klientów: Kod firmy już istnieje"},
    {.code = -106002,
     .en = u"Client database error: EIK already exists",
     .bg = u"Грешка в базата данни с клиенти: ЕИК вече съществува",
     .ro = u"Eroare bază de date clienți: Codul EIK există deja",
     .pl = u"Błąd bazy danych klientów: Numer EIK już istnieje"},
    {.code = -106003,
     .en = u"Client database error: Firm database is full",
     .bg = u"Грешка в базата данни с клиенти: Базата данни с фирми е пълна",
     .ro = u"Eroare bază de date clienți: Baza de date a firmelor este plină",
     .pl = u"Błąd bazy danych klientów: Baza danych firm jest pełna"},
    {.code = -106004,
     .en = u"Client database error: Firm database is not found",
     .bg = u"Грешка в базата данни с клиенти: Базата данни с фирми не е намерена",
     .ro = u"Eroare bază de date clienți: Baza de date a firmelor nu a fost găsită",
     .pl = u"Błąd bazy danych klientów: Nie znaleziono bazy danych firm"},
};
}  // namespace

// Only a view: it owns nothing and takes its length from kRows, so the five rows cannot get out of
// step with a separate count.
constexpr std::span<const ErrorEntry> kFamily13{kRows};

}  // namespace varnik::common::families
