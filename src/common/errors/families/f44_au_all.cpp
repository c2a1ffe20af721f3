// Family 44: auto-update server, device records, codes -26000 to -26017, module
// errors.sf.TCPIP.Server.AU.All (no Polish table).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -26000, .en = u"\"AU_ALL\" - CHECK_AUALL_SHAB.exception", .bg = kBgPlaceholder},
    {.code = -26001, .en = u"\"AU_ALL\" - GET_AUALLSHAB_SEARCHRESULT.exception.", .bg = kBgPlaceholder},
    {.code = -26002, .en = u"\"AU_ALL\" - FILL_AUALL_REC.exception.", .bg = kBgPlaceholder},
    {.code = -26003, .en = u"\"AU_ALL\" - SET_PARAMS_AUALL_INSERTSQL.Error.", .bg = kBgPlaceholder},
    {.code = -26004, .en = u"\"AU_ALL\" - TRY_TO_EXECUTE.Error.", .bg = kBgPlaceholder},
    {.code = -26005, .en = u"\"AU_ALL\" - GET_AUALL_INSERTRESULT.exception.", .bg = kBgPlaceholder},
    {.code = -26006, .en = u"\"AU_ALL\" - GET_AUALL_INSERTRESULT.RollbackRetaining.", .bg = kBgPlaceholder},
    {.code = -26007, .en = u"\"AU_ALL\" - The unknown device was inserted successfully.", .bg = kBgPlaceholder},
    {.code = -26008, .en = u"\"AU_ALL\" - INSERT_UNKNOWN_DEVICE.Transaction.NotActive", .bg = kBgPlaceholder},
    {.code = -26009, .en = u"\"AU_ALL\" - CHECK_AUALL_SHAB.Validation error .", .bg = kBgPlaceholder},
    {.code = -26010, .en = u"\"AU_ALL\" - INSERT_UNKNOWN_DEVICE.exception.", .bg = kBgPlaceholder},
    {.code = -26011, .en = u"\"AU_ALL\" - record is not active.", .bg = kBgPlaceholder},
    {.code = -26012, .en = u"\"AU_ALL\" - device is Up to date.", .bg = kBgPlaceholder},
    {.code = -26014, .en = u"\"AU_ALL\" - has file for update.", .bg = kBgPlaceholder},
    {.code = -26015, .en = u"\"AU_ALL\" - SET_AUALLSHAB_SEARCHSQL: exception.", .bg = kBgPlaceholder},
    {.code = -26016, .en = u"\"AU_ALL\" - CHECK_AUALL_SHAB.SEARCHSQL.TRY_TO_EXECUTE: exception.", .bg = kBgPlaceholder},
    {.code = -26017, .en = u"\"AU_ALL\" - TDbServerThread.INIT_DBTRANSQL.False", .bg = kBgPlaceholder},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily44{kRows};

}  // namespace varnik::common::families
