// Family 45: auto-update server, device lists, codes -27000 to -27015, module
// errors.sf.TCPIP.Server.AU.DeviceList (no Polish table).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -27000, .en = u"\"AU_LISTS\" - GET_BY_HASHANDACTIVE: exception.", .bg = kBgPlaceholder},
    {.code = -27001, .en = u"\"AU_LISTS\" - GET_AULISTS_SEARCHRESULT: exception.", .bg = kBgPlaceholder},
    {.code = -27002, .en = u"\"AU_LISTS\" - SET_PARAMS_AULISTS_SEARCH: exception.", .bg = kBgPlaceholder},
    {.code = -27003,
     .en = u"\"AU_LISTS\" - GET_BY_HASHANDACTIVE.SEARCHSQL.TRY_TO_EXECUTE: exception.",
     .bg = kBgPlaceholder},
    {.code = -27004, .en = u"\"AU_LISTS\" - record is not active.", .bg = kBgPlaceholder},
    {.code = -27005, .en = u"\"AU_LISTS\" - device is up to date", .bg = kBgPlaceholder},
    {.code = -27006, .en = u"\"AU_LISTS\" - There no record for this device.", .bg = kBgPlaceholder},
    {.code = -27007, .en = u"\"AU_LISTS\" - INIT_DBTRANSQL.False", .bg = kBgPlaceholder},
    {.code = -27008, .en = u"\"AU_LISTS\" - SET_PARAMS_AULISTS_INSERT: exception.", .bg = kBgPlaceholder},
    {.code = -27009,
     .en = u"\"AU_LISTS\" - GET_BY_HASHANDACTIVE.INSERTSQL.TRY_TO_EXECUTE: exception.",
     .bg = kBgPlaceholder},
    {.code = -27010, .en = u"\"AU_LISTS\" - GET_AULISTS_INSERTRESULT: exception.", .bg = kBgPlaceholder},
    {.code = -27011,
     .en = u"\"AU_LISTS\" - GET_BY_HASHANDACTIVE.GET_AULISTS_INSERTRESULT.RollbackRetaining.",
     .bg = kBgPlaceholder},
    {.code = -27012,
     .en = u"\"AU_LISTS\" - GET_BY_HASHANDACTIVE.GET_AULISTS_INSERTRESULT.Transaction.NotActive",
     .bg = kBgPlaceholder},
    {.code = -27014, .en = u"\"AU_LISTS\" - The unknown device was inserted successfully.", .bg = kBgPlaceholder},
    {.code = -27015, .en = u"\"AU_LISTS\" - has file for update.", .bg = kBgPlaceholder},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily45{kRows};

}  // namespace varnik::common::families
