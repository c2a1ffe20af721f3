// The owner of a connector under test: a real error container and utility component that
// can be withheld, a communication type, and a device-information reading after connect
// that can be asked for and made to fail. Plus a capture of the alerts shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/connector_owner.hpp"
#include "platform/alerts.hpp"

namespace varnik::device::connector_testing {

class TestOwner : public IConnectorOwner {
 public:
  TestOwner() { errors->set_RaiseMode(false); }

  common::TErrContainer* errContainer() const override { return withErrors ? errors.get() : nullptr; }
  common::TFDMisc* Misc() const override { return withMisc ? misc.get() : nullptr; }
  TCommunicationType getCommunicationType() const override { return type; }
  bool getDeviceInfoAfterConnect() const override { return infoAfterConnect; }
  bool readDeviceInfoAfterConnect(int& code) override {
    ++infoCalls;
    code = infoOk ? 0 : -6;
    return infoOk;
  }

  std::int32_t code() const { return errors->LastErrorCode(); }

  std::unique_ptr<common::TErrContainer> errors = std::make_unique<common::TErrContainer>();
  std::unique_ptr<common::TFDMisc> misc = std::make_unique<common::TFDMisc>();
  bool withErrors = true;
  bool withMisc = true;
  TCommunicationType type = TCommunicationType::ct_RS232;
  bool infoAfterConnect = false;
  bool infoOk = true;
  int infoCalls = 0;
};

class AlertCapture {
 public:
  AlertCapture() {
    previous_ = platform::setAlertSink([this](std::u16string_view t) { texts.emplace_back(t); });
  }
  ~AlertCapture() { platform::setAlertSink(previous_); }
  AlertCapture(const AlertCapture&) = delete;
  AlertCapture& operator=(const AlertCapture&) = delete;

  std::vector<std::u16string> texts;

 private:
  platform::AlertSink previous_;
};

inline constexpr char16_t kNoContainerText[] = u"Error container component not assigned. Please assign this component!";

}  // namespace varnik::device::connector_testing
