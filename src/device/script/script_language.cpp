/*
 * Sorts a lower-cased script row into a general kind and then into one statement by walking two
 * constant tables in which the first rule that fits wins. classifyRow carries the block-comment
 * state from row to row in the caller's flag; recogniseStatement takes the kind and tries only the
 * rules of that kind, so a keyword form needs a rule in both tables to be recognised. Conditions
 * come out with a provisional statement that comparisonStatement settles once their operator is
 * known. Helpers replace escapes and split rows at colons; the word lists are built on first use.
 */
#include "device/script/script_language.hpp"

#include <algorithm>
#include <array>

#include "common/utility/fd_misc.hpp"
#include "platform/text.hpp"

namespace varnik::device::script {
namespace {

using G = TGeneralRowTypes;
using I = TIdentType;

// How a rule's text is looked for in the lower-cased row. Only the row's own leading
// keyword is looked at: a value, an operand or a message further on may hold any keyword
// without making the row another statement.
enum class Match {
  Always,              // the first character alone decides
  Prefix,              // the row begins with the text
  FirstFieldContains,  // the text before the row's first ":" holds the text
  BracedName,          // a "{" before the data (no "," ahead of it), and a "}" after it
};

// Compares as written, without folding case, so both the row and the rule's text have to be in
// lower case already. The text is ignored by Always and BracedName, whose rules leave it empty.
bool matches(Match match, std::u16string_view row, std::u16string_view text) {
  switch (match) {
    case Match::Always:
      return true;
    case Match::Prefix:
      return row.starts_with(text);
    case Match::FirstFieldContains:
      // Without a ":" find gives npos and substr takes the whole row, so a row "variable" fits the
      // text "var" just as "var:integer:n:1" does; the statement's parser then refuses it for its
      // missing fields.
      return row.substr(0, row.find(u':')).find(text) != std::u16string_view::npos;
    case Match::BracedName: {
      const std::size_t open = row.find(u'{');
      // The comma test separates a name from data that happens to hold braces: "85{total}" fits,
      // while "85,{total}" does not and stays a plain command whose data is "{total}". The closer
      // is looked for from the opener on, so a "}" ahead of it does not count.
      return open != std::u16string_view::npos && row.substr(0, open).find(u',') == std::u16string_view::npos &&
             row.find(u'}', open) != std::u16string_view::npos;
    }
  }
  return false;
}

// ---- classification: one row per keyword form, tried in order for the row's first
// character; the first that fits wins ----

struct ClassRule {
  // Tested before the match, so one rule can serve several characters, as "*:#^" does, and an
  // Always rule still applies only to rows that begin with one of these.
  std::u16string_view firsts;  // the first characters the rule is for
  Match match;
  std::u16string_view text;
  G kind;
  // Set for the two comment openers; classifyRow then decides from the rest of the row whether the
  // block stays open.
  bool opensBlock = false;
};

constexpr ClassRule kClassRules[] = {
    {u"0123456789", Match::Always, u"", G::grt_DirectFiscalCommand},
    {u"$", Match::Always, u"", G::grt_PredefinedCommand},
    {u";", Match::Always, u"", G::grt_Comments},
    {u"/", Match::Prefix, u"/*", G::grt_Comments, true},
    {u"/", Match::Always, u"", G::grt_Comments},
    {u"{", Match::Always, u"", G::grt_Comments, true},
    {u"*:#^", Match::Always, u"", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:datetime:", G::grt_PredefinedCommand},
    {u"s", Match::Prefix, u"set:date_time:", G::grt_PredefinedCommand},
    {u"s", Match::Prefix, u"set:var:", G::grt_OperationWithVar},
    {u"s", Match::Prefix, u"show:var:", G::grt_OperationWithVar},
    {u"s", Match::Prefix, u"set:date_separator:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:time_separator:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:decimal_separator:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:short_date_format:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:short_time_format:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:long_time_format:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"set:long_date_format:", G::grt_EngineCommand},
    {u"s", Match::Prefix, u"stop_after_error:", G::grt_EngineCommand},
    {u"g", Match::Prefix, u"get:date_time:to:", G::grt_PredefinedToVar},
    {u"g", Match::Prefix, u"get:datetime:to:", G::grt_PredefinedToVar},
    // The clock reading is written "get:datetime", without a field after it.
    {u"g", Match::Prefix, u"get:date_time", G::grt_PredefinedCommand},
    {u"g", Match::Prefix, u"get:datetime", G::grt_PredefinedCommand},
    {u"g", Match::Prefix, u"get:output:", G::grt_EngineCommand},
    {u"g", Match::Prefix, u"get:fieldby:", G::grt_EngineCommand},
    {u"g", Match::Prefix, u"goto:", G::grt_EngineCommand},
    // The branch rows of a condition do nothing when the run reaches them in its order,
    // whatever statement they carry.
    {u"e", Match::Prefix, u"else:", G::grt_Nothing},
    {u"e", Match::Prefix, u"exit_question:yes:", G::grt_EngineCommand},
    {u"e", Match::Prefix, u"exit_question:no:", G::grt_EngineCommand},
    {u"e", Match::Prefix, u"execute:", G::grt_DirectFiscalCommand},
    {u"v", Match::FirstFieldContains, u"var", G::grt_OperationWithVar},
    {u"i", Match::Prefix, u"if:", G::grt_EngineCommand},
    {u"i", Match::Prefix, u"if_question:", G::grt_EngineCommand},
    {u"i", Match::Prefix, u"inc:var:", G::grt_OperationWithVar},
    {u"i", Match::Prefix, u"incdate:", G::grt_OperationWithVar},
    {u"d", Match::Prefix, u"dec:var:", G::grt_OperationWithVar},
    {u"d", Match::Prefix, u"decdate:", G::grt_OperationWithVar},
    {u"b", Match::Prefix, u"break:", G::grt_EngineCommand},
    {u"c", Match::Prefix, u"concat:", G::grt_OperationWithVar},
    {u"p", Match::Prefix, u"padvar:", G::grt_OperationWithVar},
    {u"p", Match::Prefix, u"print:var:", G::grt_OperationWithVar},
    {u"p", Match::Prefix, u"padingwith:", G::grt_OperationWithVar},
};

// ---- statements: one row per keyword form, tried in order within the row's kind ----

struct StatementRule {
  // Has to equal the kind that classifyRow gives for the same keyword; a rule under another kind
  // is not reached.
  G kind;
  std::u16string_view firsts;  // empty: any first character
  Match match;
  std::u16string_view text;
  I ident;
};

// The narrower form comes first within a kind. "set:datetime:now" and "set:datetime:from:d" are
// caught before "set:datetime:", which takes the remaining rows as a written date;
// "set:var:fromvar:" comes before "set:var:" for the same reason, and the braced command before
// the plain one, which accepts whatever is left of its kind.
constexpr StatementRule kStatementRules[] = {
    {G::grt_Comments, u"", Match::Always, u"", I::it_Comments},
    {G::grt_DirectFiscalCommand, u"e", Match::Prefix, u"execute:varinput:", I::it_FPCommandWitVar},
    {G::grt_DirectFiscalCommand, u"", Match::BracedName, u"", I::it_FPCommandWitVar2},
    {G::grt_DirectFiscalCommand, u"", Match::Always, u"", I::it_FPCommand},
    {G::grt_PredefinedCommand, u"$", Match::Always, u"", I::it_Set_DateTime_PC},
    {G::grt_PredefinedCommand, u"s", Match::Prefix, u"set:datetime:now", I::it_Set_DateTime_PC},
    {G::grt_PredefinedCommand, u"s", Match::Prefix, u"set:date_time:now", I::it_Set_DateTime_PC},
    {G::grt_PredefinedCommand, u"s", Match::Prefix, u"set:datetime:from:", I::it_Set_DateTime_FromVar},
    {G::grt_PredefinedCommand, u"s", Match::Prefix, u"set:date_time:from:", I::it_Set_DateTime_FromVar},
    {G::grt_PredefinedCommand, u"s", Match::Prefix, u"set:date_time:", I::it_Set_DateTime_Custom},
    {G::grt_PredefinedCommand, u"s", Match::Prefix, u"set:datetime:", I::it_Set_DateTime_Custom},
    {G::grt_PredefinedCommand, u"g", Match::Prefix, u"get:date_time", I::it_Get_DateTime},
    {G::grt_PredefinedCommand, u"g", Match::Prefix, u"get:datetime", I::it_Get_DateTime},
    {G::grt_PredefinedToVar, u"g", Match::Prefix, u"get:datetime:to:", I::it_Get_DateTime_ToVar},
    {G::grt_PredefinedToVar, u"g", Match::Prefix, u"get:date_time:to:", I::it_Get_DateTime_ToVar},
    {G::grt_OperationWithVar, u"v", Match::Always, u"", I::it_Var_Create},
    {G::grt_OperationWithVar, u"s", Match::Prefix, u"set:var:fromvar:", I::it_Var_FromVar},
    {G::grt_OperationWithVar, u"s", Match::Prefix, u"set:var:", I::it_Var_Modification},
    {G::grt_OperationWithVar, u"s", Match::Prefix, u"show:var:", I::it_Var_ShowValue},
    {G::grt_OperationWithVar, u"i", Match::Prefix, u"inc:var:", I::it_Var_IncValue},
    {G::grt_OperationWithVar, u"i", Match::Prefix, u"incdate:", I::it_Var_IncDate},
    {G::grt_OperationWithVar, u"d", Match::Prefix, u"dec:var:", I::it_Var_DecValue},
    {G::grt_OperationWithVar, u"d", Match::Prefix, u"decdate:", I::it_Var_DecDate},
    {G::grt_OperationWithVar, u"c", Match::Prefix, u"concat:vars:", I::it_Var_ConcatVars},
    {G::grt_OperationWithVar, u"c", Match::Prefix, u"concat:varandvalue:", I::it_Var_ConcatVarAndValue},
    {G::grt_OperationWithVar, u"p", Match::Prefix, u"padvar:left:", I::it_Var_Padding},
    {G::grt_OperationWithVar, u"p", Match::Prefix, u"padvar:right:", I::it_Var_Padding},
    {G::grt_OperationWithVar, u"p", Match::Prefix, u"padingwith:", I::it_Var_PaddingWith},
    {G::grt_OperationWithVar, u"p", Match::Prefix, u"print:var:", I::it_Var_Print},
    {G::grt_EngineCommand, u"*", Match::Always, u"", I::it_WhileCycleStart},
    {G::grt_EngineCommand, u":", Match::Always, u"", I::it_Undefined_Label},
    {G::grt_EngineCommand, u"#", Match::Always, u"", I::it_Sleep},
    {G::grt_EngineCommand, u"^", Match::Always, u"", I::it_Message},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:date_separator:", I::it_Set_DateSeparator},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:time_separator:", I::it_Set_TimeSeparator},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:decimal_separator:", I::it_Set_DecimalSeparator},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:short_date_format:", I::it_Set_ShortDateFormat},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:short_time_format:", I::it_Set_ShortTimeFormat},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:long_time_format:", I::it_Set_LongTimeFormat},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"set:long_date_format:", I::it_Set_LongDateFormat},
    {G::grt_EngineCommand, u"s", Match::Prefix, u"stop_after_error:", I::it_StopAfterError},
    {G::grt_EngineCommand, u"g", Match::Prefix, u"get:output:", I::it_Get_OutputToVar},
    {G::grt_EngineCommand, u"g", Match::Prefix, u"get:fieldby:", I::it_Get_FieldByNumToVar},
    {G::grt_EngineCommand, u"g", Match::Prefix, u"goto:", I::it_GotoCycleEnd},
    {G::grt_EngineCommand, u"e", Match::Prefix, u"exit_question:yes:", I::it_ExitQYes},
    {G::grt_EngineCommand, u"e", Match::Prefix, u"exit_question:no:", I::it_ExitQNo},
    {G::grt_EngineCommand, u"i", Match::Prefix, u"if_question:yes:", I::it_IfQuestion_Yes},
    {G::grt_EngineCommand, u"i", Match::Prefix, u"if_question:no:", I::it_IfQuestion_No},
    {G::grt_EngineCommand, u"i", Match::Prefix, u"if:", I::it_Var_LessThan},
    {G::grt_EngineCommand, u"b", Match::Prefix, u"break:", I::it_BreakCycle},
};

struct Comparison {
  std::u16string_view op;
  I ident;
};
// Operators are compared whole, so "<" does not catch "<=" and the order is free. The list of
// comparison words is filled from this table too, so an operator added here appears in both
// places.
constexpr Comparison kComparisons[] = {
    {u"<", I::it_Var_LessThan},         {u"<=", I::it_Var_LessOrEqualThan}, {u"=", I::it_Var_EqualTo},
    {u">=", I::it_Var_MoreOrEqualThan}, {u">", I::it_Var_MoreThan},         {u"<>", I::it_Var_DifferentThan},
};

// ---- escape words ----

struct EscapeWord {
  std::u16string_view word;  // matched without regard to the case of A-Z
  std::u16string_view text;
};
// Words as they stand between "[" and "]". The backslash forms here are the bracketed ones; the
// same letters without brackets are handled by replaceBackslashLetters.
constexpr EscapeWord kEscapeWords[] = {
    {u"LF", u"\n"}, {u"\\N", u"\n"}, {u"TAB", u"\t"},        {u"HT", u"\t"},           {u"\\T", u"\t"},
    {u"CR", u"\r"}, {u"\\R", u"\r"}, {u"NEW LINE", u"\r\n"}, {u"LINE BREAK", u"\r\n"},
};

// Goes through the text once and writes one character for each recognised pair. A backslash before
// another character, or at the very end, is copied as it is, and a doubled backslash has no
// meaning of its own: of two backslashes and an "n" the first stays and the second makes a line
// feed.
std::u16string replaceBackslashLetters(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Setting bit 0x20 folds the ASCII letter to lower case: "T" is 0x54 and becomes 0x74, "t".
    // The last character has no follower and gets 0, which matches none of the letters.
    const char16_t next = i + 1 < text.size() ? static_cast<char16_t>(text[i + 1] | 0x20) : 0;
    if (text[i] == u'\\' && (next == u't' || next == u'n' || next == u'r')) {
      out.push_back(next == u't' ? u'\t' : next == u'n' ? u'\n' : u'\r');
      // Steps over the letter, which would otherwise be copied after its control character.
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The named words are tried first because "TAB" has three characters too and would be dropped by
// the rule for unknown words of that length. After them "\0A" gives the character 10, "\41" is
// code 65 and gives nothing, "abc" gives nothing, and "abcd" comes back as it is.
std::u16string escapeWord(std::u16string_view word) {
  for (const EscapeWord& e : kEscapeWords)
    if (platform::sameTextAscii(word, e.word)) return std::u16string(e.text);
  if (word.size() != 3) return std::u16string(word);
  if (word[0] != u'\\') return {};
  const std::string hex = common::TFDMisc::convert_String_ToAnsiString(word.substr(1), 1250);
  const std::uint8_t code = common::TFDMisc::hexToByte(hex);
  // Code 0 is left out, so this path cannot put a NUL into the text.
  if (code >= 1 && code <= 32) return std::u16string(1, static_cast<char16_t>(code));
  return {};
}

// Appends each word as written and then in lower case, skipping a text the list already holds.
// "[CR]" adds "[CR]" and "[cr]", so a later "[cr]" adds nothing, and a word already in lower case
// is listed once. The order of first appearance is kept.
void addWords(std::vector<std::u16string>& list, std::initializer_list<std::u16string_view> words) {
  auto add = [&](std::u16string word) {
    if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(std::move(word));
  };
  for (std::u16string_view w : words) {
    add(std::u16string(w));
    add(lowerText(w));
  }
}

}  // namespace

std::u16string trimText(std::u16string_view text) { return std::u16string(platform::trim(text)); }

std::u16string trimLeftText(std::u16string_view text) { return std::u16string(platform::trimLeft(text)); }

std::u16string lowerText(std::u16string_view text) { return platform::toLower(text); }

// Only the leading keyword is weighed here; whether the fields behind it make sense is left to the
// statement's parser.
TGeneralRowTypes classifyRow(std::u16string_view row, bool& blockComment) {
  // Comes ahead of the block test: an empty row inside a block comment is grt_Nothing and leaves
  // the flag set. It also makes reading row[0] further down valid.
  if (row.empty()) return G::grt_Nothing;
  auto closes = [](std::u16string_view text) {
    return text.find(u'}') != std::u16string_view::npos || text.find(u"*/") != std::u16string_view::npos;
  };
  if (blockComment) {
    // The closing row is a comment as a whole, so a statement written after the closer on the same
    // row is not run.
    if (closes(row)) blockComment = false;
    return G::grt_Comments;
  }
  for (const ClassRule& rule : kClassRules) {
    if (rule.firsts.find(row[0]) == std::u16string_view::npos) continue;
    if (!matches(rule.match, row, rule.text)) continue;
    // The opening row closes the block itself when the closer follows the opener on it.
    if (rule.opensBlock) blockComment = !closes(row.substr(rule.match == Match::Prefix ? rule.text.size() : 1));
    return rule.kind;
  }
  // Rows whose first character or keyword has no rule end here without an error, "then:" rows
  // among them.
  return G::grt_Nothing;
}

TIdentType recogniseStatement(TGeneralRowTypes kind, std::u16string_view row) {
  // An empty row gets the character 0, which stands in no rule's list, so only rules open to every
  // first character can still take it.
  const char16_t first = row.empty() ? 0 : row[0];
  for (const StatementRule& rule : kStatementRules) {
    if (rule.kind != kind) continue;
    if (!rule.firsts.empty() && rule.firsts.find(first) == std::u16string_view::npos) continue;
    if (matches(rule.match, row, rule.text)) return rule.ident;
  }
  // Reached when the class was broader than the statements: "padvar:middle:" is classed by
  // "padvar:", but only its left and right forms are statements.
  return I::it_Nothing;
}

// Wants the bare operator; blanks around it make the comparison fail, so the caller trims first.
std::optional<TIdentType> comparisonStatement(std::u16string_view op) {
  for (const Comparison& c : kComparisons)
    if (c.op == op) return c.ident;
  return std::nullopt;
}

const WordLists& wordLists() {
  // A function-local static is initialised once, even when several threads arrive together, and
  // later calls return the same lists.
  static const WordLists lists = [] {
    WordLists w;
    addWords(w.types, {u"integer", u"byte", u"word", u"real", u"string", u"datetime", u"boolean"});
    addWords(w.keywords, {u"false",
                          u"yes",
                          u"no",
                          u"var",
                          u"varinput",
                          u"set",
                          u"show",
                          u"short_time_format",
                          u"short_date_format",
                          u"inc",
                          u"if_question",
                          u"incdate",
                          u"if",
                          u"dec",
                          u"decimal_separator",
                          u"date_separator",
                          u"decdate",
                          u"execute",
                          u"else",
                          u"exit_question",
                          u"get",
                          u"long_date_format",
                          u"long_time_format",
                          u"time_separator",
                          u"to",
                          u"then",
                          u"true",
                          u"concat",
                          u"vars",
                          u"varandvalue"});
    for (const Comparison& c : kComparisons) addWords(w.comparisons, {c.op});
    addWords(w.specials,
             {u"goto",  u"*",     u"^",     u"$",     u"#",          u"[\\R]",        u"[CR]",         u"[\\T]",
              u"[HT]",  u"[TAB]", u"[\\N]", u"[LF]",  u"[new line]", u"[LINE BREAK]", u"[line break]", u"[cr]",
              u"[\\r]", u"[\\t]", u"[ht]",  u"[tab]", u"[\\n]",      u"[lf]"});
    return w;
  }();
  return lists;
}

std::u16string replaceEscapeWords(std::u16string_view text) {
  // Trimming comes before the replacement, so a line break written as "[CR][LF]" at the end of a
  // text survives; once replaced, those control characters would be trimmed off.
  const std::u16string trimmed = trimText(text);
  std::u16string out;
  out.reserve(trimmed.size());
  std::size_t i = 0;
  while (i < trimmed.size()) {
    const std::size_t open = trimmed.find(u'[', i);
    // A missing "[" passes npos on to close, so the one test below covers both a text without
    // brackets and a bracket left open.
    const std::size_t close = open == std::u16string::npos ? open : trimmed.find(u']', open + 1);
    if (close == std::u16string::npos) {
      // Takes everything from i on, the unclosed "[" included.
      out.append(trimmed, i);
      break;
    }
    out.append(trimmed, i, open - i);
    // The word reaches to the nearest "]". In "[[LF]" it is "[LF", an unknown word of three
    // characters, and disappears, while "A[LF]B" becomes A, a line feed and B.
    out += escapeWord(std::u16string_view(trimmed).substr(open + 1, close - open - 1));
    i = close + 1;
  }
  // Runs over the joined text, so it also covers backslash letters inside an unknown word that
  // merely lost its brackets.
  return replaceBackslashLetters(out);
}

// Cutting "a:b:c" gives "a" and leaves "b:c". A leading ":" gives an empty field, which is not the
// same as nullopt. The last field has no ":" behind it and is therefore read from `rest` by the
// caller, which is how a value can keep colons of its own.
std::optional<std::u16string> cutField(std::u16string& rest) {
  const std::size_t colon = rest.find(u':');
  if (colon == std::u16string::npos) return std::nullopt;
  std::u16string field = rest.substr(0, colon);
  rest.erase(0, colon + 1);
  return field;
}

// On failure the fields already cut are gone from `rest`, unlike with cutField, so callers work on
// a copy of the row. On success `rest` holds whatever follows the last field cut.
std::optional<std::vector<std::u16string>> cutFields(std::u16string& rest, int count) {
  std::vector<std::u16string> fields;
  for (int i = 0; i < count; ++i) {
    auto field = cutField(rest);
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
  }
  return fields;
}

}  // namespace varnik::device::script
