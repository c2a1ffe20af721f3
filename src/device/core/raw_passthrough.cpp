// The raw pass-through operations of the device component: requests the client writes
// itself, mostly as hex pairs, sent with the raw exchange of the frame protocol; the
// answer comes back as text or as hex digits.
#include <algorithm>
#include <string>

#include "common/utility/fd_misc.hpp"
#include "common/utility/hex.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/description/pcr.hpp"

namespace varnik::device {

using namespace common::result_codes;
using common::TFDMisc;

namespace {

// The raw answers are shown in this code page.
constexpr std::uint32_t kRawAnswerCodePage = 1251;
// The first byte of a request with a length-counted text payload, and the byte after it.
constexpr std::uint8_t kPayloadRequest = 0x29;
constexpr std::uint8_t kLineEnd = 0x0A;
// The characters of the four header bytes ("29 00 00 00 ") before the payload.
constexpr std::size_t kPayloadHeaderChars = 12;
// A first byte whose answer is given as hex.
constexpr std::uint8_t kHexAnswerRequest = 0x24;

// Only the letters a to z become capitals.
std::u16string upperAsciiLetters(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

std::u16string rawAnswerText(std::string_view bytes) {
  return upperAsciiLetters(TFDMisc::convert_AnsiString_ToWideString(bytes, kRawAnswerCodePage));
}

}  // namespace

// Special symbols expanded, blanks removed, the code page applied; then pairs of hex
// characters, each one byte. An odd last character is ignored unless it is the only one.
std::string TFiscalDevice::hexRequest(std::u16string_view inputText) const {
  std::u16string text = TFDMisc::prepare_InputForSpecialSymbols(inputText);
  text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
  const std::string hex = TFDMisc::convert_WideString_ToAnsiString(text, codePage());
  std::string bytes;
  if (hex.size() == 1) {
    bytes.push_back(static_cast<char>(TFDMisc::hexToByte(hex)));
    return bytes;
  }
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(TFDMisc::hexToByte(std::string_view(hex).substr(i, 2))));
  return bytes;
}

std::string TFiscalDevice::answerBufferHex() const { return common::toHex(answerBuffer(), common::HexCase::Lower); }

bool TFiscalDevice::sendRawRequest(const std::string& request, bool readAnswer) {
  return request.empty() ? refuseRawRequest() : exchangeRaw(bytesOf(request), request.size(), readAnswer);
}

// Sends the hex request of the input and reads a raw answer; then, whatever happened, the
// answer text becomes the answer buffer in hex, or its bytes up to the first 0x00.
bool TFiscalDevice::exchangeHexRequest(std::u16string_view inputText, std::u16string& outputText, bool upToZero) {
  fLastErrorMessage.clear();
  outputText.clear();
  bool result = false;
  try {
    result = sendRawRequest(hexRequest(inputText), true);
  } catch (const std::exception& e) {
    noteException(e.what());
    result = false;
  }
  if (upToZero) {
    const std::string_view answer = answerBuffer();
    fAnsiTextOutput.assign(answer.substr(0, answer.find('\0')));
  } else {
    fAnsiTextOutput = answerBufferHex();
  }
  outputText = rawAnswerText(fAnsiTextOutput);
  return result;
}

bool TFiscalDevice::ba_Corvex3G(const std::u16string& inputText, std::u16string& outputText) {
  return runOperation([&] {
    fLastErrorMessage.clear();
    outputText.clear();
    bool result = false;
    std::string request;
    try {
      request = hexRequest(inputText);
      if (!request.empty() && static_cast<std::uint8_t>(request[0]) == kPayloadRequest) {
        // 29 00 <payload length + 1, big-endian> <payload> 0A; the payload is the input's
        // plain text after the four header bytes.
        const std::u16string payloadText =
            inputText.size() > kPayloadHeaderChars ? inputText.substr(kPayloadHeaderChars) : std::u16string();
        const std::string payload =
            TFDMisc::convert_WideString_ToAnsiString(TFDMisc::prepare_InputForSpecialSymbols(payloadText), codePage());
        const std::size_t length = payload.size() + 1;
        request.clear();
        // A payload whose length does not fit its field, or that the request buffer cannot
        // hold, is refused rather than sent with a wrong length.
        if (length <= 0xFFFF && payload.size() + 5 <= kBufferSize) {
          request.push_back(static_cast<char>(kPayloadRequest));
          request.push_back('\0');
          request.push_back(static_cast<char>(length >> 8));
          request.push_back(static_cast<char>(length & 0xFF));
          request += payload;
          request.push_back(static_cast<char>(kLineEnd));
        }
      }
      result = sendRawRequest(request, true);
    } catch (const std::exception& e) {
      noteException(e.what());  // the output is set all the same
      result = false;
    }
    if (!request.empty() && static_cast<std::uint8_t>(request[0]) == kHexAnswerRequest) {
      fAnsiTextOutput = answerBufferHex();
      outputText = rawAnswerText(fAnsiTextOutput);
    } else {
      outputText = outputWithCustomCodePage();
    }
    return result;
  });
}

bool TFiscalDevice::ba_TZ250_JPN_01(const std::u16string& inputText, std::u16string& outputText) {
  return runOperation([&] { return exchangeHexRequest(inputText, outputText, false); });
}

bool TFiscalDevice::ba_TZ250_JPN_02(const std::u16string& inputText, std::u16string& outputText) {
  return runOperation([&] { return exchangeHexRequest(inputText, outputText, true); });
}

bool TFiscalDevice::ba_TZ250_JPN_03(const std::u16string& inputText) {
  return runOperation([&] {
    fLastErrorMessage.clear();
    // The text itself, blanks included: no hex decoding.
    return sendRawRequest(
        TFDMisc::convert_WideString_ToAnsiString(TFDMisc::prepare_InputForSpecialSymbols(inputText), codePage()),
        false);
  });
}

bool TFiscalDevice::ba_TZ250_JPN_04(const std::u16string& inputText) {
  return runOperation([&] {
    fLastErrorMessage.clear();
    return sendRawRequest(hexRequest(inputText), false);
  });
}

}  // namespace varnik::device
