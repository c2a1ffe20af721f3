// Family 32: POS terminal, code -114000, module errors.fd.POSTerminal.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -114000,
     .en = u"POS- terminal error: Communication channel is closed",
     .bg = u"Грешка на POS терминала: Комуникационният канал е затворен",
     .ro = u"Eroare terminal POS: Canalul de comunicație este închis",
     .pl = u"Błąd terminala POS: Kanał komunikacyjny jest zamknięty"},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily32{kRows};

}  // namespace varnik::common::families
