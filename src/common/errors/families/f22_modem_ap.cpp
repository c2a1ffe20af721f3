// Family 22: modem access point, code -110601.
// A language field left out repeats the English text.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
constexpr ErrorEntry kRows[] = {
    {.code = -110601,
     .en = u"Modem error: Device is not connected to AP( access point )",
     .bg = u"Грешка в модема: Устройството не е свързано към AP (точка за достъп)",
     .ro = u"Eroare modem: Dispozitivul nu este conectat la AP (punct de acces)",
     .pl = u"Błąd modemu: Urządzenie nie jest połączone z AP (punktem dostępowym)"},
};
}  // namespace

constexpr std::span<const ErrorEntry> kFamily22{kRows};

}  // namespace varnik::common::families
