// Family 48: auto-update database, task dates, codes -35000 to -35006, module
// errors.sf.TCPIP.Server.AUDB (no Polish table).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -35000, .en = u"updateTaskEDate - Unknown error", .bg = kBgPlaceholder},
    {.code = -35001, .en = u"setParamsTaskEDate_UpdateSQL", .bg = kBgPlaceholder},
    {.code = -35002, .en = u"get_UpdateTaskReportStep1", .bg = kBgPlaceholder},
    {.code = -35003, .en = u"updateTaskEDate_ExecuteError", .bg = kBgPlaceholder},
    {.code = -35004, .en = u"sql_NotInTransaction", .bg = kBgPlaceholder},
    {.code = -35005, .en = u"taskEDateUpdated", .bg = kBgPlaceholder},
    {.code = -35006, .en = u"updateTaskEDateException", .bg = kBgPlaceholder},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily48{kRows};

}  // namespace varnik::common::families
