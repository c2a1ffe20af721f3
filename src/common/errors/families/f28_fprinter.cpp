// Family 28: fiscal printer, codes -112000 to -112008, module errors.fd.FPrinter.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

// Holds the fiscal-printer texts for -112000 to -112008, nine consecutive rows published through
// one constant span. The index is -112000 - code, so -112006, the missing-paper error, is at index
// 6. Each row fills all five languages, so no null field here falls back to English; leaving a
// language out of a new row would silently show English for that code. The texts are UTF-16
// literals with Cyrillic and accented letters typed directly, so the source must be read in the
// encoding it was saved in or they come out garbled.
constexpr ErrorEntry kRows[] = {
    {.code = -112000,
     .en = u"Fiscal printer error: Fiscal printer invalid command",
     .bg = u"Грешка на фискалния принтер: Невалидна команда към фискалния принтер",
     .ru = u"Ошибка фискального принтера: Недопустимая команда фискального принтера",
     .ro = u"Eroare imprimantă fiscală: Comandă invalidă pentru imprimanta fiscală",
     .pl = u"Błąd drukarki fiskalnej: Nieprawidłowe polecenie drukarki fiskalnej"},
    {.code = -112001,
     .en = u"Fiscal printer error: Fiscal printer command invalid syntax",
     .bg = u"Грешка на фискалния принтер: Невалиден синтаксис на команда към фискалния принтер",
     .ru = u"Ошибка фискального принтера: Неверный синтаксис команды фискального принтера",
     .ro = u"Eroare imprimantă fiscală: Sintaxă invalidă a comenzii imprimantei fiscale",
     .pl = u"Błąd drukarki fiskalnej: Nieprawidłowa składnia polecenia drukarki fiskalnej"},
    {.code = -112002,
     .en = u"Fiscal printer error: Command is not permitted",
     .bg = u"Грешка на фискалния принтер: Командата не е разрешена",
     .ru = u"Ошибка фискального принтера: Команда не разрешена",
     .ro = u"Eroare imprimantă fiscală: Comanda nu este permisă",
     .pl = u"Błąd drukarki fiskalnej: Polecenie jest niedozwolone"},
    {.code = -112003,
     .en = u"Fiscal printer error: Register overflow",
     .bg = u"Грешка на фискалния принтер: Препълване на регистър",
     .ru = u"Ошибка фискального принтера: Переполнение регистра",
     .ro = u"Eroare imprimantă fiscală: Depășire de registru",
     .pl = u"Błąd drukarki fiskalnej: Przepełnienie rejestru"},
    {.code = -112004,
     .en = u"Fiscal printer error: Wrong date/time",
     .bg = u"Грешка на фискалния принтер: Грешна дата/час",
     .ru = u"Ошибка фискального принтера: Неверная дата/время",
     .ro = u"Eroare imprimantă fiscală: Dată/oră greșită",
     .pl = u"Błąd drukarki fiskalnej: Błędna data/godzina"},
    {.code = -112005,
     .en = u"Fiscal printer error: PC mode is needed",
     .bg = u"Грешка на фискалния принтер: Необходим е режим PC",
     .ru = u"Ошибка фискального принтера: Требуется режим PC",
     .ro = u"Eroare imprimantă fiscală: Este necesar modul PC",
     .pl = u"Błąd drukarki fiskalnej: Wymagany jest tryb PC"},
    {.code = -112006,
     .en = u"Fiscal printer error: No paper",
     .bg = u"Грешка на фискалния принтер: Няма хартия",
     .ru = u"Ошибка фискального принтера: Нет бумаги",
     .ro = u"Eroare imprimantă fiscală: Lipsă hârtie",
     .pl = u"Błąd drukarki fiskalnej: Brak papieru"},
    {.code = -112007,
     .en = u"Fiscal printer error: Cover is open",
     .bg = u"Грешка на фискалния принтер: Капакът е отворен",
     .ru = u"Ошибка фискального принтера: Крышка открыта",
     .ro = u"Eroare imprimantă fiscală: Capacul este deschis",
     .pl = u"Błąd drukarki fiskalnej: Pokrywa jest otwarta"},
    {.code = -112008,
     .en = u"Fiscal printer error: Printing mechanism error",
     .bg = u"Грешка на фискалния принтер: Грешка на печатащия механизъм",
     .ru = u"Ошибка фискального принтера: Ошибка печатающего механизма",
     .ro = u"Eroare imprimantă fiscală: Eroare a mecanismului de imprimare",
     .pl = u"Błąd drukarki fiskalnej: Błąd mechanizmu drukującego"},
};

}  // namespace

// The span is what ties the rows to the family: an ErrorFamily stores its address, and rows()
// follows that pointer each time to return the view. With first -112000 and last -112008, covers()
// tests code <= -112000 and code >= -112008, so -112008 belongs to the family and -112009 does
// not. The table and the range are separate facts, and an extra row outside the range would not
// make covers() accept its code.
constexpr std::span<const ErrorEntry> kFamily28{kRows};

}  // namespace varnik::common::families
