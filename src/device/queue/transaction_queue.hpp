// The transaction queue: a list of transactions, each a header with an ordered script of
// device commands ("<command number>,<data>"), run on demand through the device component.
// What each command returned is kept with its script item, and a bounded list of error
// records can be written to a CSV file. Everything else lives in memory only.
//
// Every operation returns a result code (0 success) and writes it to the linked error
// container; a failed one also leaves an error record while LastErrors is active.
//
// Threads: a queue belongs to one automation object and is used from that object's thread
// only; it takes no lock. It keeps no process-wide state: identifiers come from the linked
// utility component and times from the Clock layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors/result_codes.hpp"
#include "device/queue/date_time.hpp"
#include "platform/collection.hpp"
#include "platform/component.hpp"

namespace varnik::common {
class TErrContainer;
class TFDMisc;
}  // namespace varnik::common

namespace varnik::device {

class TFiscalDevice;
class TFD_Sniffer;
class TTransactionQueue;

// The state of a header or of a script item.
enum class TTQItemStatus {
  sis_UnPrepared = 0,
  sis_WaitingForExecution = 1,
  sis_Executing = 2,
  sis_Executed = 3,
  sis_ExecutedWithStatusError = 4,
  sis_ExecutedWithLogicalError = 5,
  sis_PartlyExecutedScript = 6,
  sis_MissAnswer = 7,
  sis_WrongAnswer = 8,
  sis_WrongScriptItemInput = 9,
  sis_NotExecutedScript = 10,
};

// Whether a transaction's script is meant for the script engine or goes command by command
// to the device component; only st_FiscalDevice runs.
enum class TScriptType { st_ScriptEngine = 0, st_FiscalDevice = 1 };

// The text and number that the value accessors give for a status.
std::u16string statusText(TTQItemStatus status);
std::u16string statusNumber(TTQItemStatus status);

// Status bytes of an item or record: "0" until a command ran, then eight characters "1"
// or "0" from bit 7 down to bit 0.
using TStatusTexts = std::array<std::u16string, 8>;

// ---------------------------------------------------------------------------------------

// One device command of a transaction.
class TScriptItem : public platform::CollectionItem {
 public:
  explicit TScriptItem(platform::CollectionBase* collection);

  // Copies ID and iString.
  void Assign(const TScriptItem& source);

  const std::u16string& ID() const { return id_; }
  void set_ID(std::u16string value) { id_ = std::move(value); }
  // The command number in decimal, then a comma and the command's data, which may hold
  // the special-symbol words of the utility component.
  const std::u16string& iString() const { return input_; }
  void set_iString(std::u16string value);
  const std::u16string& oString() const { return output_; }
  const std::u16string& sb(int index) const { return sb_.at(static_cast<std::size_t>(index)); }
  const TStatusTexts& sBytes() const { return sb_; }
  TDateTime cDateTime() const { return created_; }
  // The time of the last execution attempt; creation plus 60 minutes until then.
  TDateTime eDateTime() const { return executed_; }
  TTQItemStatus Status() const { return status_; }

  // Expands the input's special symbols and checks its command number.
  std::int32_t Prepare();
  // Sends the command through the device component and keeps its answer and status bytes.
  std::int32_t Execute();
  std::int32_t set_ItemStatus(TTQItemStatus value);
  std::int32_t set_eDateTime(TDateTime value);

  std::u16string DisplayName() override { return indexedName(u"ScriptItem"); }

  // The queue the item belongs to, through its script; nullptr when none.
  TTransactionQueue* queue() const;

 private:
  friend class THeadersItem;
  friend class TTransactionQueue;
  // Copies the device's status bytes (the first six, all eight with the newer format).
  void refreshStatusBytes(const TFiscalDevice& device);
  void resetStatusBytes() { sb_.fill(u"0"); }

  std::u16string id_;
  std::u16string input_;
  // Whether input_ already had its special symbols expanded, so they are expanded once.
  bool expanded_ = false;
  std::u16string output_;
  TStatusTexts sb_;
  TDateTime created_;
  TDateTime executed_;
  TTQItemStatus status_ = TTQItemStatus::sis_UnPrepared;
  // The command number and data of the last run, as its error records show them.
  std::int32_t command_ = 0;
  std::u16string data_;
};

// The script of a transaction; its owner is the queue, through which new items get their
// identifiers.
class TScriptValues : public platform::Collection<TScriptItem> {
 public:
  using Collection::Collection;
  TScriptItem& Add() { return Insert(Count()); }
  TScriptItem& Insert(int index);
};

// One transaction.
class THeadersItem : public platform::CollectionItem {
 public:
  explicit THeadersItem(platform::CollectionBase* collection);

  // Copies ID, the script's items, StopOnFirstError and ScriptType.
  void Assign(const THeadersItem& source);

  const std::u16string& ID() const { return id_; }
  void set_ID(std::u16string value) { id_ = std::move(value); }
  TDateTime cDateTime() const { return created_; }
  // Expiry time: creation plus the queue's Threshold minutes (plus 60 without a queue);
  // the time of a successful execution afterwards.
  TDateTime eDateTime() const { return executed_; }
  TTQItemStatus Status() const { return status_; }
  bool StopOnFirstError() const { return stopOnFirstError_; }
  void set_StopOnFirstError(bool value) { stopOnFirstError_ = value; }
  TScriptType ScriptType() const { return scriptType_; }
  void set_ScriptType(TScriptType value) { scriptType_ = value; }
  TScriptValues& Script() { return script_; }
  const TScriptValues& Script() const { return script_; }
  // Copies the items of `value`.
  void set_Script(const TScriptValues& value) { script_.Assign(value); }

  // Prepares the items of an unprepared or waiting transaction; items that ran already
  // (sis_Executed) are left as they are.
  std::int32_t Prepare();
  // Makes a transaction that ended in failure (states 4 to 10) ready to run again: the
  // items that failed, and those its run never reached, are prepared; the items that ran
  // keep their answers and are not sent again. -33049 for a header in any other state; a
  // header whose items cannot be prepared keeps its end state.
  std::int32_t PrepareAgain();
  // Runs the script's items in order, skipping those that ran already.
  std::int32_t Execute();
  std::int32_t set_ItemStatus(TTQItemStatus value);
  std::int32_t set_eDateTime(TDateTime value);

  std::u16string DisplayName() override { return indexedName(u"HeadersItem"); }

  TTransactionQueue* queue() const;

 private:
  // Prepare (again false) and PrepareAgain (again true).
  std::int32_t prepare(bool again);
  bool endedInFailure() const;
  std::int32_t runScript(TTransactionQueue& queue);

  std::u16string id_;
  TDateTime created_;
  TDateTime executed_;
  TTQItemStatus status_ = TTQItemStatus::sis_UnPrepared;
  bool stopOnFirstError_ = true;
  TScriptType scriptType_ = TScriptType::st_FiscalDevice;
  // Noted at each run: the device speaks the newer frame format.
  bool newerFormat_ = false;
  TScriptValues script_;
};

class TScriptHeadersList : public platform::Collection<THeadersItem> {
 public:
  using Collection::Collection;
  THeadersItem& Add() { return Insert(Count()); }
  THeadersItem& Insert(int index);
};

class TScriptHeaders {
 public:
  explicit TScriptHeaders(platform::Component* owner) : list_(owner) {}
  TScriptHeadersList& List() { return list_; }
  const TScriptHeadersList& List() const { return list_; }
  void set_List(const TScriptHeadersList& value) { list_.Assign(value); }
  int Count() const { return list_.Count(); }
  void Assign(const TScriptHeaders& source) { list_.Assign(source.list_); }

 private:
  TScriptHeadersList list_;
};

// Clean-up of old transactions; minutes, clamped to 1..600 and 1..1440.
class TAutoDelete {
 public:
  bool Active() const { return active_; }
  void set_Active(bool value) { active_ = value; }
  std::int32_t Threshold() const { return threshold_; }
  void set_Threshold(std::int32_t value);
  std::int32_t GlobalThreshold() const { return globalThreshold_; }
  void set_GlobalThreshold(std::int32_t value);
  void Assign(const TAutoDelete& source);

 private:
  bool active_ = true;
  std::int32_t threshold_ = 7;
  std::int32_t globalThreshold_ = 1440;
};

// One error record.
class TTQErrorsItem : public platform::CollectionItem {
 public:
  explicit TTQErrorsItem(platform::CollectionBase* collection);
  void Assign(const TTQErrorsItem& source);

  std::u16string ID;
  TDateTime eDateTime;
  std::u16string HeaderID;
  std::u16string ScriptID;  // empty for errors of the queue or of a whole transaction
  std::int32_t CMD = 0;     // 0 for errors that concern no command
  std::u16string Input;
  std::u16string Output;
  TStatusTexts sb;
  std::int32_t ErrorCode = common::result_codes::kGeneral;
  std::u16string ErrorMessage = u"General error / Unknown error.";
};

class TTQErrorsList : public platform::Collection<TTQErrorsItem> {
 public:
  using Collection::Collection;
  TTQErrorsItem& Add() { return Insert(Count()); }
  TTQErrorsItem& Insert(int index);
};

// The error records, at most Limit of them (clamped to 8..1000).
class TErrorsList {
 public:
  explicit TErrorsList(platform::Component* owner) : list_(owner) {}
  bool Active() const { return active_; }
  void set_Active(bool value) { active_ = value; }
  std::int32_t Limit() const { return limit_; }
  void set_Limit(std::int32_t value);
  TTQErrorsList& List() { return list_; }
  const TTQErrorsList& List() const { return list_; }
  void set_List(const TTQErrorsList& value) { list_.Assign(value); }
  int Count() const { return list_.Count(); }
  void Assign(const TErrorsList& source);

 private:
  bool active_ = true;
  std::int32_t limit_ = 200;
  TTQErrorsList list_;
};

// ---------------------------------------------------------------------------------------

class TTransactionQueue : public platform::Component {
 public:
  explicit TTransactionQueue(platform::Component* owner = nullptr);
  ~TTransactionQueue() override;

  // ---- links (cleared when the linked component goes; never freed here) ----
  TFiscalDevice* FiscalDevice() const { return device_; }
  void set_FiscalDevice(TFiscalDevice* value);
  common::TFDMisc* Misc() const { return misc_; }
  void set_Misc(common::TFDMisc* value);
  common::TErrContainer* Errors() const { return errors_; }
  void set_Errors(common::TErrContainer* value);
  // Must be assigned; the queue writes nothing to it.
  TFD_Sniffer* Sniffer() const { return sniffer_; }
  void set_Sniffer(TFD_Sniffer* value);

  // ---- owned settings (assigning copies the values) ----
  TScriptHeaders& Headers() { return headers_; }
  const TScriptHeaders& Headers() const { return headers_; }
  void set_Headers(const TScriptHeaders& value) { headers_.Assign(value); }
  TAutoDelete& AutoDelete() { return autoDelete_; }
  const TAutoDelete& AutoDelete() const { return autoDelete_; }
  void set_AutoDelete(const TAutoDelete& value) { autoDelete_.Assign(value); }
  TErrorsList& LastErrors() { return lastErrors_; }
  const TErrorsList& LastErrors() const { return lastErrors_; }
  void set_LastErrors(const TErrorsList& value) { lastErrors_.Assign(value); }
  // Stop a run of all transactions at the first failing one.
  bool StopOnError() const { return stopOnError_; }
  void set_StopOnError(bool value) { stopOnError_ = value; }

  // The transaction and script item that the last operation worked on.
  std::u16string Current_HeaderID;
  std::u16string Current_ScriptID;

  bool Init();

  // ---- operations ----
  std::int32_t add_Transaction(std::u16string& HeaderID);
  std::int32_t add_ScriptItem(const std::u16string& HeaderID, std::u16string& ScriptID);
  std::int32_t clear_Script(const std::u16string& HeaderID);
  std::int32_t delete_TransactionByHeader(const std::u16string& HeaderID);
  std::int32_t delete_TransactionByIndex(std::int32_t Index);
  std::int32_t delete_OldTransactions();
  std::int32_t execute_Transaction(const std::u16string& HeaderID);
  // OrderType 1 runs from the last header to the first, any other value from the first.
  std::int32_t execute_AllTransactions(std::int32_t OrderType);
  // The header with that identifier (exactly) and its position; nullptr and -1 when none.
  THeadersItem* find_Transaction(const std::u16string& HeaderID, std::int32_t& Index);
  std::int32_t find_TransactionIndex(const std::u16string& HeaderID);
  std::int32_t find_Error(const std::u16string& ErrorsID);
  // Identifiers joined by ",".
  std::int32_t get_Array_HeaderID(std::u16string& HeaderIDArray);
  std::int32_t get_Array_ScriptID(const std::u16string& HeaderID, std::u16string& ScriptIDArray);
  std::int32_t get_Array_LastErrors(std::u16string& ErrorsIDArray);
  // Named values (names compared after upper-casing).
  std::int32_t get_HeaderItem_Value(const std::u16string& HeaderID, const std::u16string& VariableName,
                                    std::u16string& VariableValue);
  std::int32_t get_ScriptItem_Value(const std::u16string& HeaderID, const std::u16string& ScriptItemID,
                                    const std::u16string& VariableName, std::u16string& VariableValue);
  // Only "ID" and "INPUT" can be written.
  std::int32_t set_ScriptItem_Value(const std::u16string& HeaderID, const std::u16string& ScriptItemID,
                                    const std::u16string& VariableName, const std::u16string& VariableValue);
  std::int32_t get_ErrorsItem_Value(const std::u16string& ErrorsID, const std::u16string& VariableName,
                                    std::u16string& VariableValue);
  // The newest error record of that transaction.
  std::int32_t get_ErrorsItem_ValueByHeaderID(const std::u16string& HeaderID, const std::u16string& VariableName,
                                              std::u16string& VariableValue);
  // Appends the error records to a CSV file (the column line only into a new file); the
  // records stay in the list.
  std::int32_t save_Errors_ToFile(const std::u16string& FileName);

  // ---- what the items ask of their queue ----
  // The links are there, and the device component has its own utility and error
  // components.
  bool ready() const;
  // A fresh identifier (32 upper-case hexadecimal digits); empty without a utility
  // component.
  std::u16string newIdentifier() const;

 protected:
  void notification(platform::Component* component, platform::Operation operation) override;

 private:
  friend class TScriptItem;
  friend class THeadersItem;

  // How an operation starts and ends.
  enum FrameFlags : unsigned {
    kStoreStartCode = 1,     // write -1 to the container first
    kCloseWhenNotReady = 2,  // run the closing step with -1 when the ready check fails
    kRecordOnFailure = 4,    // a failure leaves a queue error record
  };
  static constexpr unsigned kCommonFrame = kStoreStartCode | kRecordOnFailure;
  template <class Body>
  std::int32_t runOperation(unsigned flags, Body&& body);
  // runOperation with the common frame on the header (or script item) with that
  // identifier; the look-up's code when there is none.
  template <class Body>
  std::int32_t onHeader(const std::u16string& HeaderID, Body&& body);
  template <class Body>
  std::int32_t onScriptItem(const std::u16string& HeaderID, const std::u16string& ScriptItemID, Body&& body);
  void close(std::int32_t result, bool record);

  // Stores an interim code in the error container (logged only by an operation's close).
  void storeCode(std::int32_t code);
  TTQErrorsItem* newErrorRecord();
  void addQueueErrorRecord();
  void addScriptItemErrorRecord(const TScriptItem& item);

  // The header with that identifier, with Current_HeaderID set to it; the error code when
  // the list is empty or the header is missing.
  THeadersItem* header(const std::u16string& HeaderID, std::int32_t& code);
  // The script item of a found header, with Current_ScriptID set to its identifier.
  TScriptItem* scriptItem(const std::u16string& HeaderID, const std::u16string& ScriptItemID, std::int32_t& code);
  // Prepares a header still unprepared; the code unless it is then waiting to run.
  static std::int32_t prepareToRun(THeadersItem& h);

  TFiscalDevice* device_ = nullptr;
  common::TFDMisc* misc_ = nullptr;
  common::TErrContainer* errors_ = nullptr;
  TFD_Sniffer* sniffer_ = nullptr;
  TScriptHeaders headers_;
  TAutoDelete autoDelete_;
  TErrorsList lastErrors_;
  bool stopOnError_ = true;
};

}  // namespace varnik::device
