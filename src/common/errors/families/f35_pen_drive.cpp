// Family 35: USB storage, codes -170000 to -170005, module errors.fd.PenDrive.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -170000,
     .en = u"USB error: Host init error",
     .bg = u"USB грешка: Грешка при инициализация на хоста",
     .ro = u"Eroare USB: Eroare la inițializarea gazdei",
     .pl = u"Błąd USB: Błąd inicjalizacji hosta"},
    {.code = -170001,
     .en = u"USB error: No device",
     .bg = u"USB грешка: Няма устройство",
     .ro = u"Eroare USB: Niciun dispozitiv",
     .pl = u"Błąd USB: Brak urządzenia"},
    {.code = -170002,
     .en = u"USB error: No filesystem",
     .bg = u"USB грешка: Няма файлова система",
     .ro = u"Eroare USB: Niciun sistem de fișiere",
     .pl = u"Błąd USB: Brak systemu plików"},
    {.code = -170003,
     .en = u"USB error: File open error",
     .bg = u"USB грешка: Грешка при отваряне на файл",
     .ro = u"Eroare USB: Eroare la deschiderea fișierului",
     .pl = u"Błąd USB: Błąd otwarcia pliku"},
    {.code = -170004,
     .en = u"USB error: File copy error",
     .bg = u"USB грешка: Грешка при копиране на файл",
     .ro = u"Eroare USB: Eroare la copierea fișierului",
     .pl = u"Błąd USB: Błąd kopiowania pliku"},
    {.code = -170005,
     .en = u"USB error: File unpack error",
     .bg = u"USB грешка: Грешка при разархивиране на файл",
     .ro = u"Eroare USB: Eroare la dezarhivarea fișierului",
     .pl = u"Błąd USB: Błąd rozpakowania pliku"},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily35{kRows};

}  // namespace varnik::common::families
