// Family 34: ECR server link of the device, codes -118000 to -118007, module errors.fd.Online.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -118000,
     .en = u"ECR server error: The connection socket is not open",
     .bg = u"Грешка на ECR сървъра: Сокетът за връзка не е отворен",
     .ro = u"Eroare server ECR: Socketul de conexiune nu este deschis",
     .pl = u"Błąd serwera ECR: Gniazdo połączenia nie jest otwarte"},
    {.code = -118001,
     .en = u"ECR server error: The set for this command is not opened",
     .bg = u"Грешка на ECR сървъра: Наборът за тази команда не е отворен",
     .ro = u"Eroare server ECR: Setul pentru această comandă nu este deschis",
     .pl = u"Błąd serwera ECR: Zestaw dla tego polecenia nie jest otwarty"},
    {.code = -118002,
     .en = u"ECR server error: Wrong parameter",
     .bg = u"Грешка на ECR сървъра: Грешен параметър",
     .ro = u"Eroare server ECR: Parametru greșit",
     .pl = u"Błąd serwera ECR: Błędny parametr"},
    {.code = -118003,
     .en = u"ECR server error: Socket send error. Could not send data to server",
     .bg = u"Грешка на ECR сървъра: Грешка при изпращане през сокета. Данните не могат да бъдат изпратени към сървъра",
     .ro = u"Eroare server ECR: Eroare la trimiterea prin socket. Datele nu au putut fi trimise la server",
     .pl = u"Błąd serwera ECR: Błąd wysyłania przez gniazdo. Nie można wysłać danych do serwera"},
    {.code = -118004,
     .en = u"ECR server error: Receiving timeout. No data is receivec on time",
     .bg = u"Грешка на ECR сървъра: Изтекло време за получаване. Данните не са получени навреме",
     .ro = u"Eroare server ECR: Timp de recepție expirat. Datele nu au fost primite la timp",
     .pl = u"Błąd serwera ECR: Przekroczono limit czasu odbioru. Dane nie zostały odebrane na czas"},
    {.code = -118005,
     .en = u"ECR server error: Socket is closed",
     .bg = u"Грешка на ECR сървъра: Сокетът е затворен",
     .ro = u"Eroare server ECR: Socketul este închis",
     .pl = u"Błąd serwera ECR: Gniazdo jest zamknięte"},
    {.code = -118006,
     .en = u"ECR server error: Unknown state",
     .bg = u"Грешка на ECR сървъра: Неизвестно състояние",
     .ro = u"Eroare server ECR: Stare necunoscută",
     .pl = u"Błąd serwera ECR: Nieznany stan"},
    {.code = -118007,
     .en = u"ECR server error: Forbidden operation",
     .bg = u"Грешка на ECR сървъра: Забранена операция",
     .ro = u"Eroare server ECR: Operație interzisă",
     .pl = u"Błąd serwera ECR: Niedozwolona operacja"},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily34{kRows};

}  // namespace varnik::common::families
