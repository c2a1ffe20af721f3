// The oldest automation class VARNIK (interface IVARNIK_BAH, events IVARNIKEvents): each
// object drives one KT630 fiscal printer through one KT630 driver that it creates when the
// client initialises it, owns, and frees when the client closes the connection, initialises
// again or lets the object go.
//
// Two generations of connection members share everything else: INIT_MY_FP (port, baud
// rate, DTR and RTS levels) then CONNECT_TO_PRINTER (which also gives the serial number),
// or initFiscalDevice (DTR and RTS low) then Connect, or both at once with
// initAndConnectToFP_2. The command members C_<command>_<variant>_<sub> are rows of one
// table (varnik_commands.hpp) around the driver's CMD_ methods. Members that report set
// the driver's last code to their result and fire ON_ERROR when it is not 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "legacy/drivers/kt630/kt630_bosna.hpp"
#include "platform/automation/object.hpp"
#include "platform/cancel_signal.hpp"

namespace varnik::legacy::automation {

inline constexpr const char* kIVARNIK_BAH_Guid = "{E6E53E82-517A-4A14-8493-AC125B6E8866}";
inline constexpr const char* kIVARNIKEvents_Guid = "{00A23599-1C50-4E76-B7D9-42434268FB87}";

struct CommandRow;

class TVARNIK : public platform::automation::AutomationObject {
 public:
  // Result of the connect members, the command members and GET_STATBIT without a driver.
  static constexpr std::int32_t kNoDriver = -200;

  // The connection point holds one sink at most.
  explicit TVARNIK(platform::automation::ObjectHost& host);
  // A driver still held goes with the object: its port is closed.
  ~TVARNIK() override;
  // The running exchange ends at once, in whatever wait it is, and later ones send nothing.
  void cancelRunning() noexcept override { fEnding.raise(); }

  static const platform::automation::Interface& dispatchTable();
  static const platform::automation::EventInterface& eventTable();
  const platform::automation::Interface& dispatchInterface() const override { return dispatchTable(); }
  const platform::automation::EventInterface* eventInterface() const override { return &eventTable(); }

  // ---- connection members
  std::int32_t INIT_MY_FP(std::int32_t TRGT_PORT, std::int32_t TRGT_BAUDRATE, bool SET_DTR_TO, bool SET_RTS_TO,
                          std::int32_t COUTRY_INDX, std::int32_t MODEL_INDX, std::int32_t FV_VERSION,
                          std::int32_t FV_BUILD, const std::u16string& TRGT_SERIAL, const std::u16string& TRGT_KEY);
  std::int32_t CONNECT_TO_PRINTER(std::u16string& PRINTER_SN);
  std::int32_t CLOSE_CONNECTION();
  std::int32_t initFiscalDevice(std::int32_t Port, std::int32_t BoudRate);
  std::int32_t Connect();
  std::int32_t initAndConnectToFP_2(std::int32_t Port, std::int32_t BoudRate);

  // ---- raw pass-throughs
  std::int32_t customCommand(std::int32_t command, std::u16string& inputText, std::u16string& outputText);
  std::int32_t customCommand2(std::int32_t command, const std::u16string& inputText);
  bool CUSTOM_CMD(std::int32_t CMD, const std::u16string& INPUT_STRING, std::u16string& OUTPUT_STRING);

  // ---- errors, status and small properties
  std::u16string LastErrorMessage();
  std::int32_t LastErrorCode();
  std::u16string getErrorMessageByCode(std::int32_t targetCode);
  template <int Index>
  std::uint8_t SB() {
    return fp().F_S(Index);
  }
  std::int32_t GET_STATBIT(std::int32_t BYTE_INDX, std::int32_t BIT_INDX, bool& CONDITION, std::u16string& MSG);
  std::int32_t codePage();
  std::int32_t repeatCount();
  void put_repeatCount(std::int32_t Value);
  bool debugMode();
  void put_debugMode(bool Value);
  std::u16string debugFolder();
  bool setDebugFolder(const std::u16string& Value);

  // ---- a command member: its row and the call's parameters (inputs, then outputs)
  void runCommand(const CommandRow& row, platform::automation::Invocation& call);

  // The driver, or nullptr before the first initialisation and after CLOSE_CONNECTION.
  TKT630_BOSNA_01* driver() { return MY_FP.get(); }

 private:
  std::int32_t initDriver(std::int32_t port, std::int32_t baudrate, bool dtr, bool rts, std::u16string_view label);
  // The connect steps; the serial number goes to `serialNumber` when one is given.
  std::int32_t connectPrinter(std::u16string* serialNumber);
  // Status (command 74) and device information (command 90) after the port opened; the
  // port is closed again when either fails.
  void readStatusAndInfo(std::u16string* serialNumber);
  // The end step of the members that report: the driver's last code := result; ON_ERROR
  // when the result is not 0.
  void endStep(std::int32_t result);
  void fireOnError();
  // With the connector in debug mode, "[<now>]: <label><message>" to its debug log.
  void logException(std::u16string_view label, std::string_view message);
  // The driver; raises "The base object was killed." without one (SB_0..SB_5 then fail
  // as calls).
  TKT630_BOSNA_01& fp();
  void setMessage(std::string_view text);
  void closeIfActive();

  std::int32_t tmp_Int = 0;
  std::u16string MY_LOG_FOLDER;
  std::string MY_INPUT;
  platform::CancelSignal fEnding;  // the driver's cancel signal; outlives the driver
  std::unique_ptr<TKT630_BOSNA_01> MY_FP;
  std::int32_t MY_PORT = 0;
  std::int32_t MY_BAUDRATE = 0;
  bool TO_SET_DTR = false;
  bool TO_SET_RTS = false;
  std::string mS0, mS1, mS2, mS3, mS4, mS5;
};

}  // namespace varnik::legacy::automation
