// Family 51: logo transfer between printer and file, codes -42000 to -42005 (no Polish table;
// every language repeats English).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -42000, .en = u"getLogoFromPrinterToFile: Exception error"},
    {.code = -42001, .en = u"getLogoFromPrinterToFile: Can not create target folder."},
    {.code = -42002, .en = u"getLogoFromPrinterToFile: can not save logo to file;"},
    {.code = -42003, .en = u"getLogoFromPrinterToFile: Wrong file name."},
    {.code = -42004, .en = u"saveLogoFromFileToPrinter: file not exist."},
    {.code = -42005, .en = u"saveLogoFromFileToPrinter: wrong file type."},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily51{kRows};

}  // namespace varnik::common::families
