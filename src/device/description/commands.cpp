#include "device/description/commands.hpp"

#include <optional>

#include "common/errors/err_container.hpp"
#include "common/errors/result_codes.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/description/command_host.hpp"
#include "device/description/value_text.hpp"
#include "platform/component.hpp"
#include "platform/string_list.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

using common::TFDMisc;
using Opt = TCheckParamOption;
using Type = TParameterType;

using namespace common::result_codes;

bool isRealType(Type t) {
  return t == Type::ptRealForCurrency || t == Type::ptRealForQuantity || t == Type::ptRealForExchange;
}

// A real number with exactly `decimals` decimals.
std::optional<double> realWithDecimals(std::u16string_view value, int decimals) {
  if (!hasExactDecimals(value, decimals)) return std::nullopt;
  return parseReal(value);
}

bool inEnumeration(const TParamAttribute& p, std::u16string_view value) {
  const TEnumeratedValues& list = p.EnumeratedValues();
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Items(i).Value() == value) return true;
  }
  return false;
}

// Decimals a real type carries in the limit checks of the input and in every output check.
int limitDecimals(Type t) {
  switch (t) {
    case Type::ptRealForCurrency:
      return 2;
    case Type::ptRealForQuantity:
      return 3;
    default:
      return 4;
  }
}

// 0 when the value lies within the limit of the given side, else `code`; a limit that does
// not parse fails with the same code.
std::int32_t realLimit(double value, std::u16string_view limit, bool upper, std::int32_t code) {
  std::optional<double> l = parseReal(limit);
  if (!l) return code;
  return (upper ? value <= *l : value >= *l) ? 0 : code;
}

std::int32_t integerLimit(std::int64_t value, std::u16string_view limit, bool upper, std::int32_t code) {
  std::optional<std::int64_t> l = parseInt64(limit);
  if (!l) return code;
  return (upper ? value <= *l : value >= *l) ? 0 : code;
}

// The input checks of one parameter: 0 when it passes, else the code of the first failure.
std::int32_t inputCode(const TIOItem& item) {
  const TParamAttribute& p = item.Properties();
  const TCheckOptions options = p.CheckOptions();
  const std::u16string& value = item.Value();
  const Type type = p.ValueType();
  const bool amountType = type == Type::ptRealForCurrency || type == Type::ptRealForExchange;

  if (options.contains(Opt::Presence) && value.empty()) return kInputMissing;
  if (value.empty()) return 0;

  if (options.contains(Opt::ParamType)) {
    switch (type) {
      case Type::ptInteger:
        if (!parseInt32(value)) return kInputNotInteger;
        break;
      case Type::ptString:
        break;
      case Type::ptRealForCurrency:
        if (!realWithDecimals(value, 2)) return kBadReal;
        break;
      case Type::ptRealForQuantity:
        if (!parseReal(value)) return kBadReal;
        break;
      case Type::ptRealForExchange:
        if (!realWithDecimals(value, 4)) return kBadReal;
        break;
    }
  }
  if (options.contains(Opt::UpperLimit)) {
    if (type == Type::ptString) return kGeneral;
    if (type == Type::ptInteger) {
      std::optional<std::int64_t> v = parseInt64(value);
      if (!v) return kInputNotInteger;
      if (std::int32_t c = integerLimit(*v, p.UpperLimitValue(), true, kAboveIntegerLimit)) return c;
    } else {
      std::optional<double> v = realWithDecimals(value, limitDecimals(type));
      if (!v) return kBadReal;
      const std::int32_t code = amountType ? kAboveAmountLimit : kAboveQuantityLimit;
      if (std::int32_t c = realLimit(*v, p.UpperLimitValue(), true, code)) return c;
    }
  }
  if (options.contains(Opt::LowLimit)) {
    if (type == Type::ptString) return kGeneral;
    if (type == Type::ptInteger) {
      std::optional<std::int32_t> v = parseInt32(value);
      if (!v) return kInputNotInteger;
      if (std::int32_t c = integerLimit(*v, p.LowLimitValue(), false, kBelowIntegerLimit)) return c;
    } else {
      std::optional<double> v = realWithDecimals(value, limitDecimals(type));
      if (!v) return kBadReal;
      const std::int32_t code = amountType ? kBelowAmountLimit : kBelowQuantityLimit;
      if (std::int32_t c = realLimit(*v, p.LowLimitValue(), false, code)) return c;
    }
  }
  if (type == Type::ptString) {
    if (options.contains(Opt::MaxLength) && value.size() > p.MaxLengthValue()) return kTooLong;
    if (options.contains(Opt::MinLength) && value.size() < p.MinLengthValue()) return kTooShort;
  }
  if (options.contains(Opt::EnumeratedList) && !inEnumeration(p, value)) return kNotInList;
  return 0;
}

// The output checks of one parameter. An empty value without Presence goes on to the type
// checks, unlike on the input side.
std::int32_t outputCode(const TIOItem& item) {
  const TParamAttribute& p = item.Properties();
  const TCheckOptions options = p.CheckOptions();
  const std::u16string& value = item.Value();
  const Type type = p.ValueType();

  if (options.contains(Opt::Presence) && value.empty()) return kOutputMissing;
  if (!options.contains(Opt::ParamType)) return 0;

  switch (type) {
    case Type::ptInteger: {
      std::optional<std::int32_t> v = parseInt32(value);
      if (!v) return kInputNotInteger;
      if (options.contains(Opt::UpperLimit)) {
        if (std::int32_t c = integerLimit(*v, p.UpperLimitValue(), true, kAboveIntegerLimit)) return c;
      }
      if (options.contains(Opt::LowLimit)) {
        if (std::int32_t c = integerLimit(*v, p.LowLimitValue(), false, kBelowIntegerLimit)) return c;
      }
      break;
    }
    case Type::ptString:
      if (options.contains(Opt::MaxLength) && value.size() > p.MaxLengthValue()) return kTooLong;
      if (options.contains(Opt::MinLength) && value.size() < p.MinLengthValue()) return kTooShort;
      break;
    case Type::ptRealForCurrency:
    case Type::ptRealForQuantity:
    case Type::ptRealForExchange: {
      std::optional<double> v = realWithDecimals(value, limitDecimals(type));
      if (!v) return kBadReal;
      const bool currency = type == Type::ptRealForCurrency;
      if (options.contains(Opt::UpperLimit)) {
        const std::int32_t code = currency ? kAboveAmountLimit : kAboveQuantityLimit;
        if (std::int32_t c = realLimit(*v, p.UpperLimitValue(), true, code)) return c;
      }
      if (options.contains(Opt::LowLimit)) {
        const std::int32_t code = currency ? kBelowAmountLimit : kBelowQuantityLimit;
        if (std::int32_t c = realLimit(*v, p.LowLimitValue(), false, code)) return c;
      }
      break;
    }
  }
  if (options.contains(Opt::EnumeratedList) && !inEnumeration(p, value)) return kNotInList;
  return 0;
}

// Runs the checks of every parameter in order; the first failure ends them with its code.
// The interim code -1 is stored without a log entry, the final code is set.
template <class CodeOf>
bool runChecks(common::TErrContainer& errors, const TIOParameters& params, CodeOf codeOf) {
  errors.store_LastErrorCode(kGeneral);
  try {
    for (int i = 0; i < params.Count(); ++i) {
      if (std::int32_t code = codeOf(params.Items(i))) {
        errors.set_LastErrorCode(code);
        return false;
      }
    }
    errors.set_LastErrorCode(0);
    return true;
  } catch (...) {
    errors.set_LastErrorCode(kGeneral);
    return false;
  }
}

std::u16string numbersName(std::int32_t value, std::uint16_t variant, std::uint16_t version) {
  return u"command" + platform::intToStr(value) + u"Variant" + platform::intToStr(variant) + u"Version" +
         platform::intToStr(version);
}

// The splits of an answer by its outputs' delimiters, one per delimiter kind. Output i of
// `outputs` takes its value from `rest`, the answer's text that the outputs before it left.

// A character delimiter after the value ends it. One before the value opens it, and the
// next output's delimiter ends it; the last output takes the rest.
void takeByCharacter(TIOParameters& outputs, int i, std::u16string& rest) {
  TIOItem& item = outputs.Items(i);
  const TDelimiterAttribute& d = item.Delimiter();
  const std::u16string& own = d.Value();
  if (d.RelativePosition() != TDelimiterPositionStyle::BeforeParameter) {
    item.set_Value(TFDMisc::get_Value_Before(rest, own, true));
  } else if (i != outputs.Count() - 1) {
    const std::u16string& next = outputs.Items(i + 1).Delimiter().Value();
    std::u16string value = TFDMisc::get_Value_BetweenDelimiters(rest, true, true, own, next);
    // Without a next delimiter to end it the value is the whole rest, which the look-up
    // leaves in place; it is taken out here so that the outputs after this one do not get
    // the same text again.
    if (next.empty() || rest.find(next) == std::u16string::npos) rest.clear();
    item.set_Value(std::move(value));
  } else {
    // The last value is the rest without its own leading delimiter.
    if (!own.empty() && rest.starts_with(own)) rest.erase(0, own.size());
    item.set_Value(std::move(rest));
    rest.clear();
  }
}

// A text delimiter of Length characters. False when the split ends here: a delimiter
// before the value that is not found leaves nothing for the outputs after this one.
bool takeBySomeText(TIOItem& item, std::u16string& rest) {
  const TDelimiterAttribute& d = item.Delimiter();
  const std::u16string& own = d.Value();
  const bool before = d.RelativePosition() == TDelimiterPositionStyle::BeforeParameter;
  const long long p = posText(own, rest);
  if (p == 0) {
    // No delimiter left: this value takes the rest, and nothing remains for the values
    // after it.
    item.set_Value(std::move(rest));
    rest.clear();
    return !before;
  }
  if (before && p == 1) {
    // The delimiter leads: the value runs to the next delimiter, which then leads the rest
    // for the outputs that follow.
    deleteText(rest, 1, d.Length());
    const long long q = posText(own, rest);
    if (q == 0) {
      item.set_Value(std::move(rest));
      rest.clear();
    } else {
      item.set_Value(copyText(rest, 1, q - 1));
      deleteText(rest, 1, q - 1);
    }
    return true;
  }
  item.set_Value(copyText(rest, 1, p - 1));
  deleteText(rest, 1, p - 1 + d.Length());
  return true;
}

// A position delimiter reads the text without consuming it. Before the value: Length
// characters from Position (the first output from the start). After it: the first output
// is the first Position characters; a later one runs from the previous output's Position,
// Position characters long, the last one to the end.
void takeByPosition(TIOParameters& outputs, int i, const std::u16string& rest) {
  TIOItem& item = outputs.Items(i);
  const TDelimiterAttribute& d = item.Delimiter();
  if (d.RelativePosition() == TDelimiterPositionStyle::BeforeParameter) {
    item.set_Value(copyText(rest, i == 0 ? 1 : d.Position(), d.Length()));
  } else if (i == 0) {
    item.set_Value(copyText(rest, 1, d.Position()));
  } else {
    const int previous = outputs.Items(i - 1).Delimiter().Position();
    const long long n = i == outputs.Count() - 1 ? static_cast<long long>(rest.size()) : d.Position();
    item.set_Value(copyText(rest, previous, n));
  }
}

}  // namespace

TCommandsItem::TCommandsItem(platform::CollectionBase* collection)
    : CollectionItem(collection), iParams_(owner()), oParams_(owner()), additionalDelimiters_(owner()) {}

IDeviceCommandHost* TCommandsItem::host() const {
  auto* h = dynamic_cast<IDeviceCommandHost*>(owner());
  return h != nullptr && h->errContainer() != nullptr ? h : nullptr;
}

void TCommandsItem::setNumbersName() { humanName_ = numbersName(value_, variant_, version_); }

void TCommandsItem::set_Value(std::int32_t v) {
  value_ = v;
  setNumbersName();
}

void TCommandsItem::set_Variant(std::uint16_t v) {
  variant_ = v;
  setNumbersName();
}

void TCommandsItem::set_Version(std::uint16_t v) {
  version_ = v;
  setNumbersName();
}

void TCommandsItem::Assign(const TCommandsItem& source) {
  if (&source == this) return;
  set_Value(source.value_);
  set_Variant(source.variant_);
  set_Version(source.version_);
  humanName_ = source.humanName_;
  humanName2_ = source.humanName2_;
  humanName3_ = source.humanName3_;
  groupName_ = source.groupName_;
  visibleForExport_ = source.visibleForExport_;
  checkInput_ = source.checkInput_;
  checkOutput_ = source.checkOutput_;
  parsingCase_ = source.parsingCase_;
  iParams_.Assign(source.iParams_);
  oParams_.Assign(source.oParams_);
  additionalDelimiters_.Assign(source.additionalDelimiters_);
}

bool TCommandsItem::runInputCheck(IDeviceCommandHost& h) {
  common::TErrContainer& errors = *h.errContainer();
  // A command without input parameters has nothing to check: it passes with code 0 (a
  // passed check never leaves the interim failure code -1 behind).
  return runChecks(errors, iParams_, inputCode);
}

bool TCommandsItem::runOutputCheck(IDeviceCommandHost& h) {
  common::TErrContainer& errors = *h.errContainer();
  if (oParams_.Count() == 0) {
    errors.set_LastErrorCode(kFieldOutOfRange);
    return false;
  }
  return runChecks(errors, oParams_, outputCode);
}

bool TCommandsItem::buildInputText() {
  try {
    std::u16string text;
    for (int i = 0; i < iParams_.Count(); ++i) {
      const TIOItem& item = iParams_.Items(i);
      std::u16string value = item.Value();
      if (isRealType(item.Properties().ValueType())) {
        for (char16_t& c : value) {
          if (c == u',') c = u'.';
        }
      }
      const std::u16string delimiter = TFDMisc::prepare_SpecialSymbol(item.Delimiter().Value());
      if (item.Delimiter().RelativePosition() == TDelimiterPositionStyle::BeforeParameter) {
        text += delimiter;
        text += value;
      } else {
        text += value;
        text += delimiter;
      }
    }
    inputText_ = TFDMisc::prepare_InputForSpecialSymbols(text);
    return true;
  } catch (...) {
    inputText_.clear();
    return false;
  }
}

bool TCommandsItem::Prepare() {
  inputText_.clear();
  outputText_.clear();
  prepared_ = false;
  IDeviceCommandHost* h = host();
  if (h == nullptr) return false;
  if (checkInput_ && !runInputCheck(*h)) return false;
  prepared_ = buildInputText();
  return prepared_;
}

void TCommandsItem::splitByFields(IDeviceCommandHost& h) {
  const platform::StringList& fields = h.hostAnswerFields();
  for (int i = 0; i < oParams_.Count() && i < fields.Count(); ++i) oParams_.Items(i).set_Value(fields[i]);
}

void TCommandsItem::splitPacked(IDeviceCommandHost& h) {
  const platform::StringList& fields = h.hostAnswerFields();
  // Outputs 0 and 1 share field 0, so output i >= 2 reads field i-1: each output is filled
  // when its own field is there (the last packed output included).
  for (int i = 0; i < oParams_.Count() && fields.Count() > (i < 2 ? 0 : i - 1); ++i) {
    if (i == 0) {
      oParams_.Items(0).set_Value(copyText(fields[0], 1, 1));
    } else if (i == 1) {
      oParams_.Items(1).set_Value(copyText(fields[0], 2, static_cast<long long>(fields[0].size())));
    } else {
      oParams_.Items(i).set_Value(fields[i - 1]);
    }
  }
}

void TCommandsItem::splitByDelimiters(IDeviceCommandHost& h) {
  platform::StringList& fields = h.hostAnswerFields();
  fields.Clear();
  if (h.Misc() == nullptr) {
    fields.Add(outputText_);
    if (oParams_.Count() > 0) oParams_.Items(0).set_Value(outputText_);
    return;
  }
  // `rest` is what the character and text delimiters have not consumed yet.
  std::u16string rest = outputText_;
  for (int i = 0; i < oParams_.Count(); ++i) {
    switch (oParams_.Items(i).Delimiter().DelimiterType()) {
      case TDelimiterType::Character:
        takeByCharacter(oParams_, i, rest);
        break;
      case TDelimiterType::SomeText:
        if (!takeBySomeText(oParams_.Items(i), rest)) return;
        break;
      case TDelimiterType::Position:
        takeByPosition(oParams_, i, rest);
        break;
      default:
        fields.Add(outputText_);
        return;
    }
  }
}

bool TCommandsItem::splitAnswer(IDeviceCommandHost& h) {
  const std::u16string& out = outputText_;
  const int count = oParams_.Count();
  auto setOutput = [&](int i, std::u16string value) {
    if (i < count) oParams_.Items(i).set_Value(std::move(value));
  };
  auto answerForm = [&]() {
    h.errContainer()->set_LastErrorCode(kNotByProtocol);
    return false;
  };
  switch (parsingCase_) {
    case TParsingCaseType::pct_WithoutParsing:
      if (count > 0) {
        h.hostAnswerFields().Clear();
        h.hostAnswerFields().Add(out);
        setOutput(0, out);
      }
      return true;
    case TParsingCaseType::pct_StandartDelimiters: {
      bool anyPosition = false;
      bool anyPacked = false;
      for (int i = 0; i < count; ++i) {
        anyPosition |= oParams_.Items(i).Delimiter().DelimiterType() == TDelimiterType::Position;
        anyPacked |= oParams_.Items(i).Properties().PedalData() != TPedalOutputCase::noIndirectPedalData;
      }
      if (anyPosition) {
        splitByDelimiters(h);
      } else if (anyPacked) {
        splitPacked(h);
      } else {
        splitByFields(h);
      }
      return !checkOutput_ || runOutputCheck(h);
    }
    case TParsingCaseType::pct_TAVRUN_02:
      if (out.empty()) return true;
      setOutput(0, out.substr(0, 1));
      if (out.size() > 1) {
        if (out[1] != u',') return answerForm();
        setOutput(1, out.substr(2));
      }
      return true;
    case TParsingCaseType::pct_TAVRUN_03:
      if (out.empty()) return true;
      setOutput(0, out.substr(0, 1));
      if (out.size() > 1) {
        if (out[1] != u',') return answerForm();
        const std::u16string rest = out.substr(2);
        const std::size_t comma = rest.find(u',');
        if (comma == std::u16string::npos) return answerForm();
        setOutput(1, rest.substr(0, comma));
        setOutput(2, rest.substr(comma + 1));
      }
      return true;
  }
  return true;
}

bool TCommandsItem::Execute() {
  IDeviceCommandHost* h = host();
  if (h == nullptr || !h->add_DefaultDelimiters()) return false;
  bool result = false;
  try {
    platform::StringList& delimiters = h->hostDelimiters();
    delimiters.Clear();
    for (int i = 0; i < oParams_.Count(); ++i) {
      TIOItem& item = oParams_.Items(i);
      item.set_Value(u"");
      const std::u16string d = TFDMisc::prepare_SpecialSymbol(item.Delimiter().Value());
      if (!delimiters.contains(d)) delimiters.Add(d);
    }
    if (prepared_ || Prepare()) {
      result = h->customCommand(static_cast<std::uint16_t>(value_ & 0xFFFF), inputText_, outputText_);
      const std::int32_t code = h->errContainer()->LastErrorCode();
      if (code != 0) {
        if (h->hostPacketFormat() == TPacketFormat::protocol_Type2 && oParams_.Count() > 0) {
          oParams_.Items(0).set_Value(platform::intToStr(code));
        }
      } else {
        const bool split = splitAnswer(*h);
        // The output check decides alone; an answer out of its expected form fails.
        if (parsingCase_ == TParsingCaseType::pct_StandartDelimiters && checkOutput_) {
          result = split;
        } else {
          result = result && split;
        }
      }
    }
  } catch (...) {
    result = false;
  }
  // Every execution prepares its input anew.
  try {
    h->hostDelimiters().Clear();
    h->add_DefaultDelimiters();
  } catch (...) {
    result = false;
  }
  prepared_ = false;
  return result;
}

}  // namespace varnik::device
