// Family 3: general errors of the fiscal device, codes -100001 to -100008, module
// errors.fd.Generic.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
// Holds the texts of eight general fiscal-device errors and publishes them as one span. The rows
// run away from zero, from -100001 down to -100008, which is the order by magnitude that
// ErrorFamily::entries asks for, so a row's index is -100001 - code: -100005 is at index 4. Most
// rows carry all five languages. The last one leaves out Bulgarian, Russian and Romanian, so those
// three repeat the English text while Polish has its own. The Russian text of -100007 is an
// identifier, and being non-null it is not replaced by English.
constexpr ErrorEntry kRows[] = {
    {.code = -100001,
     .en = u"General error in fiscal device: In - out error( cannot read or write )",
     .bg = u"Обща грешка във фискалното устройство: Грешка при вход/изход (не може да се чете или записва)",
     .ru = u"Общая ошибка фискального устройства: Ошибка ввода-вывода (невозможно прочитать или записать)",
     .ro = u"Eroare generală în dispozitivul fiscal: Eroare de intrare-ieșire (nu se poate citi sau scrie)",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Błąd wejścia-wyjścia (nie można odczytać ani zapisać)"},
    {.code = -100002,
     .en = u"General error in fiscal device: Wrong checksum",
     .bg = u"Обща грешка във фискалното устройство: Грешна контролна сума",
     .ru = u"Общая ошибка фискального устройства: Неверная контрольная сумма",
     .ro = u"Eroare generală în dispozitivul fiscal: Sumă de control greșită",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Błędna suma kontrolna"},
    {.code = -100003,
     .en = u"General error in fiscal device: No more data",
     .bg = u"Обща грешка във фискалното устройство: Няма повече данни",
     .ru = u"Общая ошибка фискального устройства: Больше нет данных",
     .ro = u"Eroare generală în dispozitivul fiscal: Nu mai există date",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Brak dalszych danych"},
    {.code = -100004,
     .en = u"General error in fiscal device: The element is not found",
     .bg = u"Обща грешка във фискалното устройство: Елементът не е намерен",
     .ru = u"Общая ошибка фискального устройства: Элемент не найден",
     .ro = u"Eroare generală în dispozitivul fiscal: Elementul nu a fost găsit",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Nie znaleziono elementu"},
    {.code = -100005,
     .en = u"General error in fiscal device: There are no records found",
     .bg = u"Обща грешка във фискалното устройство: Не са намерени записи",
     .ru = u"Общая ошибка фискального устройства: Записи не найдены",
     .ro = u"Eroare generală în dispozitivul fiscal: Nu au fost găsite înregistrări",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Nie znaleziono rekordów"},
    {.code = -100006,
     .en = u"General error in fiscal device: The operation is aborted",
     .bg = u"Обща грешка във фискалното устройство: Операцията е прекратена",
     .ru = u"Общая ошибка фискального устройства: Операция прервана",
     .ro = u"Eroare generală în dispozitivul fiscal: Operația a fost întreruptă",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Operacja została przerwana"},
    {.code = -100007,
     .en = u"Wrong mode( standart, training...)  is selected.",
     .bg = u"Избран е грешен режим (стандартен, обучение...).",
     .ru = u"ERR_WRONG_MODE",
     .ro = u"Este selectat un mod greșit (standard, instruire...).",
     .pl = u"Wybrano niewłaściwy tryb (standardowy, szkoleniowy...)."},
    {.code = -100008,
     .en = u"General error in fiscal device: Device is not ready",
     .pl = u"Błąd ogólny urządzenia fiskalnego: Urządzenie nie jest gotowe"},
};
}  // namespace

// ErrorFamily keeps the address of a span like this one, not a copy, so it must be a named object
// with static lifetime rather than a temporary. The range for these rows is descending: with first
// -100001 and last -100008, covers() takes its second branch, and -100005 passes because it is <=
// -100001 and >= -100008. Swapping the two ends would still match, but would break the rule that
// first is the end nearest zero.
constexpr std::span<const ErrorEntry> kFamily03{kRows};

}  // namespace varnik::common::families
