// The script language as data: how a row is classified and which statement it holds, the
// word lists, the escape words of texts and the cutting of a row into ":" fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/script/script_types.hpp"

namespace varnik::device::script {

// Blanks and control characters off the ends of a text.
std::u16string trimText(std::u16string_view text);
std::u16string trimLeftText(std::u16string_view text);
// Lower case of every letter with a simple case mapping.
std::u16string lowerText(std::u16string_view text);

// The general kind of a row. `lowerRow` is the row lower-cased and trimmed. While
// `blockComment` is set every row is a comment; a row that opens a block comment sets it
// and the row that closes it (the opening row included) clears it.
TGeneralRowTypes classifyRow(std::u16string_view lowerRow, bool& blockComment);

// The statement of a row of the given kind; `lowerRow` as above. A row that fits no form
// of its kind is it_Nothing. Every condition ("if:") comes back as it_Var_LessThan: its
// operator decides the statement once the row is cut into fields.
TIdentType recogniseStatement(TGeneralRowTypes kind, std::u16string_view lowerRow);

// The statement of a condition's operator ("<", "<=", "=", ">=", ">", "<>").
std::optional<TIdentType> comparisonStatement(std::u16string_view op);

// The word lists of the language; each word stands once as written and once in lower case.
struct WordLists {
  std::vector<std::u16string> types;
  std::vector<std::u16string> keywords;
  std::vector<std::u16string> comparisons;
  std::vector<std::u16string> specials;
};
const WordLists& wordLists();

// Replaces the escape words of a command's data, a message or a question: the text is
// trimmed, "[LF]", "[\N]", "[TAB]", "[HT]", "[\T]", "[CR]", "[\R]", "[NEW LINE]",
// "[LINE BREAK]" (in any case) become their characters, "[\XX]" the character of the hex
// code XX when it is 1 to 32, any other word of three characters nothing, and any other
// word itself without its brackets; then "\t", "\n" and "\r" in either case become TAB, LF
// and CR. A "[" that no "]" closes is kept with the rest of the text as written.
std::u16string replaceEscapeWords(std::u16string_view text);

// Cuts the text before the first ":" off `rest` (with that ":"); nullopt, and `rest`
// unchanged, when no ":" is left.
std::optional<std::u16string> cutField(std::u16string& rest);
// Cuts `count` fields off `rest`; nullopt when fewer are there.
std::optional<std::vector<std::u16string>> cutFields(std::u16string& rest, int count);

}  // namespace varnik::device::script
