// The device component: links, connectors, the guard, status bits and the status check.
// The frame protocol itself is in protocol.cpp.
#include "device/core/fiscal_device.hpp"

#include <cstring>
#include <exception>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "platform/alerts.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace protocol_codes;

TFiscalDevice::TFiscalDevice(platform::Component* owner)
    : platform::Component(owner),
      fRS232(std::make_unique<TRS232Connector>(this, owner)),
      fTCPIP(std::make_unique<TTCPIPConnector>(this, owner)),
      fLowLevel(std::make_unique<TLowLevel>(this)) {}

TFiscalDevice::~TFiscalDevice() {
  // What went over the wire does not outlive the component.
  std::memset(fMessage.data(), 0, fMessage.size());
  std::memset(fAnswer.data(), 0, fAnswer.size());
  set_Misc(nullptr);
  set_errContainer(nullptr);
}

void TFiscalDevice::set_Misc(common::TFDMisc* value) { platform::setComponentLink(this, fMisc, value); }

void TFiscalDevice::set_errContainer(common::TErrContainer* value) {
  platform::setComponentLink(this, fErrContainer, value);
}

void TFiscalDevice::notification(platform::Component* component, platform::Operation operation) {
  platform::Component::notification(component, operation);
  if (operation != platform::Operation::Remove) return;
  if (component == static_cast<platform::Component*>(fMisc)) fMisc = nullptr;
  if (component == static_cast<platform::Component*>(fErrContainer)) fErrContainer = nullptr;
}

void TFiscalDevice::set_CommunicationType(TCommunicationType value) {
  fCommunicationType = value == TCommunicationType::ct_RS232 || value == TCommunicationType::ct_TCPIP
                           ? value
                           : TCommunicationType::ct_Unknown;
}

bool TFiscalDevice::guard() {
  if (fErrContainer == nullptr) {
    platform::showAlert(u"Error container component not assigned. Please assign this component!");
    return false;
  }
  if (fMisc == nullptr) {
    fErrContainer->set_LastErrorCode(kNoUtility);
    platform::showAlert(fErrContainer->LastErrorMessage());
    return false;
  }
  return true;
}

TConnector* TFiscalDevice::activeConnector() {
  switch (fCommunicationType) {
    case TCommunicationType::ct_RS232: return fRS232.get();
    case TCommunicationType::ct_TCPIP: return fTCPIP.get();
    default: return nullptr;
  }
}

TSniffer* TFiscalDevice::activeSniffer() {
  TConnector* c = activeConnector();
  return c != nullptr && c->Sniffer().Active() ? &c->Sniffer() : nullptr;
}

std::int32_t TFiscalDevice::lastCode() const { return fErrContainer->LastErrorCode(); }

void TFiscalDevice::storeCode(std::int32_t code) {
  // The text of an unchanged code is already there; skipping the look-up keeps the byte
  // reader's steps cheap.
  if (fErrContainer->LastErrorCode() != code) fErrContainer->store_LastErrorCode(code);
}

void TFiscalDevice::clearStatusBits() {
  TLowLevel& ll = *fLowLevel;
  const int n = ll.statusBytesCount();
  for (int i = 0; i < n; ++i)
    for (int bit = 0; bit < kStatusBits; ++bit)
      if (ll.get_sBytesState(i, bit)) ll.set_sBytesState(i, bit, false);
}

void TFiscalDevice::calculate_StatusBits() {
  try {
    TLowLevel& ll = *fLowLevel;
    const int n = ll.statusBytesCount();
    for (int i = 0; i < n; ++i) {
      const std::uint8_t value = fStatusBytes[std::size_t(i)];
      ll.statusBytes().Byte(i)->set_Value(value);
      for (int bit = kStatusBits - 1; bit >= 0; --bit)
        if ((value >> bit) & 1) ll.set_sBytesState(i, bit, true);
    }
  } catch (const std::exception& e) {
    if (fErrContainer != nullptr) storeCode(kNotCompleted);
    if (TConnector* c = activeConnector())
      c->Sniffer().logThis(u"TFiscalDevice.calculate_StatusBits: " + platform::fromUtf8(e.what()), true);
  }
  fireStatusChange();
}

bool TFiscalDevice::check_DeviceForStatusErrors() {
  if (!guard()) return false;
  storeCode(0);
  fErrorInStatuses = false;
  try {
    const TLowLevel& ll = *fLowLevel;
    const TErrorChecking level = ll.errorCheckType();
    const int n = ll.statusBytesCount();
    for (int i = 0; i < n; ++i) {
      for (int bit = kStatusBits - 1; bit >= 0; --bit) {
        if (!ll.get_sBytesState(i, bit) || !ll.get_sBytesCheckingFor(i, bit, level)) continue;
        if (!fErrorInStatuses) {
          storeCode(kStatusError);
          fLastErrorMessage += u"\r\n";
          fErrorInStatuses = true;
        }
        // Every error bit is named, the first one included.
        fLastErrorMessage += ll.get_sBytesDescription(i, bit);
        fLastErrorMessage += u"\r\n";
      }
    }
  } catch (const std::exception& e) {
    storeCode(kNotCompleted);
    fLastErrorMessage += u"\r\nTFiscalDevice.check_DeviceForStatusErrors: ";
    fLastErrorMessage += platform::fromUtf8(e.what());
  }
  return lastCode() != 0;
}

void TFiscalDevice::fireWait(std::uint8_t b) {
  if (OnWait && activeSniffer() != nullptr) OnWait(this, b);
}

void TFiscalDevice::fireStatusChange() {
  if (OnStatusChange && activeSniffer() != nullptr) OnStatusChange(this);
}

}  // namespace varnik::device
