// varnik_demo: the device engine against the device simulator, in one process.
//
// Starts the simulator in the second packet format on a pseudo-terminal (opened as a COM
// port through VARNIK_COM<n>) and on a loopback TCP port, sets up a device component the
// way the server's data module does, through the KT-810 X model component, and runs a short
// receipt over each transport: status, device information, opening a receipt, a sale, a
// refused second opening (the device's own error code), closing, and a paper feed that the
// device answers with a status bit the model counts as an error. Each command is printed
// with its input, answer fields, result, code, message and status bytes.
//
// Exit status: 0 when every command ended as the device played it; 1 when the engine did
// something else; 2 when the model set-up, the simulator or a connection failed.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/models/fba_model.hpp"
#include "platform/text.hpp"
#include "simulator/simulator.hpp"

namespace {

using varnik::device::TCommunicationType;
using varnik::device::TFiscalDevice;
using varnik::device::TPacketFormat;

constexpr int kComPort = 90;  // VARNIK_COM90 names the simulator's pseudo-terminal

// The status bit the device sets when it runs out of paper (an error for the model).
constexpr int kPaperByte = 2;
constexpr int kPaperBit = 0;

// Command numbers of the simulated printer.
constexpr std::uint16_t kStatus = 0x4A;
constexpr std::uint16_t kDeviceInfo = 0x5A;
constexpr std::uint16_t kOpenReceipt = 0x30;
constexpr std::uint16_t kSale = 0x31;
constexpr std::uint16_t kCloseReceipt = 0x38;
constexpr std::uint16_t kPaperFeed = 0x2C;

// Device code: a fiscal receipt is already open.
constexpr int kReceiptIsOpen = -111047;

// A small fiscal printer: one receipt at a time, numbered from 1, with its running total.
class Printer {
 public:
  varnik::sim::Reply answer(std::uint16_t cmd, const std::string& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    using varnik::sim::type2_fields;
    const std::vector<std::string> in = split(data);
    switch (cmd) {
      case kStatus:
        return type2_fields(0);
      case kDeviceInfo:
        return type2_fields(0, {"VARNIK-SIM", "1.00", "01Jan26", "1200", "5A3C", "0000", "SIM00001", "FM000001"});
      case kOpenReceipt:
        if (open_) return type2_fields(kReceiptIsOpen);
        open_ = true;
        totalCents_ = 0;
        return type2_fields(0, {std::to_string(++receipt_), "1"});
      case kSale: {
        // Text, tax group, price, quantity.
        const long price = in.size() > 2 ? cents(in[2]) : 0;
        const long quantity = in.size() > 3 ? std::atol(in[3].c_str()) : 1;
        totalCents_ += price * quantity;
        return type2_fields(0, {std::to_string(receipt_), amount(totalCents_)});
      }
      case kCloseReceipt:
        open_ = false;
        return type2_fields(0, {std::to_string(receipt_), amount(totalCents_)});
      case kPaperFeed: {
        std::string status(8, '\x80');
        status[kPaperByte] = static_cast<char>(0x80 | (1 << kPaperBit));
        return {type2_fields(0), status};
      }
      default:
        return type2_fields(-111001);
    }
  }

  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }

 private:
  static std::vector<std::string> split(const std::string& data) {
    std::vector<std::string> out;
    std::string item;
    for (char c : data) {
      if (c == '\t') {
        out.push_back(item);
        item.clear();
      } else {
        item.push_back(c);
      }
    }
    if (!item.empty()) out.push_back(item);
    return out;
  }
  static long cents(const std::string& text) {
    const std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    frac = (frac + "00").substr(0, 2);
    return std::atol(whole.c_str()) * 100 + std::atol(frac.c_str());
  }
  static std::string amount(long cents) {
    std::string frac = std::to_string(cents % 100);
    if (frac.size() < 2) frac.insert(0, 1, '0');
    return std::to_string(cents / 100) + "." + frac;
  }

  std::mutex mutex_;
  bool open_ = false;
  int receipt_ = 0;
  long totalCents_ = 0;
};

// Wide text for the terminal, with control characters made visible.
std::string shown(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\t')
      out += "\\t";
    else if (c == u'\r')
      out += "\\r";
    else if (c == u'\n')
      out += "\\n";
    else
      out += varnik::platform::toUtf8(std::u16string(1, c));
  }
  return out;
}

struct Step {
  const char* what;
  std::uint16_t command;
  std::u16string input;
  bool result;  // what the engine must report for the device's answer
  std::int32_t code;
};

// Runs one command and prints it; false when the engine reported something else.
bool run(TFiscalDevice& dev, varnik::common::TErrContainer& errors, const Step& s) {
  std::u16string output;
  const bool result = dev.customCommand(s.command, s.input, output);
  const std::int32_t code = errors.LastErrorCode();
  std::printf("  %s: command 0x%02X, input \"%s\"\n", s.what, s.command, shown(s.input).c_str());
  std::printf("    answer fields:");
  if (dev.answerFieldsList.empty()) std::printf(" (none)");
  for (const std::u16string& f : dev.answerFieldsList) std::printf(" [%s]", shown(f).c_str());
  std::printf("\n    result %s, code %d: %s\n", result ? "true" : "false", code,
              varnik::platform::toUtf8(errors.LastErrorMessage()).c_str());
  // The component's own error text: one line per error status bit.
  std::string statusErrors;
  varnik::platform::StringList lines;
  lines.set_Text(dev.lastErrorMessage());
  for (const std::u16string& line : lines)
    if (!line.empty()) statusErrors += (statusErrors.empty() ? "" : "; ") + shown(line);
  if (!statusErrors.empty()) std::printf("    status errors: %s\n", statusErrors.c_str());
  std::printf("    status bytes:");
  for (int i = 0; i < 8; ++i) std::printf(" %02X", dev.statusByte(i));
  std::printf("\n");
  const bool asPlayed = result == s.result && code == s.code;
  if (!asPlayed)
    std::printf("    UNEXPECTED: the device's answer calls for result %s, code %d\n", s.result ? "true" : "false",
                s.code);
  return asPlayed;
}

}  // namespace

int main() {
  Printer printer;
  varnik::sim::Simulator simulator(varnik::sim::Format::Type2);
  std::string ptyPath;
  std::uint16_t tcpPort = 0;
  try {
    ptyPath = simulator.open_pty();
    tcpPort = simulator.listen_tcp();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnik_demo: cannot start the device simulator: %s\n", e.what());
    return 2;
  }
  simulator.set_handler([&](std::uint16_t cmd, const std::string& data) { return printer.answer(cmd, data); });
  ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), ptyPath.c_str(), 1);

  // The components as the data module sets them up: the device component is linked to its
  // error container and utility component, and the configured model sets it up.
  varnik::common::TFDMisc misc;
  varnik::common::TErrContainer errors;
  TFiscalDevice dev;
  dev.set_Misc(&misc);
  dev.set_errContainer(&errors);
  varnik::device::TFBA_KT810X model;
  if (!model.set_fCore(&dev)) {
    std::fprintf(stderr, "varnik_demo: the model could not set the device component up\n");
    return 2;
  }
  dev.add_DefaultDelimiters();
  const varnik::device::TProps& properties = dev.OPOS().Props();
  std::printf(
      "Model %s: packet format %d, %d status bytes, code page %u, %d commands, %d PCR records, "
      "%d UnifiedPOS properties\n\n",
      varnik::platform::toUtf8(dev.ModelName()).c_str(),
      dev.lowLevel().ProtocolType() == TPacketFormat::protocol_Type2 ? 2 : 1, dev.lowLevel().statusBytesCount(),
      static_cast<unsigned>(dev.dd().CodePage()), dev.dd().cmds().Count(), dev.dd().pcrs().Count(),
      properties.bValues().Count() + properties.iValues().Count() + properties.sValues().Count());
  dev.RS232().set_port(kComPort);
  dev.TCPIP().set_Address(u"127.0.0.1");
  dev.TCPIP().set_port(tcpPort);

  const Step steps[] = {
      {"status", kStatus, u"", true, 0},
      {"device information", kDeviceInfo, u"\t", true, 0},
      {"open receipt", kOpenReceipt, u"1\t0000\t1\t", true, 0},
      {"sale", kSale, u"Kruh\t2\t1.50\t2\t", true, 0},
      {"open receipt again", kOpenReceipt, u"1\t0000\t1\t", true, kReceiptIsOpen},
      {"close receipt", kCloseReceipt, u"", true, 0},
      {"paper feed", kPaperFeed, u"3\t", false, -23},
  };

  struct Transport {
    const char* name;
    TCommunicationType type;
    std::string where;
  };
  const Transport transports[] = {
      {"RS-232 over a pseudo-terminal", TCommunicationType::ct_RS232,
       "COM" + std::to_string(kComPort) + " = " + ptyPath},
      {"TCP/IP over loopback", TCommunicationType::ct_TCPIP, "127.0.0.1:" + std::to_string(tcpPort)},
  };

  bool allAsPlayed = true;
  for (const Transport& t : transports) {
    printer.reset();
    dev.set_CommunicationType(t.type);
    varnik::device::TConnector& connector = t.type == TCommunicationType::ct_RS232
                                                ? static_cast<varnik::device::TConnector&>(dev.RS232())
                                                : static_cast<varnik::device::TConnector&>(dev.TCPIP());
    std::printf("%s (%s)\n", t.name, t.where.c_str());
    std::int32_t opened = 0;
    try {
      opened = connector.openConnection();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "varnik_demo: %s\n", e.what());
      opened = errors.LastErrorCode();
    }
    if (opened != 0) {
      std::fprintf(stderr, "varnik_demo: cannot open the connection: code %d\n", opened);
      return 2;
    }
    for (const Step& s : steps) allAsPlayed = run(dev, errors, s) && allAsPlayed;
    try {
      connector.closeConnection();
    } catch (const std::exception&) {
    }
    std::printf("\n");
  }
  std::printf("%s\n", allAsPlayed ? "Every command ended as the device answered it."
                                  : "The engine reported something other than the device's answers.");
  return allAsPlayed ? 0 : 1;
}
