// Family 40: PIN-pad link (communication thread, event protocol, transactions), codes -16500 to
// -16517, module errors.sf.PinPad (no Polish table).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -16500, .en = u"The communication thread is not started yet."},
    {.code = -16501, .en = u"The communication thread is busy - execution of the command."},
    {.code = -16502, .en = u"The communication thread is busy - waiting for answer."},
    {.code = -16503, .en = u"The communication thread is busy - waiting for pinpad event."},
    {.code = -16504, .en = u"The communication thread is busy - communication with a Dravona server."},
    {.code = -16505, .en = u"Unknown status - general error."},
    {.code = -16506,
     .en = u"Received an unknown sub event value (after a network event from the device). Unknown or wrong protocol."},
    {.code = -16507, .en = u"Received an unknown event value. Unknown or wrong protocol."},
    {.code = -16508, .en = u"Unsupported socket ID. Wrong protocol."},
    {.code = -16509, .en = u"Unsupported socket value for \"TYPE\". Wrong protocol."},
    {.code = -16510, .en = u"The program can\"t connect to server."},
    {.code = -16511, .en = u"The tags list is empty.", .bg = kBgPlaceholder},
    {.code = -16512, .en = u"Wrong protocol - readByte method:(missing  $3E  byte)."},
    {.code = -16513, .en = u"Wrong protocol - readByte method:(missing event delimiter [$00]  byte)."},
    {.code = -16514, .en = u"Wrong protocol - readByte method:(missing byte for answer type determination)."},
    {.code = -16515, .en = u"Wrong protocol - readByte method:(missing status byte)."},
    {.code = -16516, .en = u"Internal error - cannot make a transaction."},
    {.code = -16517, .en = u"Internal error - cannot find the transaction."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily40{kRows};

}  // namespace varnik::common::families
