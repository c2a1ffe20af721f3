// Family 47: file upload server, codes -29000 to -29014, module errors.sf.TCPIP.Server.AU.DSServer
// (every language repeats English).
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {
namespace {

constexpr ErrorEntry kRows[] = {
    {.code = -29000, .en = u"Unknown exception"},
    {.code = -29001, .en = u"Create path exception"},
    {.code = -29002, .en = u"Impossible path"},
    {.code = -29003, .en = u"Wrong source stream"},
    {.code = -29004, .en = u"Server can not delete file"},
    {.code = -29005, .en = u"GetMem error"},
    {.code = -29006, .en = u"Can not create file"},
    {.code = -29007, .en = u"OpenWrite error"},
    {.code = -29008, .en = u"Read from source error"},
    {.code = -29009,
     .en = u"Wrong path.  This is a part from Tarvin defence System integrated in our Server.If someone has dbUser "
           u"access for file upload and if he was trying to do wrong things - the Server must stop him here."},
    {.code = -29010, .en = u"missingFile error"},
    {.code = -29011, .en = u"Wrong file - the size is different than the DB record!?!"},
    {.code = -29012, .en = u"Wrong checksum - the real checksum is different than the checksum into the DB!?!"},
    {.code = -29014, .en = u"Missing database record"},
};

}  // namespace

constexpr std::span<const ErrorEntry> kFamily47{kRows};

}  // namespace varnik::common::families
