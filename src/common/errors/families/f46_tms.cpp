// Family 46: firmware and settings file header checks, codes -28000 to -28025, module
// errors.sf.TCPIP.Server.TMS (no Polish table; every language repeats English).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -28000, .en = u"File not exist."},
    {.code = -28001, .en = u"Common exception during the operation of file reading."},
    {.code = -28002, .en = u"Wrong file size."},
    {.code = -28003, .en = u"ReadByte error."},
    {.code = -28004, .en = u"Different device types (DTP)"},
    {.code = -28005, .en = u"Different country codes (CCC)"},
    {.code = -28006, .en = u"Different device model (NNNNNN)"},
    {.code = -28007, .en = u"Different device modification code (DD)"},
    {.code = -28008, .en = u"Different hardware versions (HRDWR)"},
    {.code = -28009, .en = u"Unknown format."},
    {.code = -28010, .en = u"No error - the file header is ok."},
    {.code = -28011, .en = u"Different bootloader versions (BOOTLOADERV)"},
    {.code = -28012, .en = u"The user hasn\"t enough rights to execute this operation."},
    {.code = -28014, .en = u"Different file types."},
    {.code = -28015, .en = u"Different header version."},
    {.code = -28016, .en = u"Different encription."},
    {.code = -28017, .en = u"Different TID."},
    {.code = -28018, .en = u"Different CPU"},
    {.code = -28019, .en = u"Different serial number."},
    {.code = -28020, .en = u"This device is with the same firmware version."},
    {.code = -28021, .en = u"This device is with the same application version."},
    {.code = -28022, .en = u"Different settings file version."},
    {.code = -28023, .en = u"Different CRC32."},
    {.code = -28024, .en = u"Different signature"},
    {.code = -28025, .en = u"The same CRC32."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily46{kRows};

}  // namespace varnik::common::families
