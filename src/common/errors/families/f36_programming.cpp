// Family 36: programming (names, operator passwords, date and time), codes -120000 to -120003,
// module errors.fd.Programming.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -120000,
     .en = u"Programming: Name is not unique!",
     .bg = u"Програмиране: Името не е уникално!",
     .pl = u"Programowanie: Nazwa nie jest unikalna!"},
    {.code = -120001,
     .en = u"Programming: Operator password is not unique!",
     .bg = u"Програмиране: Паролата на оператора не е уникална!",
     .pl = u"Programowanie: Hasło operatora nie jest unikalne!"},
    {.code = -120002,  // Romanian: the error identifier
     .en = u"Programming: Date and time is under the range.",
     .bg = u"Програмиране: Датата и часът са под допустимите стойности.",
     .ro = u"ERR_PGM_DATETIME_OUT_OF_RANGE_MIN",
     .pl = u"Programowanie: Data i godzina są poniżej dozwolonego zakresu."},
    {.code = -120003,  // Romanian: the error identifier
     .en = u"Programming: Date and time is over the range.",
     .bg = u"Програмиране: Датата и часът са над допустимите стойности.",
     .ro = u"ERR_PGM_DATETIME_OUT_OF_RANGE_MAX",
     .pl = u"Programowanie: Data i godzina są powyżej dozwolonego zakresu."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily36{kRows};

}  // namespace varnik::common::families
