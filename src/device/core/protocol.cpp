// The frame protocol of the device component: building a request in place, sending it over
// the active connector, reading and checking the answer byte by byte, and the repeats.
//
// Codes: every step stores its interim code without a log write; only the operation's final
// code goes through set_LastErrorCode (finishOperation). A failed exchange never ends with
// code 0.
#include <algorithm>
#include <cstring>
#include <exception>

#include "common/errors/err_container.hpp"
#include "common/frame/frame_codec.hpp"
#include "common/utility/hex.hpp"
#include "device/core/fiscal_device.hpp"
#include "platform/clock.hpp"
#include "platform/code_page.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;

namespace {

constexpr frame::Format codecFormat(TPacketFormat f) {
  return f == TPacketFormat::protocol_Type1 ? frame::Format::Type1 : frame::Format::Type2;
}

// Every time text of an exchange reads hours, minutes, seconds and milliseconds: the
// thread's formats with that time format, passed to the conversion (the settings
// themselves are never switched, so nothing else sees the exchange's format).
platform::FormatSettings exchangeTimeFormat() {
  platform::FormatSettings fs = platform::formatSettings();
  fs.LongTimeFormat = u"hh:mm:ss:zzz";
  return fs;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Public entry points

bool TFiscalDevice::exchange_Type1(std::uint8_t command, const std::uint8_t* data, std::size_t n) {
  return runOperation([&] { return exchangeFramed(TPacketFormat::protocol_Type1, command, data, n); });
}

bool TFiscalDevice::exchange_Type2(std::uint16_t command, const std::uint8_t* data, std::size_t n) {
  return runOperation([&] { return exchangeFramed(TPacketFormat::protocol_Type2, command, data, n); });
}

bool TFiscalDevice::exchange(std::uint16_t command, std::string_view data) {
  return runOperation([&] { return exchangeCommand(command, data); });
}

bool TFiscalDevice::exchange_Raw(const std::uint8_t* bytes, std::size_t count) {
  return runOperation([&] { return exchangeRaw(bytes, count, true); });
}

bool TFiscalDevice::send_Raw(const std::uint8_t* bytes, std::size_t count) {
  return runOperation([&] { return exchangeRaw(bytes, count, false); });
}

bool TFiscalDevice::exchangeCommand(std::uint16_t command, std::string_view data) {
  if (fdd->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2)
    return exchangeFramed(TPacketFormat::protocol_Type2, command, bytesOf(data), data.size());
  if (command > 0xFF) {
    // A Type1 frame carries a one-byte command; a wider one is refused, not cut.
    storeCode(kInvalidParameter);
    return false;
  }
  return exchangeFramed(TPacketFormat::protocol_Type1, command, bytesOf(data), data.size());
}

// ---------------------------------------------------------------------------------------
// Exchanges

void TFiscalDevice::beginExchange() {
  storeCode(kGeneral);
  fSniffer = activeSniffer();
  if (fSniffer != nullptr) {
    fSniffer->setColorsFromMyColors();
    fSniffer->snifferUIDRec.Value += 1;
  }
  if (TConnector* c = activeConnector()) {
    c->Sniffer().clearDirection(TDataDirection::toDevice);
    c->Sniffer().clearDirection(TDataDirection::fromDevice);
  }
  // Texts that nobody would read are not built.
  fTrafficQuiet = fSniffer != nullptr && TrafficWanted && !fSniffer->saveToFile_isOn() && !TrafficWanted();
  if (fTrafficQuiet) fSniffer = nullptr;
  fAnsiTextInput.clear();
  fAnsiTextOutput.clear();
  fLastErrorMessage.clear();
}

bool TFiscalDevice::endExchange(bool success) {
  // Whatever step the end of the owner cut short, the exchange ends with its code.
  if (!success && ending()) storeCode(kInterrupted);
  if (!success && lastCode() == 0) storeCode(kGeneral);
  fSniffer = nullptr;
  fTrafficQuiet = false;
  return success;
}

bool TFiscalDevice::exchangeFramed(TPacketFormat format, std::uint16_t command, const std::uint8_t* data,
                                   std::size_t n) {
  beginExchange();
  const bool type1 = format == TPacketFormat::protocol_Type1;
  const bool built =
      type1 ? buildRequest_Type1(static_cast<std::uint8_t>(command), data, n) : buildRequest_Type2(command, data, n);
  bool success = false;
  for (std::int32_t attempt = 1; built && !success && !ending() && attempt <= fRepeatCount; ++attempt) {
    fLastErrorMessage.clear();  // the text that goes with the attempt's code
    if (!ensureConnection()) continue;
    clearStatusBits();
    if (fSniffer != nullptr) fSniffer->setColorsFromMyColors();
    if (!sendRequest(attempt, command)) continue;

    beginAnswer(attempt, command);
    const bool accepted = type1 ? readAnswer_Type1(static_cast<std::uint8_t>(command)) : readAnswer_Type2(command);
    endAnswer(accepted);
    if (accepted) {
      calculate_StatusBits();
      // A status error in the answer of the status command does not fail it.
      if (lastCode() == 0 && (command == kStatusCommand || !check_DeviceForStatusErrors())) {
        if (fSniffer != nullptr) fSniffer->setColorsFromMyColors();
        storeCode(0);
        fireCommunication(OnReceiveAnswer, true, TDataDirection::fromDevice);
        success = true;
        continue;
      }
    } else if (!type1) {
      // Type2 shows the (cleared) status bytes of a refused answer as well.
      calculate_StatusBits();
    }
    if (fSniffer != nullptr) fSniffer->markError();
    fireCommunication(OnReceiveAnswer, false, TDataDirection::fromDevice);
  }
  closeAfterCommand();
  return endExchange(success);
}

bool TFiscalDevice::exchangeRaw(const std::uint8_t* bytes, std::size_t count, bool readAnswer) {
  if (bytes == nullptr || count == 0 || count > kBufferSize) return refuseRawRequest();
  beginExchange();
  bool success = false;
  clearRequest();
  if (fSniffer != nullptr) fSniffer->byteCursor = TSnifferByteCursor::sbcData;
  for (std::size_t i = 0; i < count; ++i) {
    putByte(bytes[i]);
    if (fSniffer != nullptr) fAnsiTextInput.push_back(static_cast<char>(bytes[i]));
  }
  const std::uint16_t command = bytes[0];  // for the sniffer and the events
  if (!ending() && ensureConnection() && sendRequest(1, command)) {
    bool received = true;
    if (readAnswer) {
      beginAnswer(1, command);
      received = readAnswer_Raw();
      endAnswer(received);
    }
    if (received) {
      if (fSniffer != nullptr) fSniffer->setColorsFromMyColors();
      storeCode(0);
      success = true;
    }
    fireCommunication(OnReceiveAnswer, received, TDataDirection::fromDevice);
  }
  // After a send without an answer the bytes may still be on their way to the device: a
  // purge now would discard them (the output queue of a serial line or pseudo-terminal).
  closeAfterCommand(readAnswer);
  return endExchange(success);
}

bool TFiscalDevice::refuseRawRequest() {
  // Nothing is sent, so no answer of an earlier call may pass for this call's answer.
  clearAnswer();
  fAnsiTextInput.clear();
  storeCode(kInvalidParameter);
  return false;
}

// ---------------------------------------------------------------------------------------
// Building

void TFiscalDevice::clearRequest() {
  // Everything from fMessage_Position on is still 0, so clearing the used part clears all.
  std::memset(fMessage.data(), 0, fMessage_Position);
  fMessage_Position = 0;
  if (fSniffer != nullptr) {
    fSniffer->hexPacket.header.toDeviceValue.clear();
    fSniffer->hexPacket.data.toDeviceValue.clear();
    fSniffer->hexPacket.footer.toDeviceValue.clear();
  }
}

void TFiscalDevice::putByte(std::uint8_t b) {
  fMessage[fMessage_Position++] = b;
  if (fSniffer != nullptr) fSniffer->addPacketByte(TDataDirection::toDevice, b);
}

bool TFiscalDevice::buildRequest(TPacketFormat format, std::uint16_t command, const std::uint8_t* data, std::size_t n) {
  const frame::Format f = codecFormat(format);
  if (n > 0 && data == nullptr) {
    storeCode(kInvalidParameter);
    return false;
  }
  clearRequest();
  // The counter moves only when the frame is built.
  std::uint8_t counter = fSeqNumber;
  const std::uint8_t seq = frame::takeSeq(f, counter);
  const frame::Built built = frame::buildRequest(f, seq, command, {data, n}, fMessage);
  if (!built.ok()) {
    storeCode(kInvalidParameter);  // LEN could not hold it
    return false;
  }
  fSeqNumber = counter;
  fMessage_Position = static_cast<std::uint32_t>(built.size);
  if (fSniffer != nullptr) {
    // The sniffer takes the frame's bytes part by part.
    const std::size_t header = frame::requestHeaderSize(f);
    const auto feed = [&](TSnifferByteCursor cursor, std::size_t from, std::size_t to) {
      fSniffer->byteCursor = cursor;
      for (std::size_t i = from; i < to; ++i) fSniffer->addPacketByte(TDataDirection::toDevice, fMessage[i]);
    };
    feed(TSnifferByteCursor::sbcHeader, 0, header);
    feed(TSnifferByteCursor::sbcData, header, header + n);
    fAnsiTextInput.append(reinterpret_cast<const char*>(data), n);
    feed(TSnifferByteCursor::sbcFooter, header + n, built.size);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// One attempt

bool TFiscalDevice::ensureConnection() {
  TConnector* c = activeConnector();
  if (c == nullptr) return false;
  try {
    if (!c->Active()) {
      if (fOCOEC_Mode) {
        const std::int32_t r = c->openConnection();
        if (r != 0 && lastCode() == 0) storeCode(r);
      } else {
        storeCode(kNotOpen);
      }
      if (lastCode() != 0) return false;
    }
    const std::int32_t r = c->clearIOBuffers();
    if (r != 0) {
      if (lastCode() == 0) storeCode(r);
      return false;
    }
    return true;
  } catch (const EConnectorError&) {
    return false;  // the connector has stored its code
  } catch (const std::exception&) {
    storeCode(kGeneral);
    return false;
  }
}

bool TFiscalDevice::sendRequest(std::int32_t attempt, std::uint16_t command) {
  TConnector* c = activeConnector();
  if (c == nullptr) {
    storeCode(kNoConnector);
    return false;
  }
  if (fSniffer != nullptr) {
    TSnifferValues& v = fSniffer->values;
    v.cRepeatIndex.toDeviceValue = platform::intToStr(attempt);
    v.cCommand.toDeviceValue = platform::intToStr(command);
    // The attempt's one time text: its answer and the answer's event carry it as well.
    v.cDateTime.toDeviceValue = timeText();
    v.cText.toDeviceValue = platform::CodePage::decode(fAnsiTextInput, codePage());
    // The connector adds every byte it writes; each attempt's row shows its own frame.
    v.cHEX.toDeviceValue.clear();
  }
  bool sent = false;
  try {
    const std::uint32_t written = c->writeBuffer(fMessage.data(), fMessage_Position);
    sent = written == fMessage_Position;
    if (sent)
      storeCode(0);
    else if (lastCode() == 0)
      storeCode(kIoFailed);
  } catch (const EConnectorError&) {
    sent = false;  // the connector has stored its code
  } catch (const std::exception&) {
    storeCode(kGeneral);
  }
  if (fSniffer != nullptr) {
    // Logged after the write, when the connector has put the frame's bytes into the row.
    logDirection(*fSniffer, TDataDirection::toDevice);
    markOutcome(sent);
  }
  fireCommunication(OnSendCommand, sent, TDataDirection::toDevice);
  return sent;
}

void TFiscalDevice::beginAnswer(std::int32_t attempt, std::uint16_t command) {
  if (TConnector* c = activeConnector()) c->Sniffer().clearDirection(TDataDirection::fromDevice);
  fAnsiTextOutput.clear();
  if (fSniffer != nullptr) {
    TSnifferValues& v = fSniffer->values;
    v.cRepeatIndex.fromDeviceValue = platform::intToStr(attempt);
    v.cCommand.fromDeviceValue = platform::intToStr(command);
    v.cDateTime.fromDeviceValue = v.cDateTime.toDeviceValue;
  }
}

void TFiscalDevice::endAnswer(bool accepted) {
  if (fSniffer == nullptr) return;
  markOutcome(accepted);
  fSniffer->values.cText.fromDeviceValue = platform::CodePage::decode(fAnsiTextOutput, codePage());
  logDirection(*fSniffer, TDataDirection::fromDevice);
}

void TFiscalDevice::closeAfterCommand(bool clearBuffers) {
  // A connection that stays open is left as it is: the next exchange clears the buffers
  // before it sends, so clearing them here as well would only cost system calls. The
  // codes come out as with a clearing that succeeds.
  if (!fOCOEC_Mode) return;
  const std::int32_t noted = lastCode();
  TConnector* c = activeConnector();
  try {
    bool completed = true;
    if (c != nullptr && c->Active()) {
      completed = !clearBuffers || c->clearIOBuffers() == 0;
      if (completed) storeCode(c->closeConnection());
    } else {
      storeCode(0);
    }
    // The exchange's own error survives the closing.
    if (noted != 0 && completed) storeCode(noted);
  } catch (const EConnectorError&) {
    // the connector has stored its code
  } catch (const std::exception&) {
    storeCode(kGeneral);
  }
}

// ---------------------------------------------------------------------------------------
// Reading

bool TFiscalDevice::fail(std::int32_t code) {
  storeCode(code);
  return false;
}

void TFiscalDevice::clearAnswer() {
  // Everything from fAnswer_Position on is still 0, so clearing the used part clears all.
  std::memset(fAnswer.data(), 0, fAnswer_Position);
  fAnswer_Position = 0;
  fStatusBytes.fill(0);
  for (int i = 0; i < kStatusBytesMax; ++i) fdd->LowLevel().statusBytes().Byte(i)->set_Value(0);
  if (fSniffer != nullptr) {
    fSniffer->hexPacket.header.fromDevceValue.clear();
    fSniffer->hexPacket.data.fromDevceValue.clear();
    fSniffer->hexPacket.footer.fromDevceValue.clear();
  }
  fCalculated_BCC = 0;
  storeCode(0);
  fAnsiTextOutput.clear();
}

bool TFiscalDevice::readDeviceByte(std::uint8_t& b, bool mayBeWaiting) {
  fHardExitByTime = false;
  TConnector* c = activeConnector();
  if (c == nullptr) {
    storeCode(kNoConnector);
    return false;
  }
  const bool byTime = c->exitByTime();
  const std::uint64_t limit = c->exitByTimeValue();
  // A byte that has already arrived needs no clock; the silence is measured from the first
  // moment nothing is waiting.
  bool timed = byTime && !(mayBeWaiting && byteWaiting());
  std::uint64_t start = timed ? platform::tickCount() : 0;
  std::uint64_t callStart = start;
  for (;;) {
    // The connector waits in poll up to its own read time-out.
    std::uint32_t count = 0;
    bool got = false;
    try {
      got = c->readByte(b, count);
    } catch (const std::exception&) {
      got = false;  // a connector that raises on a read time-out: no byte
    }
    if (got && count > 0) {
      if (fSniffer != nullptr &&
          (fSniffer->byteCursor != TSnifferByteCursor::sbcHeader || (b != frame::kSyn && b != frame::kNak)))
        fSniffer->addPacketByte(TDataDirection::fromDevice, b);
      return true;
    }
    b = 0;
    // The owner is ending: the read was cut short and no other follows.
    if (ending()) return fail(kInterrupted);
    if (byTime && !timed) {
      // Said to be waiting, yet none came: count from here.
      timed = true;
      start = callStart = platform::tickCount();
      continue;
    }
    // Without exit-by-time each empty read counts as a time-out: the wait stays bounded.
    if (!byTime) {
      fHardExitByTime = true;
      return false;
    }
    const std::uint64_t now = platform::tickCount();
    if (now - start >= limit) {
      fHardExitByTime = true;
      return false;
    }
    bool open = false;
    try {
      open = c->Active();
    } catch (const std::exception&) {
    }
    if (!open) return fail(kNotOpen);  // the peer went away: nothing more will come
    // A connector that returned at once (one set up not to wait) is asked again only
    // after a short sleep, never in a busy loop.
    if (now - callStart < 2)
      platform::sleepFor(static_cast<std::uint32_t>(std::min<std::uint64_t>(limit - (now - start), 5)));
    callStart = platform::tickCount();
  }
}

bool TFiscalDevice::byteWaiting() {
  // Asked without a system call while bytes are buffered; otherwise a look without waiting.
  switch (fCommunicationType) {
    case TCommunicationType::ct_RS232:
      return fRS232->serialPort().buffered() > 0;
    case TCommunicationType::ct_TCPIP:
      return fTCPIP->client().buffered() > 0;
    default:
      return false;
  }
}

void TFiscalDevice::handleTimeOut() {
  if (!fHardExitByTime) return;
  if (TConnector* c = activeConnector()) {
    try {
      c->clearIOBuffers();
    } catch (const std::exception&) {
    }
  }
  storeCode(kTimeOut);
}

bool TFiscalDevice::waitForPreamble() {
  fHardExitByTime = false;
  std::uint16_t foreign = 0;
  // Right after the send nothing has arrived yet; asking would cost a system call.
  bool first = true;
  for (;;) {
    std::uint8_t b = 0;
    const bool got = readDeviceByte(b, !first);
    first = false;
    if (!got) {
      handleTimeOut();
      return false;
    }
    if (b == frame::kPreamble) return true;
    if (b == frame::kSyn) {
      fireWait(b);  // the device asks for patience; not a foreign byte
      continue;
    }
    if (b == frame::kNak) {
      fireWait(b);
      return fail(kNotByProtocol);
    }
    if (++foreign >= kMaxForeignBytes) return fail(kMissingPreamble);
  }
}

bool TFiscalDevice::readAnswer_Type1(std::uint8_t command) {
  return readAnswerBody(TPacketFormat::protocol_Type1, command);
}

bool TFiscalDevice::readAnswer_Type2(std::uint16_t command) {
  return readAnswerBody(TPacketFormat::protocol_Type2, command);
}

namespace {

// The code a spoiled field of an answer leaves.
std::int32_t fieldCode(frame::FrameError e) {
  switch (e) {
    case frame::FrameError::Seq:
      return kBadSeq;
    case frame::FrameError::Separator:
      return kBadSeparator;
    case frame::FrameError::Postamble:
      return kBadPostamble;
    case frame::FrameError::Checksum:
      return kBadChecksum;
    case frame::FrameError::Terminator:
      return kBadTerminator;
    default:
      return kNotByProtocol;
  }
}

TSnifferByteCursor cursorOf(frame::Field f) {
  switch (f) {
    case frame::Field::Length:
    case frame::Field::Seq:
    case frame::Field::Command:
      return TSnifferByteCursor::sbcHeader;
    case frame::Field::Data:
      return TSnifferByteCursor::sbcData;
    default:
      return TSnifferByteCursor::sbcFooter;
  }
}

}  // namespace

bool TFiscalDevice::readAnswerBody(TPacketFormat format, std::uint16_t command) {
  const frame::Format f = codecFormat(format);
  clearAnswer();
  try {
    if (fSniffer != nullptr) fSniffer->byteCursor = TSnifferByteCursor::sbcHeader;
    if (!waitForPreamble()) return false;

    // The answer carries the SEQ of its own request.
    frame::AnswerScanner scan(f, fMessage[1 + frame::wordFieldWidth(f)], command);
    while (!scan.done()) {
      const frame::Field field = scan.field();
      if (fSniffer != nullptr) fSniffer->byteCursor = cursorOf(field);
      if (field == frame::Field::Data) {
        // The data field in one loop: the long answers spend their time here.
        const std::uint32_t start = fAnswer_Position;
        const std::size_t n = scan.dataLength();
        for (std::size_t i = 0; i < n; ++i) {
          std::uint8_t b = 0;
          if (!readDeviceByte(b)) {
            handleTimeOut();
            return false;
          }
          fAnswer[fAnswer_Position++] = b;
        }
        scan.putData({fAnswer.data() + start, n});
        continue;
      }
      std::uint8_t b = 0;
      if (!readDeviceByte(b)) {
        handleTimeOut();
        return false;
      }
      if (field == frame::Field::Status) fStatusBytes[scan.index()] = b;
      if (const frame::FrameError e = scan.put(b); e != frame::FrameError::None) return fail(fieldCode(e));
      if (field == frame::Field::Length) {
        fByte_LEN = static_cast<std::uint8_t>(scan.dataLength());
        fWord_LEN = static_cast<std::uint16_t>(scan.dataLength());
      }
    }
    fCalculated_BCC = scan.sum();
    if (fAnswer_Position != 0) fAnsiTextOutput.assign(reinterpret_cast<const char*>(fAnswer.data()), fAnswer_Position);
    return true;
  } catch (const std::exception& e) {
    fLastErrorMessage += u"\r\n";
    fLastErrorMessage += platform::fromUtf8(e.what());
    return fail(kGeneral);
  }
}

bool TFiscalDevice::readAnswer_Raw() {
  clearAnswer();
  try {
    if (fSniffer != nullptr) fSniffer->byteCursor = TSnifferByteCursor::sbcData;
    fHardExitByTime = false;
    std::uint32_t payload = 0;  // bytes 2 and 3, big-endian
    bool complete = false;
    for (;;) {
      if (fAnswer_Position >= kBufferSize) break;  // bounded by the buffer
      std::uint8_t b = 0;
      if (!readDeviceByte(b)) {
        handleTimeOut();
        break;
      }
      const std::uint32_t index = fAnswer_Position;
      fAnswer[fAnswer_Position++] = b;
      if (fAnswer_Position == 4) {
        payload = std::uint32_t(fAnswer[2]) * 256 + fAnswer[3];
        if (payload == 0) {
          complete = true;
          break;
        }
      } else if (index >= 4 && b == 0 && index >= payload + 4) {
        complete = true;  // the first 0x00 after the payload ends the answer
        break;
      }
    }
    // An answer without a closing 0x00 ends with the silence after it.
    if (fAnswer_Position >= 4 && fAnswer_Position >= payload + 4) complete = true;

    if (fAnswer_Position >= 3) {
      fAnsiTextOutput.clear();
      common::appendHex(fAnsiTextOutput, fAnswer.data(), 4, common::HexCase::Lower);
      if (fAnswer_Position > 4)
        fAnsiTextOutput.append(reinterpret_cast<const char*>(fAnswer.data()) + 4, fAnswer_Position - 4);
    }
    if (complete) return true;
    // Nothing, or less than the header announced, came before the silence; or more than
    // the buffer holds.
    if (fAnswer_Position >= kBufferSize) return fail(kNotByProtocol);
    if (lastCode() == 0) storeCode(kTimeOut);
    return false;
  } catch (const std::exception& e) {
    fLastErrorMessage += u"\r\n";
    fLastErrorMessage += platform::fromUtf8(e.what());
    return fail(kGeneral);
  }
}

// ---------------------------------------------------------------------------------------
// Sniffer and events

std::u16string TFiscalDevice::timeText() const {
  return platform::dateTimeToStr(platform::localNow(), exchangeTimeFormat());
}

void TFiscalDevice::markOutcome(bool success) {
  if (fSniffer == nullptr) return;
  if (success)
    fSniffer->setColorsFromMyColors();
  else
    fSniffer->markError();
}

void TFiscalDevice::logDirection(TSniffer& s, TDataDirection d) {
  s.calculate_Headers(d);
  if (!s.calc_FullRows()) return;
  s.calculate_FullRows(d);
  if (!s.saveToFile_isOn()) return;
  const platform::FormatSettings format = exchangeTimeFormat();
  const bool toDevice = d == TDataDirection::toDevice;
  s.logThis(toDevice ? s.full.text_ToDeviceRow : s.full.text_FromDeviceRow, true, format);
  s.logThis(toDevice ? s.full.hex_ToDeviceRow : s.full.hex_FromDeviceRow, true, format);
}

void TFiscalDevice::fireCommunication(const TCommunicationEvent& event, bool success, TDataDirection d) {
  if (!event || fSniffer == nullptr) return;
  TSniffer& s = *fSniffer;
  const TSnifferValues& v = s.values;
  callHandler([&] {
    event(this, success, s.snifferUIDRec.Value, v.cRepeatIndex.value(d), s.hexPacket.header.value(d),
          s.hexPacket.data.value(d), s.hexPacket.footer.value(d), v.cText.value(d), v.cDateTime.value(d),
          v.cCommand.value(d));
  });
}

}  // namespace varnik::device
