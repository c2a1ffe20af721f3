#include "legacy/drivers/kt630/kt630_bosna.hpp"

#include <array>
#include <exception>

#include "legacy/drivers/helpers.hpp"
#include "platform/code_page.hpp"
#include "platform/string_list.hpp"

namespace varnik::legacy {

namespace {

using kt630::Clear;
using kt630::Form;
using kt630::Method;

constexpr std::string_view kClassPrefix = "TKT630_BOSNA_01.";

// The texts of the status bits by byte and bit.
constexpr std::array<std::array<std::u16string_view, 8>, 6> kStatusTexts = {{
    {u"#Incoming data has syntax error", u"# Code of incoming command is invalid", u"The clock needs setting",
     u"Display is disconnected", u"Failure in printing mechanism", u"General error - OR of all errors marked with #",
     u"IOSA number programmed", u"Reserved"},
    {u"Sums overflow", u"# Command cannot be performed in the current fiscal mode", u"# Operational memory was cleared",
     u"RAM backup battery low", u"# RAM failure after power ON", u"Printer cover is opened",
     u"Service intervention started", u"Reserved"},
    {u"# No paper - valid for both paper rolls", u"Paper near end - both journal and receipt paper rolls",
     u"Journal paper end", u"A fiscal receipt has been opened (Both normal or exchange)", u"Journal near end",
     u"Non-fiscal receipt has been opened", u"Open voucher type is \"Reclamation\"", u"Reserved"},
    {u"SW8 state. Selects serial speed", u"SW7 state. Selects serial speed", u"SW6 state. Selects serial speed",
     u"SW5 state. Enables the \u201Ctransparent display\u201D mode",
     u"SW4 state. Enables automatically cutting of the receipt", u"SW3 state. Receipt is printed half height",
     u"Not in use", u"Reserved"},
    {u"* Error writing to fiscal memory", u"Serial number programmed", u"No fiscal memory module.",
     u"There is place for not more than 50 entries in the FM", u"* Fiscal memory is full",
     u"OR of all mistakes marked by \u2018*\u2019 from bytes 4 and 5", u"Fiscal memory read error", u"Reserved"},
    {u"* The fiscal memory is in the \u201Cread-only\u201D mode", u"The fiscal memory has been formatted",
     u"Last fiscal closure not OK", u"The printer is in the fiscal mode", u"VAT rates have been entered at least once",
     u"Fiscal memory number programmed", u"VAT registration number programmed", u"Reserved"},
}};

// One line "TKT630_BOSNA_01.<label>: <message>" in the error log (the writer never throws).
void logException(std::string_view label, std::string_view message) {
  const std::string line = std::string(kClassPrefix) + std::string(label) + ": " + std::string(message);
  writeErrorLog(unitLogFolder(), platform::CodePage::decode(line, platform::CodePage::systemAnsi()));
}

}  // namespace

TKT630_BOSNA_01::TKT630_BOSNA_01(int port, int baudrate) : TFP_BASE(port, baudrate) { INIT_SWITHCES(); }

bool TKT630_BOSNA_01::Check_Status() {
  FLastErrorMessage.clear();
  return true;
}

void TKT630_BOSNA_01::GET_STBYTE(int index) {
  TFP_BASE::GET_STBYTE(index);
  if (index < 0 || index > 5) return;
  auto& bits = ERROR_SWITCHES[static_cast<std::size_t>(index)];
  for (int bit = 0; bit <= 6; ++bit) bits[static_cast<std::size_t>(bit)].SW_VAL = (F_S(index) >> bit) & 1;
  // Byte 3 bit 6 is not in use.
  if (index == 3) bits[6].SW_VAL = false;
}

void TKT630_BOSNA_01::INIT_SWITHCES() {
  TFP_BASE::INIT_SWITHCES();
  for (std::size_t b = 0; b < kStatusTexts.size(); ++b)
    for (std::size_t i = 0; i < 8; ++i) {
      ERROR_SWITCHES[b][i].ERR_MSG = std::u16string(kStatusTexts[b][i]);
      ERROR_SWITCHES[b][i].SW_VAL = false;
    }
}

std::u16string TKT630_BOSNA_01::GET_MSG(int BYTE_INDX, int BIT_INDX) const {
  const T_SWITCH_VALUE* bit = statusSwitch(BYTE_INDX, BIT_INDX);
  return bit != nullptr ? bit->ERR_MSG : std::u16string();
}

int TKT630_BOSNA_01::runMethod(std::string_view name, const std::vector<S>& inputs, std::vector<S>& outputs) {
  const Method* m = kt630::findMethod(name);
  if (!m || inputs.size() != m->inputs || outputs.size() != m->outputs) return -1;
  std::vector<S*> out;
  for (auto& o : outputs) out.push_back(&o);
  return run(*m, inputs, out);
}

int TKT630_BOSNA_01::run(std::string_view name, std::initializer_list<S> inputs, std::initializer_list<S*> outputs) {
  // The named methods pass their own name; a row is missing only if the table lost it.
  const Method* m = kt630::findMethod(name);
  if (!m) return -1;
  return run(*m, std::vector<S>(inputs), std::vector<S*>(outputs));
}

int TKT630_BOSNA_01::run(const Method& m, std::vector<S> inputs, const std::vector<S*>& outputs) {
  int result = 0;
  try {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (m.clear == Clear::All || (m.clear == Clear::First && i == 0)) outputs[i]->clear();
      if (m.clear == Clear::Zero) *outputs[i] = "0";
    }
    std::vector<S> passedIn;
    for (const S* o : outputs) passedIn.push_back(*o);
    kt630::Checks checks(result);
    S data = m.build ? m.build(kt630::Call{m, inputs, passedIn, checks}) : S();

    if (m.codes.exchange) result = m.codes.exchange;
    S answer;
    if (!CUSTOM_CMD_1(m.command, data, answer)) {
      if (m.codes.failed) result = m.codes.failed;
      if (m.answer.alsoOnFailure && !outputs.empty()) *outputs[0] = answer;
      return result;
    }
    if (m.codes.split) result = m.codes.split;
    storeAnswer(m, answer, outputs, result);
    result = 0;
  } catch (const kt630::Refused& r) {
    return r.code;
  } catch (const std::exception& e) {
    logException(m.logLabel(), e.what());
  } catch (...) {
    logException(m.logLabel(), "unknown exception");
  }
  return result;
}

void TKT630_BOSNA_01::storeAnswer(const Method& m, const S& answer, const std::vector<S*>& outputs, int& result) {
  const auto& a = m.answer;
  const auto out = [&](std::size_t i) -> S* { return i < outputs.size() ? outputs[i] : nullptr; };
  const auto put = [&](std::size_t i, S value) {
    if (S* o = out(i)) *o = std::move(value);
  };
  switch (a.form) {
    case Form::None:
      return;
    case Form::Whole:
      put(0, answer);
      return;
    case Form::First:
      put(0, kt630::cut(answer, 1));
      return;
    case Form::Rest:
      put(0, kt630::cut(answer, 1));
      if (!(a.restUnlessF && kt630::charAt(answer, 0) == 'F')) put(1, kt630::from(answer, a.restFrom));
      return;
    case Form::Status: {
      for (int i = 0; i < 6; ++i) put(static_cast<std::size_t>(i), std::to_string(F_S(i)));
      return;
    }
    case Form::Fields:
      break;
  }
  platform::StringList pieces;
  Str2Strings(answer, pieces, ",", S(a.sep2), "");
  if (m.codes.store) result = m.codes.store;
  const auto ansi = platform::CodePage::systemAnsi();
  for (int i = 0; i < pieces.Count(); ++i) {
    if (pieces[i].empty()) continue;
    S value = platform::CodePage::encode(pieces[i], ansi);
    if (i == 0 && a.firstCharOfPiece0) value = kt630::cut(value, 1);
    put(a.firstOut + static_cast<std::size_t>(i), std::move(value));
  }
}

}  // namespace varnik::legacy
