// Family 31: flash memory, codes -113000 to -113001, module errors.fd.FlashMemory.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -113000,
     .en = u"Flash memory error: Reading ID error",
     .bg = u"Грешка във флаш паметта: Грешка при четене на ID",
     .ro = u"Eroare memorie flash: Eroare la citirea ID-ului",
     .pl = u"Błąd pamięci flash: Błąd odczytu ID"},
    {.code = -113001,
     .en = u"Flash memory error: Sector size error",
     .bg = u"Грешка във флаш паметта: Грешка в размера на сектора",
     .ro = u"Eroare memorie flash: Eroare de dimensiune a sectorului",
     .pl = u"Błąd pamięci flash: Błąd rozmiaru sektora"},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily31{kRows};

}  // namespace varnik::common::families
