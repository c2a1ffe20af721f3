// Family 14: certificates, codes -107001 to -107007, module errors.fd.CertificatesDB.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
// Provides the certificate error texts as seven consecutive rows behind one constant span. The
// range starts at -107001, not at -107000, so the index is -107001 - code and -107004 is at index
// 3; with first -107001, covers() is false for -107000. Russian is left null in each row and
// therefore reads as English.
constexpr ErrorEntry kRows[] = {
    {.code = -107001,
     .en = u"Invalid certificate.",
     .bg = u"Невалиден сертификат.",
     .ro = u"Certificat nevalid.",
     .pl = u"Nieprawidłowy certyfikat."},
    {.code = -107002,
     .en = u"Certificate exist.",
     .bg = u"Сертификатът вече съществува.",
     .ro = u"Certificatul există deja.",
     .pl = u"Certyfikat już istnieje."},
    {.code = -107003,
     .en = u"Certificate unpack failed.",
     .bg = u"Неуспешно разопаковане на сертификата.",
     .ro = u"Despachetarea certificatului a eșuat.",
     .pl = u"Rozpakowanie certyfikatu nie powiodło się."},
    {.code = -107004,
     .en = u"Wrong certificate password.",
     .bg = u"Грешна парола на сертификата.",
     .ro = u"Parolă greșită a certificatului.",
     .pl = u"Błędne hasło certyfikatu."},
    {.code = -107005,
     .en = u"File write error.",
     .bg = u"Грешка при запис на файл.",
     .ro = u"Eroare la scrierea fișierului.",
     .pl = u"Błąd zapisu pliku."},
    {.code = -107006,
     .en = u"File read error.",
     .bg = u"Грешка при четене на файл.",
     .ro = u"Eroare la citirea fișierului.",
     .pl = u"Błąd odczytu pliku."},
    {.code = -107007,
     .en = u"Certificate not found.",
     .bg = u"Сертификатът не е намерен.",
     .ro = u"Certificatul nu a fost găsit.",
     .pl = u"Nie znaleziono certyfikatu."},
};
}  // namespace

// The element type is const, so readers of the span cannot change a row, and a pointer to one
// stays usable for the life of the program.
constexpr std::span<const ErrorEntry> kFamily14{kRows};

}  // namespace varnik::common::families
