// Family 23: network, codes -110700 to -110706.
// A language field left out repeats the English text.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {
// Turns the network failures -110700 to -110706 into texts covering address lookup, sockets,
// configuration, SSL and HTTP. The seven rows have no gaps, so the index is -110700 - code:
// -110705 is at index 5. Russian is not set in any row, so a Russian reader gets the English text.
// Each text is complete, with its "Network error" prefix written out in its own language, so a
// change of prefix has to be made in each row.
constexpr ErrorEntry kRows[] = {
    {.code = -110700,
     .en = u"Network error: Cannot resolve address",
     .bg = u"Мрежова грешка: Адресът не може да бъде разрешен",
     .ro = u"Eroare de rețea: Adresa nu poate fi rezolvată",
     .pl = u"Błąd sieci: Nie można rozwiązać adresu"},
    {.code = -110701,
     .en = u"Network error: Cannot open socket for communication with server",
     .bg = u"Мрежова грешка: Не може да се отвори сокет за комуникация със сървъра",
     .ro = u"Eroare de rețea: Nu se poate deschide socketul pentru comunicația cu serverul",
     .pl = u"Błąd sieci: Nie można otworzyć gniazda do komunikacji z serwerem"},
    {.code = -110702,
     .en = u"Network error: Connection error( cannot connect to a server )",
     .bg = u"Мрежова грешка: Грешка във връзката (не може да се свърже със сървър)",
     .ro = u"Eroare de rețea: Eroare de conexiune (nu se poate conecta la un server)",
     .pl = u"Błąd sieci: Błąd połączenia (nie można połączyć się z serwerem)"},
    {.code = -110703,
     .en = u"Network error: Config error( for example: no server address )",
     .bg = u"Мрежова грешка: Грешка в конфигурацията (например: няма адрес на сървъра)",
     .ro = u"Eroare de rețea: Eroare de configurare (de exemplu: lipsește adresa serverului)",
     .pl = u"Błąd sieci: Błąd konfiguracji (na przykład: brak adresu serwera)"},
    {.code = -110704,
     .en = u"Network error: Connection socket is already opened",
     .bg = u"Мрежова грешка: Сокетът за връзка вече е отворен",
     .ro = u"Eroare de rețea: Socketul de conexiune este deja deschis",
     .pl = u"Błąd sieci: Gniazdo połączenia jest już otwarte"},
    {.code = -110705,
     .en = u"Network error: SSL communication error( something went wrong in cryptographic protocol )",
     .bg = u"Мрежова грешка: Грешка в SSL комуникацията (възникна проблем в криптографския протокол)",
     .ro = u"Eroare de rețea: Eroare de comunicație SSL (a apărut o problemă în protocolul criptografic)",
     .pl = u"Błąd sieci: Błąd komunikacji SSL (wystąpił problem w protokole kryptograficznym)"},
    {.code = -110706,
     .en = u"Network error: HTTP communication error( something went wrong in http protocol )",
     .bg = u"Мрежова грешка: Грешка в HTTP комуникацията (възникна проблем в протокола http)",
     .ro = u"Eroare de rețea: Eroare de comunicație HTTP (a apărut o problemă în protocolul http)",
     .pl = u"Błąd sieci: Błąd komunikacji HTTP (wystąpił problem w protokole http)"},
};
}  // namespace

// Points at kRows for the whole run, since both have static storage. The rows must stay in order
// of magnitude, -110700 first, because that is the order ErrorFamily states for its entries; a new
// code belongs at its place in that order, not simply at the end. A code beyond -110706 needs the
// family's last changed too.
constexpr std::span<const ErrorEntry> kFamily23{kRows};

}  // namespace varnik::common::families
