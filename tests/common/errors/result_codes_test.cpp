// The named result codes: each name is the code whose catalogue text it was named after.
#include <gtest/gtest.h>

#include <set>

#include "common/errors/error_catalogue.hpp"
#include "common/errors/result_codes.hpp"
#include "platform/text.hpp"

namespace varnik::common {
namespace {

using namespace result_codes;

struct NamedCode {
  const char* name;
  std::int32_t code;
  const char16_t* english;
};

#define NAMED(name) #name, name
const NamedCode kNamedCodes[] = {
    {NAMED(kGeneral), u"General error / Unknown error."},
    {NAMED(kNotOpen), u"Open error"},
    {NAMED(kCloseFailed), u"Close error"},
    {NAMED(kBusy), u"Device or resource busy."},
    {NAMED(kTimeOut), u"Timeout expired."},
    {NAMED(kInvalidParameter), u"Invalid parameter."},
    {NAMED(kIoFailed), u"Input/Output error"},
    {NAMED(kStatusError),
     u"Error which was obtained in GetStatus method. Some bits in the status bytes of the fiscal device was raised."},
    {NAMED(kInputMissing), u"Missing input parameter. [INPUT]"},
    {NAMED(kTooLong), u"Check for exceeding the upper limit of the parameter (length). [INPUT]"},
    {NAMED(kTooShort), u"Check for exceeding the lower limit of the parameter (length). [INPUT]"},
    {NAMED(kNotInList), u"Check for availability in the enumerated list of values. [INPUT]"},
    {NAMED(kBadReal), u"Check whether the parameter is real number. [INPUT]"},
    {NAMED(kAboveAmountLimit), u"Check for exceeding the upper limit of the parameter (Currency value). [INPUT]"},
    {NAMED(kBelowAmountLimit), u"Check for exceeding the lower limit of the parameter (Currency value). [INPUT]"},
    {NAMED(kAboveQuantityLimit), u"Check for exceeding the upper limit of the parameter (QTY value). [INPUT]"},
    {NAMED(kBelowQuantityLimit), u"Check for exceeding the lower limit of the parameter (QTY value). [INPUT]"},
    {NAMED(kInputNotInteger), u"Check whether the parameter is an integer value. [INPUT]"},
    {NAMED(kAboveIntegerLimit), u"Check for exceeding the upper limit of the parameter (INT value). [INPUT]"},
    {NAMED(kBelowIntegerLimit), u"Check for exceeding the lower limit of the parameter (INT value). [INPUT]"},
    {NAMED(kOutputNotInteger), u"Check whether the parameter is an integer value. [OUTPUT]"},
    {NAMED(kOutputMissing), u"Missing output parameter. [OUTPUT]"},
    {NAMED(kCommandNotFoundByName), u"Command not found.(By name)"},
    {NAMED(kCommandNotFoundByValues), u"Command not found.(By values)"},
    {NAMED(kConnectFailed), u"Client can not connect to the server."},
    {NAMED(kDisconnectFailed), u"Client can not disconnect properly from the server."},
    {NAMED(kFileNotSaved), u"Save to file failed"},
    {NAMED(kMissingPreamble), u"Wrong protocol - readByte method:(missing SOH byte)"},
    {NAMED(kBadSeq), u"Wrong protocol - readByte method:(missing SEQ byte)."},
    {NAMED(kBadSeparator), u"Wrong protocol - readByte method:(missing EOT byte)"},
    {NAMED(kBadPostamble), u"Wrong protocol - readByte method:(missing ENQ byte)"},
    {NAMED(kBadTerminator), u"Wrong protocol - readByte method:(missing ETX byte)"},
    {NAMED(kCannotParse), u"Error due parsing. Something is wrong in the script line."},
    {NAMED(kEmptyScript), u"The script is empty."},
    {NAMED(kInterrupted), u"The script execution was interrupted by user."},
    {NAMED(kBadDeclaration), u"Invalid parameter value"},
    {NAMED(kScriptNoDevice), u"FiscalDevice component is not assigned to scrypt engine."},
    {NAMED(kScriptNoMisc), u"Misc component is not assigned to scrypt engine."},
    {NAMED(kFieldOutOfRange),
     u"The index is out of range. The value is greater than numbers of the fields in the answer."},
    {NAMED(kNoMisc), u"Misc component not assigned."},
    {NAMED(kNoErrContainer), u"Error container component not assigned."},
    {NAMED(kNoConnector), u"Connector component not assigned."},
    {NAMED(kNotConnected), u"Device not connected"},
    {NAMED(kConnectedCannotChange),
     u"Device is connected - you can not change these values until the device is still connected."},
    {NAMED(kBadFileName), u"Invalid file name."},
    {NAMED(kUnknownModel), u"Unknown device model"},
    {NAMED(kBadTransport), u"Transport protocol not supported."},
    {NAMED(kNoScriptEngine), u"Not supported script engine"},
    {NAMED(kNotByProtocol), u"Device answer is not by its protocol."},
    {NAMED(kBadChecksum), u"Incorrect checksum"},
    {NAMED(kFileAccessDenied), u"File: Access denied"},
    {NAMED(kHeaderNotFound), u"Transaction Header not found."},
    {NAMED(kWrongHeaderState), u"The header status for this transaction is not in proper state for this operation."},
    {NAMED(kNoHeaders), u"Headers list is empty."},
    {NAMED(kStillExecuting), u"The status of the transaction is still \"executing\"."},
    {NAMED(kWrongItemState), u"The script item status is not in proper state for this operation."},
    {NAMED(kWrongItemInput), u"One or more of the script items contain a wrong value."},
    {NAMED(kAnswerF), u"Common logical error: answer F"},
    {NAMED(kClearWhileExecuting),
     u"The transaction queue engine reject the command. The script can not be deleted because it is "
     u"currently executing."},
    {NAMED(kCannotDeleteOld), u"The transaction queue engine can not delete an old transaction."},
    {NAMED(kScriptItemNotFound), u"The script item is not found."},
    {NAMED(kHeaderValueNotFound), u"The header item is not found."},
    {NAMED(kNoErrors), u"The errors list is empty."},
    {NAMED(kErrorValueNotFound), u"The error item is not found. Please check the value of ID!"},
    {NAMED(kNoRights), u"You have not enough rights to do this operation."},
    {NAMED(kFolderAccess), u"Access to the destination folder is denied."},
    {NAMED(kNoFolder), u"Invalid \"FOLDER_PATH\""},
};
#undef NAMED

TEST(ResultCodes, EachNameHasItsCatalogueTextAndItsOwnCode) {
  std::set<std::int32_t> seen;
  for (const NamedCode& c : kNamedCodes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::toUtf8(get_ErrorText(c.code, ErrorLanguages::English)), platform::toUtf8(c.english));
    EXPECT_NE(find_ErrorEntry(c.code), nullptr);
    EXPECT_TRUE(seen.insert(c.code).second) << "a second name for " << c.code;
  }
}

}  // namespace
}  // namespace varnik::common
