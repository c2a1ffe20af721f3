// Family 38: Mifare cards, codes -10000 to -10014, module errors.sf.Mifare.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -10000,
     .en = u"Mifare operation successful.",
     .bg = kBgPlaceholder,
     .pl = u"Operacja Mifare zakończona powodzeniem."},
    {.code = -10001, .en = u"Mifare timeout error.", .bg = kBgPlaceholder, .pl = u"Błąd przekroczenia czasu Mifare."},
    {.code = -10002, .en = u"Mifare collision error.", .bg = kBgPlaceholder, .pl = u"Błąd kolizji Mifare."},
    {.code = -10003, .en = u"Mifare parity error.", .bg = kBgPlaceholder, .pl = u"Błąd parzystości Mifare."},
    {.code = -10004, .en = u"Mifare frame error.", .bg = kBgPlaceholder, .pl = u"Błąd ramki Mifare."},
    {.code = -10005, .en = u"Mifare CRC error.", .bg = kBgPlaceholder, .pl = u"Błąd CRC Mifare."},
    {.code = -10006, .en = u"Mifare FIFO overflow.", .bg = kBgPlaceholder, .pl = u"Przepełnienie bufora FIFO Mifare."},
    {.code = -10007, .en = u"Mifare EEPROM error.", .bg = kBgPlaceholder, .pl = u"Błąd pamięci EEPROM Mifare."},
    {.code = -10008, .en = u"Mifare invalid key.", .bg = kBgPlaceholder, .pl = u"Nieprawidłowy klucz Mifare."},
    {.code = -10009, .en = u"Mifare generic error.", .bg = kBgPlaceholder, .pl = u"Błąd ogólny Mifare."},
    {.code = -10010,
     .en = u"Mifare authentication error.",
     .bg = kBgPlaceholder,
     .pl = u"Błąd uwierzytelniania Mifare."},
    {.code = -10011, .en = u"Mifare code error.", .bg = kBgPlaceholder, .pl = u"Błąd kodu Mifare."},
    {.code = -10012, .en = u"Mifare bit count error.", .bg = kBgPlaceholder, .pl = u"Błąd liczby bitów Mifare."},
    {.code = -10013, .en = u"Mifare access error.", .bg = kBgPlaceholder, .pl = u"Błąd dostępu Mifare."},
    {.code = -10014, .en = u"Mifare value error.", .bg = kBgPlaceholder, .pl = u"Błąd wartości Mifare."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily38{kRows};

}  // namespace varnik::common::families
