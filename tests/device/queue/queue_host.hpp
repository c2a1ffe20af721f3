// A transaction queue wired as the server wires it: a device component talking to the
// device simulator over a real transport, utility and error components of its own, and a
// file sniffer. Helpers build transactions and read their named values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/device_rig.hpp"
#include "device/queue/date_time.hpp"
#include "device/queue/transaction_queue.hpp"
#include "device/sniffers/fd_sniffer.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {

inline constexpr int kQueueComPort = 61;  // VARNIK_COM61 names this file's pty

class QueueHost {
 public:
  explicit QueueHost(Transport transport = Transport::Tcp, TPacketFormat format = TPacketFormat::protocol_Type2)
      : rig(transport, format, kQueueComPort) {
    queue.set_FiscalDevice(&rig.dev());
    queue.set_Misc(&misc);
    queue.set_Errors(&errors);
    queue.set_Sniffer(&sniffer);
    EXPECT_EQ(rig.open(), 0);
  }

  // A transaction with one script item per input; its identifier.
  std::u16string transaction(const std::vector<std::u16string>& inputs, bool stopOnFirstError = true) {
    std::u16string id;
    EXPECT_EQ(queue.add_Transaction(id), 0);
    for (const std::u16string& input : inputs) {
      std::u16string item;
      EXPECT_EQ(queue.add_ScriptItem(id, item), 0);
      EXPECT_EQ(queue.set_ScriptItem_Value(id, item, u"INPUT", input), 0);
    }
    header(id).set_StopOnFirstError(stopOnFirstError);
    return id;
  }

  THeadersItem& header(const std::u16string& id) {
    std::int32_t index = -1;
    THeadersItem* h = queue.find_Transaction(id, index);
    if (h == nullptr) throw std::runtime_error("no such header");
    return *h;
  }
  TScriptItem& item(const std::u16string& id, int index) { return header(id).Script().Items(index); }

  std::u16string headerValue(const std::u16string& id, const std::u16string& name) {
    std::u16string value;
    EXPECT_EQ(queue.get_HeaderItem_Value(id, name, value), 0) << platform::toUtf8(name);
    return value;
  }
  std::u16string itemValue(const std::u16string& id, int index, const std::u16string& name) {
    std::u16string value;
    EXPECT_EQ(queue.get_ScriptItem_Value(id, item(id, index).ID(), name, value), 0) << platform::toUtf8(name);
    return value;
  }
  std::vector<std::u16string> errorIds() {
    std::u16string joined;
    queue.get_Array_LastErrors(joined);
    std::vector<std::u16string> ids;
    for (std::size_t start = 0; !joined.empty();) {
      const std::size_t comma = joined.find(u',', start);
      ids.push_back(joined.substr(start, comma - start));
      if (comma == std::u16string::npos) break;
      start = comma + 1;
    }
    return ids;
  }

  std::int32_t code() const { return errors.LastErrorCode(); }

  DeviceRig rig;
  common::TErrContainer errors;
  common::TFDMisc misc;
  TFD_Sniffer sniffer;
  TTransactionQueue queue;
};

// The local time of the clock moved by whole minutes; ticks and sleeps stay real, so the
// device's time-outs keep working.
class ShiftedClock : public platform::ClockSource {
 public:
  ShiftedClock() : real_(platform::clock()) { previous_ = platform::setClock(this); }
  ~ShiftedClock() override { platform::setClock(previous_); }
  ShiftedClock(const ShiftedClock&) = delete;
  ShiftedClock& operator=(const ShiftedClock&) = delete;

  std::uint64_t nowMs() override { return real_.nowMs(); }
  void sleepMs(std::uint32_t ms) override { real_.sleepMs(ms); }
  platform::LocalDateTime localNow() override { return kStart.plusMinutes(minutes_).local(); }

  void advance(int minutes) { minutes_ += minutes; }
  TDateTime at(int minutes) const { return kStart.plusMinutes(minutes); }

 private:
  inline static const TDateTime kStart{platform::LocalDateTime{2026, 3, 5, 10, 0, 0, 0, 4, false}};
  platform::ClockSource& real_;
  platform::ClockSource* previous_ = nullptr;
  int minutes_ = 0;
};

}  // namespace varnik::device::testing
