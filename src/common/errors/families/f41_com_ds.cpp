// Family 41: client connection to a remote server, codes -23000 to -23007, module errors.sf.COM_DS.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -23000,
     .en = u"No internet connection.",
     .bg = u"Няма връзка с интернет.",
     .pl = u"Brak połączenia z internetem."},
    {.code = -23001,
     .en = u"Client can not connect to the server.",
     .bg = u"Клиентът не може да се свърже със сървъра.",
     .pl = u"Klient nie może połączyć się z serwerem."},
    {.code = -23002,
     .en = u"Client can not register calback.",
     .pl = u"Klient nie może zarejestrować wywołania zwrotnego."},
    {.code = -23003,
     .en = u"Client can not disconnect properly from the server.",
     .pl = u"Klient nie może poprawnie rozłączyć się z serwerem."},
    {.code = -23004,
     .en = u"Client can not get user table from the server.",
     .bg = u"Клиентът не може да получи таблицата с потребители от сървъра.",
     .pl = u"Klient nie może pobrać tabeli użytkowników z serwera."},
    {.code = -23005,
     .en = u"Client can not clear old transactions from the server.",
     .bg = u"Клиентът не може да изчисти старите транзакции от сървъра.",
     .pl = u"Klient nie może usunąć starych transakcji z serwera."},
    {.code = -23006, .en = u"Client can not broadcast the message.", .pl = u"Klient nie może rozesłać komunikatu."},
    {.code = -23007,
     .en = u"Client can not execute update method (2).",
     .pl = u"Klient nie może wykonać metody aktualizacji (2)."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily41{kRows};

}  // namespace varnik::common::families
