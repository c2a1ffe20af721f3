// Family 20: working errors (file, parameters), codes -110300 to -110301.
// A language field left out repeats the English text.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
constexpr ErrorEntry kRows[] = {
    {.code = -110300,
     .en = u"Working error: Invalid file",
     .bg = u"Работна грешка: Невалиден файл",
     .ru = u"Рабочая ошибка: Недопустимый файл",
     .ro = u"Eroare de lucru: Fișier invalid",
     .pl = u"Błąd roboczy: Nieprawidłowy plik"},
    {.code = -110301,
     .en = u"Working error: Invalid parameters",
     .bg = u"Работна грешка: Невалидни параметри",
     .ru = u"Рабочая ошибка: Недопустимые параметры",
     .ro = u"Eroare de lucru: Parametri invalizi",
     .pl = u"Błąd roboczy: Nieprawidłowe parametry"},
};
}  // namespace

constexpr std::span<const ErrorEntry> kFamily20{kRows};

}  // namespace varnik::common::families
