// Family 33: crypto module, codes -114998 to -117999 (seven rows), module errors.fd.CryptoModule.
#include "common/errors/family_tables.hpp"

// In every English text but -114998 the word after "Crypto module" is spelt in Cyrillic
// letters (U+0435 U+0440 U+0440 U+043E U+0440); the escapes keep that visible.
// -116000 and -117999 mark the ends of the module's own error range.

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -114998,
     .en = u"Crypto module error: Wrong ID numbers",
     .bg = u"Грешка на криптомодула: Грешни идентификационни номера",
     .ro = u"Eroare modul criptografic: Numere de identificare greșite",
     .pl = u"Błąd modułu kryptograficznego: Błędne numery identyfikacyjne"},
    {.code = -114999,
     .en = u"Crypto module \u0435\u0440\u0440\u043e\u0440: Unexpected response",
     .bg = u"Грешка на криптомодула: Неочакван отговор",
     .ro = u"Eroare modul criptografic: Răspuns neașteptat",
     .pl = u"Błąd modułu kryptograficznego: Nieoczekiwana odpowiedź"},
    {.code = -115000,
     .en = u"Crypto module \u0435\u0440\u0440\u043e\u0440: CM is disconnected",
     .bg = u"Грешка на криптомодула: Криптомодулът е изключен",
     .ro = u"Eroare modul criptografic: Modulul criptografic este deconectat",
     .pl = u"Błąd modułu kryptograficznego: Moduł kryptograficzny jest odłączony"},
    {.code = -115001,
     .en = u"Crypto module \u0435\u0440\u0440\u043e\u0440: Communication error",
     .bg = u"Грешка на криптомодула: Грешка в комуникацията",
     .ro = u"Eroare modul criptografic: Eroare de comunicație",
     .pl = u"Błąd modułu kryptograficznego: Błąd komunikacji"},
    {.code = -115002,
     .en = u"Crypto module \u0435\u0440\u0440\u043e\u0440: Timeout",
     .bg = u"Грешка на криптомодула: Изтекло време за изчакване",
     .ro = u"Eroare modul criptografic: Timp de așteptare expirat",
     .pl = u"Błąd modułu kryptograficznego: Przekroczono limit czasu oczekiwania"},
    {.code = -116000,
     .en = u"Crypto module \u0435\u0440\u0440\u043e\u0440: Crypto module errors range begin.",
     .bg = u"Грешка на криптомодула: Начало на обхвата грешки на криптомодула.",
     .ro = u"Eroare modul criptografic: Începutul intervalului de erori ale modulului criptografic.",
     .pl = u"Błąd modułu kryptograficznego: Początek zakresu błędów modułu kryptograficznego."},
    {.code = -117999,
     .en = u"Crypto module \u0435\u0440\u0440\u043e\u0440: Crypto module errors range end.",
     .bg = u"Грешка на криптомодула: Край на обхвата грешки на криптомодула.",
     .ro = u"Eroare modul criptografic: Sfârșitul intervalului de erori ale modulului criptografic.",
     .pl = u"Błąd modułu kryptograficznego: Koniec zakresu błędów modułu kryptograficznego."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily33{kRows};

}  // namespace varnik::common::families
