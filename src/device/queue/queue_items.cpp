// The items of the transaction queue: script items, headers, error records and their
// collections and settings; preparing and running a script.
#include <algorithm>
#include <limits>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/queue/queue_input.hpp"
#include "device/queue/transaction_queue.hpp"

namespace varnik::device {

using namespace common::result_codes;
using common::TFDMisc;

namespace {

constexpr std::int64_t kMinutesWithoutQueue = 60;

struct StatusRow {
  const char16_t* number;
  const char16_t* text;
};

constexpr StatusRow kStatusRows[] = {
    {u"0", u"Unprepared."},
    {u"1", u"Waiting for command execution."},
    {u"2", u"Executing..."},
    {u"3", u"Executed."},
    {u"4", u"A status error was raised during the execution of the command."},
    {u"5", u"A logical error was raised during the execution of the command."},
    {u"6", u"Partly executed script."},
    {u"7", u"Miss the answer from the device."},
    {u"8", u"Wrong answer from the device. The answer is not by the device protocol."},
    {u"9", u"Wrong input for the script item."},
    {u"10", u"Not executed script."},
};

const StatusRow* statusRow(TTQItemStatus status) {
  const auto i = static_cast<std::size_t>(status);
  return i < std::size(kStatusRows) ? &kStatusRows[i] : nullptr;
}

TTransactionQueue* queueOf(const platform::CollectionItem& item) {
  return dynamic_cast<TTransactionQueue*>(item.owner());
}

TTransactionQueue* readyQueue(const platform::CollectionItem& item) {
  TTransactionQueue* q = queueOf(item);
  return q != nullptr && q->ready() ? q : nullptr;
}

std::int32_t clamp(std::int32_t value, std::int32_t low, std::int32_t high) { return std::clamp(value, low, high); }

}  // namespace

std::u16string statusText(TTQItemStatus status) {
  const StatusRow* row = statusRow(status);
  return row != nullptr ? row->text : u"";
}

std::u16string statusNumber(TTQItemStatus status) {
  const StatusRow* row = statusRow(status);
  return row != nullptr ? row->number : u"";
}

// ---------------------------------------------------------------------------------------
// Script items

TScriptItem::TScriptItem(platform::CollectionBase* collection)
    : platform::CollectionItem(collection), created_(TDateTime::Now()), executed_(created_.plusMinutes(60)) {
  resetStatusBytes();
}

void TScriptItem::Assign(const TScriptItem& source) {
  id_ = source.id_;
  input_ = source.input_;
  expanded_ = source.expanded_;
}

void TScriptItem::set_iString(std::u16string value) {
  input_ = std::move(value);
  expanded_ = false;
}

TTransactionQueue* TScriptItem::queue() const { return queueOf(*this); }

std::int32_t TScriptItem::set_ItemStatus(TTQItemStatus value) {
  status_ = value;
  return 0;
}

std::int32_t TScriptItem::set_eDateTime(TDateTime value) {
  executed_ = value;
  return 0;
}

std::int32_t TScriptItem::Prepare() {
  TTransactionQueue* q = readyQueue(*this);
  if (q == nullptr) return kGeneral;
  if (!expanded_) {
    input_ = TFDMisc::prepare_InputForSpecialSymbols(input_);
    expanded_ = true;
  }
  std::int32_t command = 0;
  if (!queue_input::commandOf(input_, command) || command <= 0 || command > queue_input::kMaxCommand) {
    status_ = TTQItemStatus::sis_UnPrepared;
    q->storeCode(kWrongItemInput);
    return kWrongItemInput;
  }
  resetStatusBytes();
  status_ = TTQItemStatus::sis_WaitingForExecution;
  q->storeCode(0);
  return 0;
}

void TScriptItem::refreshStatusBytes(const TFiscalDevice& device) {
  const TLowLevel& lowLevel = device.lowLevel();
  const int count = lowLevel.ProtocolType() == TPacketFormat::protocol_Type2 ? 8 : 6;
  for (int byte = 0; byte < count; ++byte) {
    std::u16string bits;
    for (int bit = 7; bit >= 0; --bit) bits += lowLevel.get_sBytesState(byte, bit) ? u'1' : u'0';
    sb_[static_cast<std::size_t>(byte)] = std::move(bits);
  }
}

std::int32_t TScriptItem::Execute() {
  TTransactionQueue* q = readyQueue(*this);
  if (q == nullptr) return kGeneral;
  TFiscalDevice& device = *q->FiscalDevice();
  std::int32_t result = kGeneral;
  std::int32_t command = 0;
  std::u16string data;
  std::u16string answer;
  bool sent = false;
  try {
    if (status_ != TTQItemStatus::sis_WaitingForExecution) {
      result = kWrongItemState;
    } else if (!queue_input::split(input_, command, data) || command <= 0 || command > queue_input::kMaxCommand) {
      result = kWrongItemInput;
    } else {
      if (!expanded_) data = TFDMisc::prepare_InputForSpecialSymbols(data);
      status_ = TTQItemStatus::sis_Executing;
      resetStatusBytes();
      q->Current_ScriptID = id_;
      sent = true;
      if (device.customCommand(static_cast<std::uint16_t>(command), data, answer)) {
        status_ = TTQItemStatus::sis_Executed;
        result = 0;
      } else {
        status_ = TTQItemStatus::sis_ExecutedWithStatusError;
        result = device.errContainer()->LastErrorCode();
        if (result == 0) result = kGeneral;  // a failure never counts as success
      }
    }
  } catch (...) {
    result = kGeneral;
  }
  output_ = sent ? answer : std::u16string();
  // Status bytes are the device's answer to this item's command only.
  if (sent) refreshStatusBytes(device);
  executed_ = TDateTime::Now();
  command_ = command;
  data_ = std::move(data);
  q->storeCode(result);
  if (result != 0) q->addScriptItemErrorRecord(*this);
  return result;
}

TScriptItem& TScriptValues::Insert(int index) {
  TScriptItem& item = Collection::Insert(index);
  if (auto* q = dynamic_cast<TTransactionQueue*>(owner())) item.set_ID(q->newIdentifier());
  return item;
}

// ---------------------------------------------------------------------------------------
// Headers

THeadersItem::THeadersItem(platform::CollectionBase* collection)
    : platform::CollectionItem(collection),
      created_(TDateTime::Now()),
      script_(collection != nullptr ? collection->owner() : nullptr) {
  const TTransactionQueue* q = queueOf(*this);
  executed_ = created_.plusMinutes(q != nullptr ? q->AutoDelete().Threshold() : kMinutesWithoutQueue);
}

void THeadersItem::Assign(const THeadersItem& source) {
  id_ = source.id_;
  script_.Assign(source.script_);
  stopOnFirstError_ = source.stopOnFirstError_;
  scriptType_ = source.scriptType_;
}

TTransactionQueue* THeadersItem::queue() const { return queueOf(*this); }

std::int32_t THeadersItem::set_ItemStatus(TTQItemStatus value) {
  status_ = value;
  return 0;
}

std::int32_t THeadersItem::set_eDateTime(TDateTime value) {
  executed_ = value;
  return 0;
}

std::int32_t THeadersItem::Prepare() { return prepare(false); }

std::int32_t THeadersItem::PrepareAgain() { return prepare(true); }

bool THeadersItem::endedInFailure() const {
  return status_ >= TTQItemStatus::sis_ExecutedWithStatusError && status_ <= TTQItemStatus::sis_NotExecutedScript;
}

std::int32_t THeadersItem::prepare(bool again) {
  TTransactionQueue* q = readyQueue(*this);
  if (q == nullptr) return kGeneral;
  std::int32_t result = 0;
  const bool fresh = status_ == TTQItemStatus::sis_UnPrepared || status_ == TTQItemStatus::sis_WaitingForExecution;
  if (script_.empty()) {
    result = kEmptyScript;
  } else if (again ? !endedInFailure() : !fresh) {
    result = kWrongHeaderState;
  } else {
    // A header that failed keeps its end state until every item left to run is prepared.
    if (!again) status_ = TTQItemStatus::sis_UnPrepared;
    for (int i = 0; i < script_.Count() && result == 0; ++i) {
      TScriptItem& item = script_.Items(i);
      // A command the device took already is never sent again by its transaction.
      if (item.Status() != TTQItemStatus::sis_Executed) result = item.Prepare();
    }
    if (result == 0) status_ = TTQItemStatus::sis_WaitingForExecution;
  }
  q->storeCode(result);
  return result;
}

std::int32_t THeadersItem::Execute() {
  TTransactionQueue* q = readyQueue(*this);
  if (q == nullptr) return kGeneral;
  if (script_.empty()) return kEmptyScript;
  if (status_ == TTQItemStatus::sis_UnPrepared) {
    const std::int32_t prepared = Prepare();
    if (prepared != 0) return prepared;
  }
  if (status_ != TTQItemStatus::sis_WaitingForExecution) return kWrongHeaderState;
  if (scriptType_ != TScriptType::st_FiscalDevice) return kNoScriptEngine;
  return runScript(*q);
}

// Runs every item and checks what each command left. The error flag collects over all
// checks and items, so a transaction with a failed item never ends as a success; with
// StopOnFirstError false the script goes on and the result is the last error found.
std::int32_t THeadersItem::runScript(TTransactionQueue& q) {
  TFiscalDevice& device = *q.FiscalDevice();
  try {
    newerFormat_ = device.lowLevel().ProtocolType() == TPacketFormat::protocol_Type2;
    if (!device.add_DefaultDelimiters()) throw std::runtime_error("no answer delimiter");
  } catch (...) {
    q.storeCode(kGeneral);
    return kGeneral;
  }
  status_ = TTQItemStatus::sis_Executing;
  q.Current_HeaderID = id_;
  common::TErrContainer& deviceErrors = *device.errContainer();
  std::int32_t lastError = 0;
  for (int i = 0; i < script_.Count(); ++i) {
    TScriptItem& item = script_.Items(i);
    // Run again after a failure, the transaction sends only what the device has not taken.
    if (item.Status() == TTQItemStatus::sis_Executed) continue;
    const std::int32_t r = item.Execute();
    std::int32_t itemError = 0;  // the last error the checks found in this item
    // Records an error a check found; true when the script stops there.
    auto found = [&](std::int32_t code, TTQItemStatus itemStatus) {
      lastError = itemError = code;
      item.status_ = itemStatus;
      status_ = i > 0 ? TTQItemStatus::sis_PartlyExecutedScript : TTQItemStatus::sis_NotExecutedScript;
      return stopOnFirstError_;
    };
    const bool stop = [&] {
      if (r != 0 && found(r, TTQItemStatus::sis_ExecutedWithStatusError)) return true;
      if (newerFormat_) {
        const std::int32_t deviceCode = deviceErrors.LastErrorCode();
        if (deviceCode != 0 && found(deviceCode, TTQItemStatus::sis_ExecutedWithLogicalError)) return true;
      } else {
        return !item.output_.empty() && item.output_.front() == u'F' &&
               found(kAnswerF, TTQItemStatus::sis_ExecutedWithLogicalError);
      }
      if (item.output_.empty() && found(kOutputMissing, TTQItemStatus::sis_MissAnswer)) return true;
      std::int32_t command = 0;
      std::u16string data;
      if (!queue_input::split(item.input_, command, data))
        return found(kInputNotInteger, TTQItemStatus::sis_WrongScriptItemInput);
      if (command == TFiscalDevice::kInfoCommand && !data.empty() && item.input_.find(u'\t') != std::u16string::npos) {
        // The device information with a TAB in its input: the answer's first field is the
        // device's error code.
        std::int32_t code = 0;
        if (!queue_input::parseInteger(item.output_.substr(0, item.output_.find(u'\t')), code))
          return found(kOutputNotInteger, TTQItemStatus::sis_WrongAnswer);
        if (code != 0) {
          deviceErrors.store_LastErrorCode(code);
          return found(code, TTQItemStatus::sis_ExecutedWithLogicalError);
        }
      }
      return false;
    }();
    // A command the device took but its answer failed leaves its own record, as one whose
    // exchange failed did in Execute.
    if (r == 0 && itemError != 0) {
      q.storeCode(itemError);
      q.addScriptItemErrorRecord(item);
    }
    if (stop) break;
  }
  const std::int32_t result = lastError;  // 0 when no check found an error
  if (result == 0) {
    status_ = TTQItemStatus::sis_Executed;
    executed_ = TDateTime::Now();
  }
  q.storeCode(result);
  return result;
}

THeadersItem& TScriptHeadersList::Insert(int index) {
  THeadersItem& item = Collection::Insert(index);
  if (auto* q = dynamic_cast<TTransactionQueue*>(owner())) item.set_ID(q->newIdentifier());
  return item;
}

// ---------------------------------------------------------------------------------------
// Settings and error records

void TAutoDelete::set_Threshold(std::int32_t value) { threshold_ = clamp(value, 1, 600); }

void TAutoDelete::set_GlobalThreshold(std::int32_t value) { globalThreshold_ = clamp(value, 1, 1440); }

void TAutoDelete::Assign(const TAutoDelete& source) {
  active_ = source.active_;
  set_Threshold(source.threshold_);
  set_GlobalThreshold(source.globalThreshold_);
}

TTQErrorsItem::TTQErrorsItem(platform::CollectionBase* collection)
    : platform::CollectionItem(collection), eDateTime(TDateTime::Now()) {}

void TTQErrorsItem::Assign(const TTQErrorsItem& source) {
  ID = source.ID;
  eDateTime = source.eDateTime;
  HeaderID = source.HeaderID;
  ScriptID = source.ScriptID;
  CMD = source.CMD;
  Input = source.Input;
  Output = source.Output;
  sb = source.sb;
  ErrorCode = source.ErrorCode;
  ErrorMessage = source.ErrorMessage;
}

TTQErrorsItem& TTQErrorsList::Insert(int index) {
  TTQErrorsItem& item = Collection::Insert(index);
  if (auto* q = dynamic_cast<TTransactionQueue*>(owner())) item.ID = q->newIdentifier();
  return item;
}

void TErrorsList::set_Limit(std::int32_t value) { limit_ = clamp(value, 8, 1000); }

void TErrorsList::Assign(const TErrorsList& source) {
  active_ = source.active_;
  set_Limit(source.limit_);
  list_.Assign(source.list_);
}

}  // namespace varnik::device
