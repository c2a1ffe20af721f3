// Family 37: general result codes, codes -1 to -25 (no rows for -22, -24 and -25).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -1,
     .en = u"General error / Unknown error.",
     .bg = u"Обща грешка / Неизвестна грешка.",
     .pl = u"Błąd ogólny / Nieznany błąd."},
    {.code = -2, .en = u"Create error.", .bg = u"Грешка при създаване.", .pl = u"Błąd tworzenia."},
    {.code = -3, .en = u"Open error", .bg = u"Грешка при отваряне", .pl = u"Błąd otwarcia"},
    {.code = -4, .en = u"Close error", .bg = u"Грешка при затваряне", .pl = u"Błąd zamknięcia"},
    {.code = -5,
     .en = u"Device or resource busy.",
     .bg = u"Устройството или ресурсът е зает.",
     .pl = u"Urządzenie lub zasób jest zajęty."},
    {.code = -6,
     .en = u"Timeout expired.",
     .bg = u"Времето за изчакване изтече.",
     .pl = u"Upłynął limit czasu oczekiwania."},
    {.code = -7,
     .en = u"The operation is not supported.",
     .bg = u"Операцията не се поддържа.",
     .pl = u"Operacja nie jest obsługiwana."},
    {.code = -8,
     .en = u"Memory allocation error.",
     .bg = u"Грешка при заделяне на памет.",
     .pl = u"Błąd przydziału pamięci."},
    {.code = -9, .en = u"Invalid parameter.", .bg = u"Невалиден параметър.", .pl = u"Nieprawidłowy parametr."},
    {.code = -10, .en = u"Input/Output error", .bg = u"Грешка при вход/изход", .pl = u"Błąd wejścia/wyjścia"},
    {.code = -11, .en = u"CRC error.", .bg = u"Грешка в контролната сума (CRC).", .pl = u"Błąd sumy kontrolnej (CRC)."},
    {.code = -12, .en = u"Flash memory error.", .pl = u"Błąd pamięci flash."},
    {.code = -13, .en = u"EEPROM error", .pl = u"Błąd pamięci EEPROM"},
    {.code = -14, .en = u"Device error.", .pl = u"Błąd urządzenia."},
    {.code = -15,
     .en = u"The operation is not implemented.",
     .bg = u"Операцията не е реализирана.",
     .pl = u"Operacja nie jest zaimplementowana."},
    {.code = -16, .en = u"The device or resource does not exists.", .pl = u"Urządzenie lub zasób nie istnieje."},
    {.code = -17, .en = u"Invalid command.", .bg = u"Невалидна команда.", .pl = u"Nieprawidłowe polecenie."},
    {.code = -18, .en = u"Not exist object.", .bg = u"Обектът не съществува.", .pl = u"Obiekt nie istnieje."},
    {.code = -19, .en = u"No more items or operations", .pl = u"Brak kolejnych elementów lub operacji"},
    {.code = -20, .en = u"Command failed", .bg = u"Командата не е изпълнена", .pl = u"Polecenie nie powiodło się"},
    {.code = -21, .en = u"Invalid command", .bg = u"Невалидна команда", .pl = u"Nieprawidłowe polecenie"},
    {.code = -23,
     .en = u"Error which was obtained in GetStatus method. Some bits in the status bytes of the fiscal device was "
           u"raised.",
     .bg = u"Грешка, получена в метода GetStatus. Вдигнати са битове в статусните байтове на фискалното устройство.",
     .pl = u"Błąd uzyskany w metodzie GetStatus. Ustawione są niektóre bity w bajtach statusu urządzenia fiskalnego."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily37{kRows};

}  // namespace varnik::common::families
