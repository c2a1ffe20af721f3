// The operations of the transaction queue.
#include "device/queue/transaction_queue.hpp"

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/sniffers/fd_sniffer.hpp"
#include "device/sniffers/text_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;

namespace {

using platform::intToStr;

// ---- named values ----

template <class T>
struct NamedValue {
  const char16_t* name;
  std::u16string (*get)(const T&);
};

template <class T, std::size_t N>
bool lookUp(const NamedValue<T> (&table)[N], std::u16string_view name, const T& item, std::u16string& value) {
  const std::u16string upper = platform::toUpper(name);
  for (const NamedValue<T>& row : table) {
    if (upper == row.name) {
      value = row.get(item);
      return true;
    }
  }
  return false;
}

template <int I>
std::u16string itemSb(const TScriptItem& s) {
  return s.sb(I);
}
template <int I>
std::u16string recordSb(const TTQErrorsItem& e) {
  return e.sb[I];
}

const NamedValue<THeadersItem> kHeaderValues[] = {
    {u"ID", [](const THeadersItem& h) { return h.ID(); }},
    {u"CDT", [](const THeadersItem& h) { return h.cDateTime().text(); }},
    {u"EDT", [](const THeadersItem& h) { return h.eDateTime().text(); }},
    {u"TXTSTATUS", [](const THeadersItem& h) { return statusText(h.Status()); }},
    {u"INTSTATUS", [](const THeadersItem& h) { return statusNumber(h.Status()); }},
    {u"STOPONFIRSTERROR",
     [](const THeadersItem& h) { return std::u16string(h.StopOnFirstError() ? u"TRUE" : u"FALSE"); }},
    {u"SCRIPTTYPE",
     [](const THeadersItem& h) {
       return std::u16string(h.ScriptType() == TScriptType::st_ScriptEngine ? u"0" : u"1");
     }},
    {u"SCRIPTCOUNT", [](const THeadersItem& h) { return intToStr(h.Script().Count()); }},
    {u"INDEX", [](const THeadersItem& h) { return intToStr(h.Index()); }},
};

const NamedValue<TScriptItem> kScriptItemValues[] = {
    {u"ID", [](const TScriptItem& s) { return s.ID(); }},
    {u"INPUT", [](const TScriptItem& s) { return s.iString(); }},
    {u"OUTPUT", [](const TScriptItem& s) { return s.oString(); }},
    {u"SB0", itemSb<0>},
    {u"SB1", itemSb<1>},
    {u"SB2", itemSb<2>},
    {u"SB3", itemSb<3>},
    {u"SB4", itemSb<4>},
    {u"SB5", itemSb<5>},
    {u"SB6", itemSb<6>},
    {u"SB7", itemSb<7>},
    {u"CDT", [](const TScriptItem& s) { return s.cDateTime().text(); }},
    {u"EDT", [](const TScriptItem& s) { return s.eDateTime().text(); }},
    {u"TXTSTATUS", [](const TScriptItem& s) { return statusText(s.Status()); }},
    {u"INTSTATUS", [](const TScriptItem& s) { return statusNumber(s.Status()); }},
};

const NamedValue<TTQErrorsItem> kErrorValues[] = {
    {u"ID", [](const TTQErrorsItem& e) { return e.ID; }},
    {u"EDT", [](const TTQErrorsItem& e) { return e.eDateTime.text(); }},
    {u"HEADERID", [](const TTQErrorsItem& e) { return e.HeaderID; }},
    {u"ERRORCODE", [](const TTQErrorsItem& e) { return intToStr(e.ErrorCode); }},
    {u"ERRORMESSAGE", [](const TTQErrorsItem& e) { return e.ErrorMessage; }},
    {u"SCRIPTID", [](const TTQErrorsItem& e) { return e.ScriptID; }},
    {u"CMD", [](const TTQErrorsItem& e) { return intToStr(e.CMD); }},
    {u"INPUT", [](const TTQErrorsItem& e) { return e.Input; }},
    {u"OUTPUT", [](const TTQErrorsItem& e) { return e.Output; }},
    {u"SB0", recordSb<0>},
    {u"SB1", recordSb<1>},
    {u"SB2", recordSb<2>},
    {u"SB3", recordSb<3>},
    {u"SB4", recordSb<4>},
    {u"SB5", recordSb<5>},
    {u"SB6", recordSb<6>},
    {u"SB7", recordSb<7>},
};

// The columns of the error file, one per field of a record.
constexpr const char16_t* kErrorColumns[] = {
    u"ID",  u"HeaderID", u"eDateTime", u"ErrorCode", u"ErrorMessage", u"ScriptID", u"Command", u"Input", u"Output",
    u"sb0", u"sb1",      u"sb2",       u"sb3",       u"sb4",          u"sb5",      u"sb6",     u"sb7"};

template <class Collection, class Id>
std::u16string joinIds(const Collection& list, Id id) {
  std::u16string joined;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0) joined += u',';
    joined += id(list.Items(i));
  }
  return joined;
}

bool editable(TTQItemStatus s) {
  return s == TTQItemStatus::sis_UnPrepared || s == TTQItemStatus::sis_WaitingForExecution;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Links, settings and the frame of every operation

TTransactionQueue::TTransactionQueue(platform::Component* owner)
    : platform::Component(owner), headers_(this), lastErrors_(this) {
  Init();
}

TTransactionQueue::~TTransactionQueue() = default;

bool TTransactionQueue::Init() {
  stopOnError_ = true;
  return true;
}

void TTransactionQueue::set_FiscalDevice(TFiscalDevice* value) { platform::setComponentLink(this, device_, value); }
void TTransactionQueue::set_Misc(common::TFDMisc* value) { platform::setComponentLink(this, misc_, value); }
void TTransactionQueue::set_Errors(common::TErrContainer* value) { platform::setComponentLink(this, errors_, value); }
void TTransactionQueue::set_Sniffer(TFD_Sniffer* value) { platform::setComponentLink(this, sniffer_, value); }

void TTransactionQueue::notification(platform::Component* component, platform::Operation operation) {
  platform::Component::notification(component, operation);
  if (operation != platform::Operation::Remove) return;
  if (component == static_cast<platform::Component*>(device_)) device_ = nullptr;
  if (component == static_cast<platform::Component*>(misc_)) misc_ = nullptr;
  if (component == static_cast<platform::Component*>(errors_)) errors_ = nullptr;
  if (component == static_cast<platform::Component*>(sniffer_)) sniffer_ = nullptr;
}

bool TTransactionQueue::ready() const {
  return misc_ != nullptr && errors_ != nullptr && device_ != nullptr && sniffer_ != nullptr &&
         device_->Misc() != nullptr && device_->errContainer() != nullptr;
}

std::u16string TTransactionQueue::newIdentifier() const {
  return misc_ != nullptr ? misc_->get_UnicByMD5_UP(true, 10000) : std::u16string();
}

void TTransactionQueue::storeCode(std::int32_t code) {
  if (errors_ != nullptr) errors_->store_LastErrorCode(code);
}

template <class Body>
std::int32_t TTransactionQueue::runOperation(unsigned flags, Body&& body) {
  Current_HeaderID.clear();
  Current_ScriptID.clear();
  if ((flags & kStoreStartCode) != 0) storeCode(kGeneral);
  if (!ready()) {
    if ((flags & kCloseWhenNotReady) != 0 && errors_ != nullptr) close(kGeneral, (flags & kRecordOnFailure) != 0);
    return kGeneral;
  }
  std::int32_t result = kGeneral;
  try {
    result = body();
  } catch (...) {
    result = kGeneral;
  }
  close(result, (flags & kRecordOnFailure) != 0);
  return result;
}

template <class Body>
std::int32_t TTransactionQueue::onHeader(const std::u16string& HeaderID, Body&& body) {
  return runOperation(kCommonFrame, [&] {
    std::int32_t code = 0;
    THeadersItem* h = header(HeaderID, code);
    return h != nullptr ? body(h) : code;
  });
}

template <class Body>
std::int32_t TTransactionQueue::onScriptItem(const std::u16string& HeaderID, const std::u16string& ScriptItemID,
                                             Body&& body) {
  return runOperation(kCommonFrame, [&] {
    std::int32_t code = 0;
    TScriptItem* item = scriptItem(HeaderID, ScriptItemID, code);
    return item != nullptr ? body(item) : code;
  });
}

void TTransactionQueue::close(std::int32_t result, bool record) {
  errors_->set_LastErrorCode(result);
  if (result != 0 && record) addQueueErrorRecord();
}

// ---------------------------------------------------------------------------------------
// Error records

TTQErrorsItem* TTransactionQueue::newErrorRecord() {
  if (!lastErrors_.Active() || errors_ == nullptr) return nullptr;
  TTQErrorsList& list = lastErrors_.List();
  while (list.Count() > 0 && list.Count() >= lastErrors_.Limit()) list.Delete(0);
  TTQErrorsItem& record = list.Add();
  record.eDateTime = TDateTime::Now();
  record.ErrorCode = errors_->LastErrorCode();
  record.ErrorMessage = errors_->LastErrorMessage();
  record.HeaderID = Current_HeaderID;
  return &record;
}

void TTransactionQueue::addQueueErrorRecord() { newErrorRecord(); }

void TTransactionQueue::addScriptItemErrorRecord(const TScriptItem& item) {
  TTQErrorsItem* record = newErrorRecord();
  if (record == nullptr) return;
  record->ScriptID = Current_ScriptID;
  record->CMD = item.command_;
  record->Input = item.data_;
  record->Output = item.oString();
  record->sb = item.sBytes();
}

// ---------------------------------------------------------------------------------------
// Look-ups

THeadersItem* TTransactionQueue::find_Transaction(const std::u16string& HeaderID, std::int32_t& Index) {
  Index = find_TransactionIndex(HeaderID);
  return Index >= 0 ? &headers_.List().Items(Index) : nullptr;
}

std::int32_t TTransactionQueue::find_TransactionIndex(const std::u16string& HeaderID) {
  if (HeaderID.empty() || !ready()) return -1;
  const TScriptHeadersList& list = headers_.List();
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Items(i).ID() == HeaderID) return i;
  }
  return -1;
}

std::int32_t TTransactionQueue::find_Error(const std::u16string& ErrorsID) {
  if (ErrorsID.empty() || !ready()) return -1;
  const TTQErrorsList& list = lastErrors_.List();
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Items(i).ID == ErrorsID) return i;
  }
  return -1;
}

THeadersItem* TTransactionQueue::header(const std::u16string& HeaderID, std::int32_t& code) {
  if (headers_.Count() == 0) {
    code = kNoHeaders;
    return nullptr;
  }
  std::int32_t index = -1;
  THeadersItem* h = find_Transaction(HeaderID, index);
  if (h == nullptr) {
    code = kHeaderNotFound;
    return nullptr;
  }
  Current_HeaderID = HeaderID;
  code = 0;
  return h;
}

TScriptItem* TTransactionQueue::scriptItem(const std::u16string& HeaderID, const std::u16string& ScriptItemID,
                                           std::int32_t& code) {
  THeadersItem* h = header(HeaderID, code);
  if (h == nullptr) return nullptr;
  TScriptValues& script = h->Script();
  if (script.empty()) {
    code = kEmptyScript;
    return nullptr;
  }
  Current_ScriptID = ScriptItemID;
  for (int i = 0; i < script.Count(); ++i) {
    if (script.Items(i).ID() == ScriptItemID) return &script.Items(i);
  }
  code = kScriptItemNotFound;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Transactions and their scripts

std::int32_t TTransactionQueue::add_Transaction(std::u16string& HeaderID) {
  HeaderID.clear();
  return runOperation(kCloseWhenNotReady | kRecordOnFailure, [&] {
    HeaderID = headers_.List().Add().ID();
    Current_HeaderID = HeaderID;
    return 0;
  });
}

std::int32_t TTransactionQueue::add_ScriptItem(const std::u16string& HeaderID, std::u16string& ScriptID) {
  ScriptID.clear();
  return onHeader(HeaderID, [&](THeadersItem* h) {
    if (!editable(h->Status())) return kWrongHeaderState;
    ScriptID = h->Script().Add().ID();
    return 0;
  });
}

std::int32_t TTransactionQueue::clear_Script(const std::u16string& HeaderID) {
  return onHeader(HeaderID, [&](THeadersItem* h) {
    if (h->Script().empty()) return 0;
    if (h->Status() == TTQItemStatus::sis_Executing) return kClearWhileExecuting;
    // Only a transaction that has run, in whatever end state, can lose its script.
    if (editable(h->Status())) return kWrongHeaderState;
    h->Script().Clear();
    return h->Script().empty() ? 0 : kGeneral;
  });
}

std::int32_t TTransactionQueue::delete_TransactionByIndex(std::int32_t Index) {
  return runOperation(kRecordOnFailure, [&] {
    TScriptHeadersList& list = headers_.List();
    if (list.Count() == 0) return 0;
    if (Index < 0 || Index >= list.Count()) return kHeaderNotFound;
    THeadersItem& h = list.Items(Index);
    if (h.Status() == TTQItemStatus::sis_Executing) return kStillExecuting;
    Current_HeaderID = h.ID();
    h.Script().Clear();
    list.Delete(Index);
    Current_HeaderID.clear();
    Current_ScriptID.clear();
    return 0;
  });
}

std::int32_t TTransactionQueue::delete_TransactionByHeader(const std::u16string& HeaderID) {
  return runOperation(kCommonFrame, [&] {
    if (headers_.Count() == 0) return 0;
    std::int32_t code = 0;
    THeadersItem* h = header(HeaderID, code);
    if (h == nullptr) return code;
    if (h->Status() == TTQItemStatus::sis_Executing) return kStillExecuting;
    h->Script().Clear();
    headers_.List().Delete(h->Index());
    return 0;
  });
}

// A header is old when its time lies before Now minus Threshold minutes, and it either ran
// successfully or its time also lies before Now minus GlobalThreshold minutes.
std::int32_t TTransactionQueue::delete_OldTransactions() {
  return runOperation(kRecordOnFailure, [&] {
    if (!autoDelete_.Active()) return 0;
    const TDateTime now = TDateTime::Now();
    const TDateTime threshold = now.plusMinutes(-autoDelete_.Threshold());
    const TDateTime global = now.plusMinutes(-autoDelete_.GlobalThreshold());
    TScriptHeadersList& list = headers_.List();
    for (int i = 0; i < list.Count();) {
      const THeadersItem& h = list.Items(i);
      const bool old =
          h.eDateTime() < threshold && (h.Status() == TTQItemStatus::sis_Executed || h.eDateTime() < global);
      if (!old) {
        ++i;
        continue;
      }
      Current_HeaderID = h.ID();
      if (delete_TransactionByIndex(i) != 0) return kCannotDeleteOld;
      i = 0;  // the scan starts again from the first header
    }
    return 0;
  });
}

std::int32_t TTransactionQueue::prepareToRun(THeadersItem& h) {
  if (h.Status() == TTQItemStatus::sis_UnPrepared) {
    const std::int32_t prepared = h.Prepare();
    if (prepared != 0) return prepared;
  }
  return h.Status() == TTQItemStatus::sis_WaitingForExecution ? 0 : kWrongHeaderState;
}

std::int32_t TTransactionQueue::execute_Transaction(const std::u16string& HeaderID) {
  return runOperation(kCommonFrame, [&] {
    if (headers_.Count() == 0) return kNoHeaders;
    if (autoDelete_.Active()) {
      const std::int32_t deleted = delete_OldTransactions();
      if (deleted != 0) return deleted;
    }
    std::int32_t index = -1;
    THeadersItem* h = find_Transaction(HeaderID, index);
    if (h == nullptr) return kHeaderNotFound;
    Current_HeaderID = HeaderID;
    if (h->Script().empty()) return kEmptyScript;
    // A transaction that has run already cannot be run again here.
    const std::int32_t prepared = prepareToRun(*h);
    if (prepared != 0) return prepared;
    const std::int32_t result = h->Execute();
    if (result == 0) h->set_eDateTime(TDateTime::Now());
    return result;
  });
}

std::int32_t TTransactionQueue::execute_AllTransactions(std::int32_t OrderType) {
  return runOperation(kCommonFrame, [&] {
    if (headers_.Count() == 0) return kNoHeaders;
    if (autoDelete_.Active()) {
      const std::int32_t deleted = delete_OldTransactions();
      if (deleted != 0) return deleted;
    }
    TScriptHeadersList& list = headers_.List();
    const int count = list.Count();
    // Without StopOnError every header runs, and the run tells the last one that failed.
    std::int32_t lastFailure = 0;
    for (int k = 0; k < count; ++k) {
      THeadersItem& h = list.Items(OrderType == 1 ? count - 1 - k : k);
      Current_HeaderID = h.ID();
      const TTQItemStatus status = h.Status();
      if (status == TTQItemStatus::sis_Executed) continue;
      const bool failed =
          status >= TTQItemStatus::sis_ExecutedWithStatusError && status <= TTQItemStatus::sis_NotExecutedScript;
      const bool fresh = status == TTQItemStatus::sis_UnPrepared || status == TTQItemStatus::sis_WaitingForExecution;
      if (!failed && !fresh) return kWrongHeaderState;  // executing, or no state at all
      // A transaction that failed is run again only under StopOnError, where it stopped the
      // run before; it sends again the items that did not go through, never those that did.
      if (failed && !stopOnError_) continue;
      if (h.Script().empty() && stopOnError_) return kEmptyScript;
      // Without StopOnError a header that cannot be prepared is executed all the same, and
      // fails on its state.
      const std::int32_t prepared = failed ? h.PrepareAgain() : prepareToRun(h);
      if (prepared != 0 && stopOnError_) return prepared;
      const std::int32_t result = h.Execute();
      if (result == 0) h.set_eDateTime(TDateTime::Now());
      if (result != 0 && stopOnError_) return result;
      if (result != 0) lastFailure = result;
    }
    return lastFailure;
  });
}

// ---------------------------------------------------------------------------------------
// Identifier lists and named values

std::int32_t TTransactionQueue::get_Array_HeaderID(std::u16string& HeaderIDArray) {
  HeaderIDArray.clear();
  return runOperation(kCommonFrame, [&] {
    if (headers_.Count() == 0) return kNoHeaders;
    HeaderIDArray = joinIds(headers_.List(), [](const THeadersItem& h) { return h.ID(); });
    return 0;
  });
}

std::int32_t TTransactionQueue::get_Array_ScriptID(const std::u16string& HeaderID, std::u16string& ScriptIDArray) {
  ScriptIDArray.clear();
  return onHeader(HeaderID, [&](THeadersItem* h) {
    if (h->Script().empty()) return kEmptyScript;
    ScriptIDArray = joinIds(h->Script(), [](const TScriptItem& s) { return s.ID(); });
    return 0;
  });
}

std::int32_t TTransactionQueue::get_Array_LastErrors(std::u16string& ErrorsIDArray) {
  ErrorsIDArray.clear();
  // Reading the error list leaves no record of its own.
  return runOperation(kStoreStartCode, [&] {
    if (lastErrors_.Count() == 0) return kNoErrors;
    ErrorsIDArray = joinIds(lastErrors_.List(), [](const TTQErrorsItem& e) { return e.ID; });
    return 0;
  });
}

std::int32_t TTransactionQueue::get_HeaderItem_Value(const std::u16string& HeaderID, const std::u16string& VariableName,
                                                     std::u16string& VariableValue) {
  VariableValue.clear();
  return onHeader(HeaderID, [&](THeadersItem* h) {
    return lookUp(kHeaderValues, VariableName, *h, VariableValue) ? 0 : kHeaderValueNotFound;
  });
}

std::int32_t TTransactionQueue::get_ScriptItem_Value(const std::u16string& HeaderID, const std::u16string& ScriptItemID,
                                                     const std::u16string& VariableName,
                                                     std::u16string& VariableValue) {
  VariableValue.clear();
  return onScriptItem(HeaderID, ScriptItemID, [&](TScriptItem* item) {
    return lookUp(kScriptItemValues, VariableName, *item, VariableValue) ? 0 : kScriptItemNotFound;
  });
}

std::int32_t TTransactionQueue::set_ScriptItem_Value(const std::u16string& HeaderID, const std::u16string& ScriptItemID,
                                                     const std::u16string& VariableName,
                                                     const std::u16string& VariableValue) {
  return onScriptItem(HeaderID, ScriptItemID, [&](TScriptItem* item) {
    const std::u16string name = platform::toUpper(VariableName);
    if (name == u"ID") {
      item->set_ID(VariableValue);
    } else if (name == u"INPUT") {
      item->set_iString(VariableValue);
    } else {
      return kNoRights;
    }
    return 0;
  });
}

std::int32_t TTransactionQueue::get_ErrorsItem_Value(const std::u16string& ErrorsID, const std::u16string& VariableName,
                                                     std::u16string& VariableValue) {
  VariableValue.clear();
  return runOperation(kCommonFrame, [&] {
    if (lastErrors_.Count() == 0) return kNoErrors;
    const std::int32_t index = find_Error(ErrorsID);
    if (index < 0) return kScriptItemNotFound;
    return lookUp(kErrorValues, VariableName, lastErrors_.List().Items(index), VariableValue) ? 0 : kErrorValueNotFound;
  });
}

std::int32_t TTransactionQueue::get_ErrorsItem_ValueByHeaderID(const std::u16string& HeaderID,
                                                               const std::u16string& VariableName,
                                                               std::u16string& VariableValue) {
  VariableValue.clear();
  return runOperation(kCommonFrame, [&] {
    const TTQErrorsList& list = lastErrors_.List();
    if (list.Count() == 0) return kNoErrors;
    for (int i = list.Count() - 1; i >= 0; --i) {
      if (list.Items(i).HeaderID != HeaderID) continue;
      return lookUp(kErrorValues, VariableName, list.Items(i), VariableValue) ? 0 : kErrorValueNotFound;
    }
    return kScriptItemNotFound;
  });
}

// ---------------------------------------------------------------------------------------
// The error file

std::int32_t TTransactionQueue::save_Errors_ToFile(const std::u16string& FileName) {
  if (!ready()) return kGeneral;
  try {
    auto field = [this](std::u16string_view value) { return misc_->csv_This(value); };
    std::u16string columns;
    for (const char16_t* name : kErrorColumns) columns += field(name);
    const std::string path = platform::toUtf8(FileName);
    const bool exists = regularFileExists(path);
    TTextFile file;
    if (lastErrors_.Count() == 0) {
      if (!exists) {
        file.lines.Add(columns);
        if (!file.save(path)) return kFileAccessDenied;
      }
      return kNoErrors;
    }
    // The column line goes into a new file only; an existing file gets the records.
    if (exists) {
      if (!file.load(path)) return kFileAccessDenied;
    } else {
      file.lines.Add(columns);
    }
    const TTQErrorsList& list = lastErrors_.List();
    for (int i = 0; i < list.Count(); ++i) {
      const TTQErrorsItem& e = list.Items(i);
      std::u16string line = field(e.ID) + field(e.HeaderID) + field(e.eDateTime.text()) + field(intToStr(e.ErrorCode)) +
                            field(e.ErrorMessage) + field(e.ScriptID) + field(intToStr(e.CMD)) + field(e.Input) +
                            field(e.Output);
      for (const std::u16string& s : e.sb) line += field(s);
      file.lines.Add(line);
    }
    // A failed write leaves the old file whole, and says so.
    return file.save(path) && regularFileExists(path) ? 0 : kFileAccessDenied;
  } catch (...) {
    return kGeneral;
  }
}

}  // namespace varnik::device
