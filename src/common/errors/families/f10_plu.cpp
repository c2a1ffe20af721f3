// Family 10: PLU (article) database, codes -103000 to -103008, module errors.fd.PLU.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
// Maps the article-database errors -103000 to -103008 to their texts, one row per code and without
// gaps, and hands the rows out through a constant span. The numbering starts at the round value,
// so the index is -103000 - code: -103004 is at index 4. Russian is null for -103005, -103006 and
// -103007, so these three show English to a Russian user while their neighbours are translated.
// For -103008 the Russian field holds an identifier, which counts as a text of its own and stops
// the fallback to English.
constexpr ErrorEntry kRows[] = {
    {.code = -103000,
     .en = u"PLU database error: PLU database is not found",
     .bg = u"Грешка в базата данни с PLU: Базата данни с PLU не е намерена",
     .ru = u"Ошибка базы данных PLU: База данных PLU не найдена",
     .ro = u"Eroare bază de date PLU: Baza de date PLU nu a fost găsită",
     .pl = u"Błąd bazy danych PLU: Nie znaleziono bazy danych PLU"},
    {.code = -103001,
     .en = u"PLU database error: PLU code already exists",
     .bg = u"Грешка в базата данни с PLU: Кодът на PLU вече съществува",
     .ru = u"Ошибка базы данных PLU: Код PLU уже существует",
     .ro = u"Eroare bază de date PLU: Codul PLU există deja",
     .pl = u"Błąd bazy danych PLU: Kod PLU już istnieje"},
    {.code = -103002,
     .en = u"PLU database error: Barcode already exists",
     .bg = u"Грешка в базата данни с PLU: Баркодът вече съществува",
     .ru = u"Ошибка базы данных PLU: Штрихкод уже существует",
     .ro = u"Eroare bază de date PLU: Codul de bare există deja",
     .pl = u"Błąd bazy danych PLU: Kod kreskowy już istnieje"},
    {.code = -103003,
     .en = u"PLU database error: PLU database is full",
     .bg = u"Грешка в базата данни с PLU: Базата данни с PLU е пълна",
     .ru = u"Ошибка базы данных PLU: База данных PLU заполнена",
     .ro = u"Eroare bază de date PLU: Baza de date PLU este plină",
     .pl = u"Błąd bazy danych PLU: Baza danych PLU jest pełna"},
    {.code = -103004,
     .en = u"PLU database error: PLU has turnover",
     .bg = u"Грешка в базата данни с PLU: По PLU има оборот",
     .ru = u"Ошибка базы данных PLU: По PLU есть оборот",
     .ro = u"Eroare bază de date PLU: PLU are rulaj",
     .pl = u"Błąd bazy danych PLU: PLU ma zarejestrowany obrót"},
    {.code = -103005,
     .en = u"PLU database error: In the PLU base has an article with same name.",
     .bg = u"Грешка в базата данни с PLU: В базата с PLU има артикул със същото име.",
     .ro = u"Eroare bază de date PLU: În baza de date PLU există un articol cu același nume.",
     .pl = u"Błąd bazy danych PLU: W bazie PLU istnieje towar o tej samej nazwie."},
    {.code = -103006,
     .en = u"PLU database error: PLU name is not unique.",
     .bg = u"Грешка в базата данни с PLU: Името на PLU не е уникално.",
     .ro = u"Eroare bază de date PLU: Denumirea PLU nu este unică.",
     .pl = u"Błąd bazy danych PLU: Nazwa PLU nie jest unikalna."},
    {.code = -103007,
     .en = u"PLU database error: Database format is not compatible.",
     .bg = u"Грешка в базата данни с PLU: Форматът на базата данни не е съвместим.",
     .ro = u"Eroare bază de date PLU: Formatul bazei de date nu este compatibil.",
     .pl = u"Błąd bazy danych PLU: Format bazy danych nie jest zgodny."},
    {.code = -103008,
     .en = u"Can\"t open the PLU database file",
     .bg = u"Файлът с базата данни на PLU не може да бъде отворен",
     .ru = u"ERR_PLUDB_CAN_NOT_OPEN",
     .ro = u"Nu se poate deschide fișierul bazei de date PLU",
     .pl = u"Nie można otworzyć pliku bazy danych PLU"},
};
}  // namespace

// The rows it views are constant-initialised, so the table is complete before any dynamic
// initialisation runs and code executed during startup can already read it. kRows itself sits in
// an unnamed namespace, which is what lets the other family files use the same array name without
// clashing at link time; this span is the name under which the rows leave the file. A row added at
// the end, -103009, would also need the family's last moved, or covers() would not accept it.
constexpr std::span<const ErrorEntry> kFamily10{kRows};

}  // namespace varnik::common::families
