// Family 1: PIN-pad engine, codes 1 to 52, module errors.PinPadEngine (Bulgarian, English and
// Russian only; Bulgarian and Russian repeat English).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

// Gives each PIN-pad engine code from 1 to 52 a row with an English text, in a compile-time array
// that the span at the end of the file exposes. The codes ascend without a gap, so a row sits at
// index code - 1: code 18 is at index 17. The other languages stay null in each row, which by
// itself means "same as English"; whether the family has a language at all is told by
// ErrorFamily::languages, not by these nulls. Codes 13, 17 and 28 to 30 share one "not used" text
// but keep their rows, so the table has no holes.
constexpr ErrorEntry kRows[] = {
    {.code = 1, .en = u"General velmora error"},
    {.code = 2, .en = u"Not valid command or sub command code"},
    {.code = 3, .en = u"Invalid parameter"},
    {.code = 4, .en = u"The address is outside limits"},
    {.code = 5, .en = u"The value is outside limits"},
    {.code = 6, .en = u"The length is outside limits"},
    {.code = 7, .en = u"The action is not permit in current state"},
    {.code = 8, .en = u"There is no data to be returned"},
    {.code = 9, .en = u"Timeout occurs"},
    {.code = 10, .en = u"Invalid key number"},
    {.code = 11, .en = u"Invalid key attributes(usage)"},
    {.code = 12, .en = u"Calling of non-existing device"},
    {.code = 13, .en = u"(Not used in this FW version)"},
    {.code = 14, .en = u"Pin entering limit exceed"},
    {.code = 15, .en = u"General in flash commands"},
    {.code = 16, .en = u"General hardware velmora_icon_error"},
    {.code = 17, .en = u"(Not used in this FW version)"},
    {.code = 18, .en = u"The button \"CANCEL\" is pressed"},
    {.code = 19, .en = u"Invalid signature"},
    {.code = 20, .en = u"Invalid data in header"},
    {.code = 21, .en = u"Incorrect password"},
    {.code = 22, .en = u"Invalid key format"},
    {.code = 23, .en = u"General velmora error in smart card reader"},
    {.code = 24, .en = u"Error code returned from HAL functions"},
    {.code = 25, .en = u"Invalid key (may not be present)"},
    {.code = 26, .en = u"The PIN length is <4 or >12"},
    {.code = 27, .en = u"Issuer or ICC key invalid remainder length"},
    {.code = 28, .en = u"(Not used in this FW version)"},
    {.code = 29, .en = u"(Not used in this FW version)"},
    {.code = 30, .en = u"(Not used in this FW version)"},
    {.code = 31, .en = u"The action is not permitted"},
    {.code = 32, .en = u"TMK is not loaded. The action cannot be executed"},
    {.code = 33, .en = u"Wrong key format"},
    {.code = 34, .en = u"Duplicated key"},
    {.code = 35, .en = u"General keyboard error"},
    {.code = 36, .en = u"The keyboard is no calibrated."},
    {.code = 37, .en = u"Keyboard bug detected."},
    {.code = 38, .en = u"The device is busy, tray again"},
    {.code = 39, .en = u"Device is tampered"},
    {.code = 40, .en = u"Error in encrypted head"},
    {.code = 41, .en = u"The button \"OK\" is pressed"},
    {.code = 42, .en = u"Wrong PAN"},
    {.code = 43, .en = u"Out of memory"},
    {.code = 44, .en = u"EMV error"},
    {.code = 45, .en = u"Cryptographic error"},
    {.code = 46, .en = u"Communication error"},
    {.code = 47, .en = u"Invalid firmware version"},
    {.code = 48, .en = u"Printer is out of paper"},
    {.code = 49, .en = u"Printer is overheated"},
    {.code = 50, .en = u"Device is not connected"},
    {.code = 51, .en = u"Use the chip reader"},
    {.code = 52, .en = u"End the day first"},
};

}  // namespace

// Views kRows without copying it; the array has static storage, so the span and the text pointers
// in the rows stay valid for the whole run. The length is taken from the array, so a new row needs
// no count here. The range in ErrorFamily must grow with it, though: with first 1 and last 52,
// covers() is false for code 53 whatever this table holds.
constexpr std::span<const ErrorEntry> kFamily01{kRows};

}  // namespace varnik::common::families
