// A script engine with its utility component and error container, recording what a run
// reports: the printed values, the alerts, the device rows and the end of the run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/script/script_engine.hpp"
#include "platform/alerts.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {

// One OnScriptRowExecute.
struct DeviceRow {
  std::int32_t row;
  std::int32_t code;
  std::u16string input;
  std::u16string output;
};

class ScriptRig {
 public:
  ScriptRig() {
    engine.set_misc(&misc);
    engine.set_eContainer(&errors);
    engine.OnPrintValue = [this](TScriptEngine*, std::int32_t, const std::u16string& text) { prints.push_back(text); };
    engine.OnScriptRowExecute = [this](TScriptEngine*, std::int32_t row, std::int32_t code, const std::u16string& in,
                                       const std::u16string& out) {
      deviceRows.push_back({row, code, in, out});
    };
    engine.OnAfterScryptExecute = [this](TScriptEngine*, bool success, std::int32_t index, const std::u16string& row) {
      ++afterEvents;
      afterSuccess = success;
      afterIndex = index;
      afterRow = row;
    };
    previousSink_ = platform::setAlertSink([this](std::u16string_view text) { alerts.emplace_back(text); });
  }
  ~ScriptRig() { platform::setAlertSink(previousSink_); }
  ScriptRig(const ScriptRig&) = delete;
  ScriptRig& operator=(const ScriptRig&) = delete;

  bool run(std::u16string_view script) {
    prints.clear();
    alerts.clear();
    deviceRows.clear();
    return engine.execute_Scrypt(script);
  }
  std::int32_t code() const { return errors.LastErrorCode(); }

  common::TErrContainer errors;
  common::TFDMisc misc;
  TScriptEngine engine;
  std::vector<std::u16string> prints;
  std::vector<std::u16string> alerts;
  std::vector<DeviceRow> deviceRows;
  int afterEvents = 0;
  bool afterSuccess = false;
  std::int32_t afterIndex = 0;
  std::u16string afterRow;

 private:
  platform::AlertSink previousSink_;
};

// Sets the engine's interrupt from a thread of its own as soon as `count` reaches `after`,
// and keeps the count it sees right after setting it: the engine may finish the row it is
// in, but runs no further one. (Read before setting, the count could fall behind by any
// number of rows while this thread waits to be scheduled again.)
class Canceller {
 public:
  Canceller(TScriptEngine& engine, const std::atomic<int>& count, int after)
      : thread_([this, &engine, &count, after] {
          while (count.load() < after) std::this_thread::yield();
          engine.set_interruptExecution(true);
          seen = count.load();
        }) {}
  ~Canceller() { join(); }
  Canceller(const Canceller&) = delete;
  Canceller& operator=(const Canceller&) = delete;
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<int> seen{-1};

 private:
  std::thread thread_;
};

}  // namespace varnik::device::testing
