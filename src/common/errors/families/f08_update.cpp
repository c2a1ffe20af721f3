// Family 8: firmware update, code -101500, module errors.fd.Update.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

// Supplies the single firmware-update text; Russian is left null and so repeats English.
constexpr ErrorEntry kRows[] = {
    {.code = -101500,
     .en = u"Update error: No update. The device is up to date",
     .bg = u"Грешка при актуализация: Няма актуализация. Устройството е актуално",
     .ro = u"Eroare de actualizare: Nicio actualizare. Dispozitivul este actualizat",
     .pl = u"Błąd aktualizacji: Brak aktualizacji. Urządzenie jest aktualne"},
};

}  // namespace

// A one-code family has first equal to last, so covers() takes its ascending branch and matches
// exactly -101500.
constexpr std::span<const ErrorEntry> kFamily08{kRows};

}  // namespace varnik::common::families
