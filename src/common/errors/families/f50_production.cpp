// Family 50: device production database, codes -38000 to -38014, module errors.sf.Production.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -38000,
     .en = u"Check for bluetuud firmware version. Older than 2.11",
     .bg = u"Проверка на версията на фърмуера на Bluetooth. По-стара от 2.11"},
    {.code = -38001, .en = u"Missing device type index"},
    {.code = -38002, .en = u"Missing record into the database.", .bg = u"Липсва запис в базата данни."},
    {.code = -38003, .en = u"Dublicated data"},
    {.code = -38004, .en = u"Missing SAM Data"},
    {.code = -38005, .en = u"After the execution of the SQL - the result is empty record."},
    {.code = -38006, .en = u"DB record is not properly reserved."},
    {.code = -38007, .en = u"DB record is not properly saved."},
    {.code = -38008, .en = u"DB record for MAC is not properly saved."},
    {.code = -38009, .en = u"DB record for SAM is not properly saved."},
    {.code = -38010, .en = u"DB record for ICCID is not properly saved."},
    {.code = -38011, .en = u"DB record for IMSI is not properly saved."},
    {.code = -38012, .en = u"DB record for IMEI is not properly saved."},
    {.code = -38014, .en = u"DB records saved in non proper order. Please reproduce device!"},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily50{kRows};

}  // namespace varnik::common::families
