#include "device/connectors/connector.hpp"

#include "common/errors/err_container.hpp"
#include "platform/alerts.hpp"
#include "platform/text.hpp"

namespace varnik::device {

EConnectorError::EConnectorError(std::int32_t code, std::u16string message)
    : std::runtime_error(platform::toUtf8(message)), code_(code), message_(std::move(message)) {}

TConnector::TConnector(IConnectorOwner* owner, platform::Component* snifferOwner, std::uint32_t exitByTimeValue)
    : owner_(owner), sniffer_(snifferOwner), exitByTimeValue_(exitByTimeValue) {}

std::int32_t TConnector::guard() const {
  common::TErrContainer* ec = owner_ != nullptr ? owner_->errContainer() : nullptr;
  if (ec == nullptr) {
    platform::showAlert(u"Error container component not assigned. Please assign this component!");
    return common::result_codes::kNoErrContainer;
  }
  if (owner_->Misc() == nullptr) {
    ec->set_LastErrorCode(common::result_codes::kNoMisc);
    platform::showAlert(ec->LastErrorMessage());
    return common::result_codes::kNoMisc;
  }
  return 0;
}

common::TErrContainer& TConnector::errors() const { return *owner_->errContainer(); }

void TConnector::storeCode(std::int32_t code) const { errors().store_LastErrorCode(code); }

std::int32_t TConnector::finish(std::int32_t code) const {
  common::TErrContainer& ec = errors();
  // Success after success changes nothing (the message of 0 in the container's language
  // is already there), so the byte-by-byte reader costs no catalogue look-up per byte.
  if (code == 0 && ec.LastErrorCode() == 0) return 0;
  if (quietCodes_) {
    if (ec.LastErrorCode() != code) ec.store_LastErrorCode(code);
    return code;
  }
  ec.set_LastErrorCode(code);
  if (code != 0 && ec.RaiseMode()) throw EConnectorError(code, ec.LastErrorMessage());
  return code;
}

void TConnector::logContainerMessage() {
  if (sniffer_.saveToFile_isOn()) logLine(errors().LastErrorMessage());
}

std::int32_t TConnector::failWith(std::int32_t code, std::string_view reason) {
  storeCode(code);
  if (sniffer_.saveToFile_isOn()) {
    std::u16string line = errors().LastErrorMessage();
    if (!reason.empty()) line += u" (" + platform::fromUtf8(reason) + u")";
    logLine(line);
  }
  return code;
}

void TConnector::traceBytes(TDataDirection d, const std::uint8_t* bytes, std::size_t count) {
  if (!sniffer_.Active() || (owner_ != nullptr && !owner_->tracesBytes())) return;
  for (std::size_t i = 0; i < count; ++i) sniffer_.addHexValue(d, bytes[i]);
}

}  // namespace varnik::device
