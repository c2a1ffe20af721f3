// The result codes the layers above set and compare by name: one list, each name beside
// its number, with the catalogue's English text as its comment. The catalogue
// (error_catalogue.hpp) gives every code its texts; result_codes_test checks each name
// against its text. A code that only one place uses stays a number there.
#pragma once

#include <cstdint>

namespace varnik::common::result_codes {

// General error / Unknown error. Also the code an operation stores when it starts, so that
// one that stops half-way never reports success.
inline constexpr std::int32_t kGeneral = -1;
inline constexpr std::int32_t kNotOpen = -3;           // Open error
inline constexpr std::int32_t kCloseFailed = -4;       // Close error
inline constexpr std::int32_t kBusy = -5;              // Device or resource busy.
inline constexpr std::int32_t kTimeOut = -6;           // Timeout expired.
inline constexpr std::int32_t kInvalidParameter = -9;  // Invalid parameter.
inline constexpr std::int32_t kIoFailed = -10;         // Input/Output error
inline constexpr std::int32_t kStatusError = -23;      // ... Some bits in the status bytes ... was raised.

// The checks of a command's parameters.
inline constexpr std::int32_t kInputMissing = -10500;             // Missing input parameter.
inline constexpr std::int32_t kTooLong = -10502;                  // ... upper limit of the parameter (length).
inline constexpr std::int32_t kTooShort = -10503;                 // ... lower limit of the parameter (length).
inline constexpr std::int32_t kNotInList = -10504;                // ... the enumerated list of values.
inline constexpr std::int32_t kBadReal = -10505;                  // ... whether the parameter is real number.
inline constexpr std::int32_t kAboveAmountLimit = -10506;         // ... upper limit ... (Currency value).
inline constexpr std::int32_t kBelowAmountLimit = -10507;         // ... lower limit ... (Currency value).
inline constexpr std::int32_t kAboveQuantityLimit = -10508;       // ... upper limit ... (QTY value).
inline constexpr std::int32_t kBelowQuantityLimit = -10509;       // ... lower limit ... (QTY value).
inline constexpr std::int32_t kInputNotInteger = -10510;          // ... an integer value. [INPUT]
inline constexpr std::int32_t kAboveIntegerLimit = -10511;        // ... upper limit ... (INT value).
inline constexpr std::int32_t kBelowIntegerLimit = -10512;        // ... lower limit ... (INT value).
inline constexpr std::int32_t kOutputNotInteger = -10521;         // ... an integer value. [OUTPUT]
inline constexpr std::int32_t kOutputMissing = -10524;            // Missing output parameter.
inline constexpr std::int32_t kCommandNotFoundByName = -10526;    // Command not found.(By name)
inline constexpr std::int32_t kCommandNotFoundByValues = -10527;  // Command not found.(By values)

// The network transport.
inline constexpr std::int32_t kConnectFailed = -23001;     // Client can not connect to the server.
inline constexpr std::int32_t kDisconnectFailed = -23003;  // Client can not disconnect properly ...

// The frame protocol, the script engine and the links between components.
inline constexpr std::int32_t kFileNotSaved = -33001;           // Save to file failed
inline constexpr std::int32_t kMissingPreamble = -33002;        // Wrong protocol ... (missing SOH byte)
inline constexpr std::int32_t kBadSeq = -33003;                 // Wrong protocol ... (missing SEQ byte).
inline constexpr std::int32_t kBadSeparator = -33004;           // Wrong protocol ... (missing EOT byte)
inline constexpr std::int32_t kBadPostamble = -33005;           // Wrong protocol ... (missing ENQ byte)
inline constexpr std::int32_t kBadTerminator = -33007;          // Wrong protocol ... (missing ETX byte)
inline constexpr std::int32_t kCannotParse = -33008;            // Error due parsing. ...
inline constexpr std::int32_t kEmptyScript = -33009;            // The script is empty.
inline constexpr std::int32_t kInterrupted = -33010;            // The script execution was interrupted by user.
inline constexpr std::int32_t kBadDeclaration = -33012;         // Invalid parameter value
inline constexpr std::int32_t kScriptNoDevice = -33013;         // FiscalDevice component is not assigned ...
inline constexpr std::int32_t kScriptNoMisc = -33014;           // Misc component is not assigned ...
inline constexpr std::int32_t kFieldOutOfRange = -33015;        // The index is out of range. ...
inline constexpr std::int32_t kNoMisc = -33016;                 // Misc component not assigned.
inline constexpr std::int32_t kNoErrContainer = -33017;         // Error container component not assigned.
inline constexpr std::int32_t kNoConnector = -33019;            // Connector component not assigned.
inline constexpr std::int32_t kNotConnected = -33022;           // Device not connected
inline constexpr std::int32_t kConnectedCannotChange = -33023;  // Device is connected - ...
inline constexpr std::int32_t kBadFileName = -33024;            // Invalid file name.
inline constexpr std::int32_t kUnknownModel = -33025;           // Unknown device model
inline constexpr std::int32_t kBadTransport = -33026;           // Transport protocol not supported.
inline constexpr std::int32_t kNoScriptEngine = -33027;         // Not supported script engine
inline constexpr std::int32_t kNotByProtocol = -33028;          // Device answer is not by its protocol.
inline constexpr std::int32_t kBadChecksum = -33032;            // Incorrect checksum

// The transaction queue.
inline constexpr std::int32_t kFileAccessDenied = -33047;     // File: Access denied
inline constexpr std::int32_t kHeaderNotFound = -33048;       // Transaction Header not found.
inline constexpr std::int32_t kWrongHeaderState = -33049;     // The header status ... not in proper state ...
inline constexpr std::int32_t kNoHeaders = -33051;            // Headers list is empty.
inline constexpr std::int32_t kStillExecuting = -33052;       // ... still "executing".
inline constexpr std::int32_t kWrongItemState = -33053;       // The script item status is not in proper state ...
inline constexpr std::int32_t kWrongItemInput = -33054;       // ... script items contain a wrong value.
inline constexpr std::int32_t kAnswerF = -33055;              // Common logical error: answer F
inline constexpr std::int32_t kClearWhileExecuting = -33056;  // ... can not be deleted because it is ... executing.
inline constexpr std::int32_t kCannotDeleteOld = -33057;      // ... can not delete an old transaction.
inline constexpr std::int32_t kScriptItemNotFound = -33058;   // The script item is not found.
inline constexpr std::int32_t kHeaderValueNotFound = -33059;  // The header item is not found.
inline constexpr std::int32_t kNoErrors = -33060;             // The errors list is empty.
inline constexpr std::int32_t kErrorValueNotFound = -33061;   // The error item is not found. ...
inline constexpr std::int32_t kNoRights = -33062;             // You have not enough rights to do this operation.

// Files and folders.
inline constexpr std::int32_t kFolderAccess = -43011;  // Access to the destination folder is denied.
inline constexpr std::int32_t kNoFolder = -43076;      // Invalid "FOLDER_PATH"

}  // namespace varnik::common::result_codes
