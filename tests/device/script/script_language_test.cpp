// The script language as data: the kind and statement of every row form, block comments,
// the escape words of texts and the keyword list.
#include <gtest/gtest.h>

#include "device/script/script_engine.hpp"
#include "device/script/script_language.hpp"
#include "platform/text.hpp"

namespace varnik::device::script {
namespace {

using G = TGeneralRowTypes;
using I = TIdentType;

struct RowCase {
  const char16_t* row;
  G kind;
  I ident;
};

class RowForms : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowForms, ClassifiedAndRecognised) {
  const RowCase& c = GetParam();
  const std::u16string lower = lowerText(trimText(c.row));
  bool block = false;
  const G kind = classifyRow(lower, block);
  EXPECT_EQ(kind, c.kind) << platform::toUtf8(c.row);
  EXPECT_EQ(recogniseStatement(kind, lower), c.ident) << platform::toUtf8(c.row);
  EXPECT_FALSE(block);
}

const RowCase kRowCases[] = {
    {u"", G::grt_Nothing, I::it_Nothing},
    {u"hello", G::grt_Nothing, I::it_Nothing},
    {u"; a note", G::grt_Comments, I::it_Comments},
    {u"// a note", G::grt_Comments, I::it_Comments},
    {u"{ one row }", G::grt_Comments, I::it_Comments},
    {u"/* one row */", G::grt_Comments, I::it_Comments},
    {u"49,Article\t1", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"  56", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"49{v}", G::grt_DirectFiscalCommand, I::it_FPCommandWitVar2},
    {u"execute:varinput:49:v", G::grt_DirectFiscalCommand, I::it_FPCommandWitVar},
    {u"EXECUTE:49", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"$", G::grt_PredefinedCommand, I::it_Set_DateTime_PC},
    {u"set:datetime:now", G::grt_PredefinedCommand, I::it_Set_DateTime_PC},
    {u"set:date_time:now", G::grt_PredefinedCommand, I::it_Set_DateTime_PC},
    {u"set:datetime:from:d", G::grt_PredefinedCommand, I::it_Set_DateTime_FromVar},
    {u"set:date_time:from:d", G::grt_PredefinedCommand, I::it_Set_DateTime_FromVar},
    {u"set:datetime:05-03-24 09:07:03", G::grt_PredefinedCommand, I::it_Set_DateTime_Custom},
    {u"set:date_time:05-03-24 09:07:03", G::grt_PredefinedCommand, I::it_Set_DateTime_Custom},
    {u"get:datetime", G::grt_PredefinedCommand, I::it_Get_DateTime},
    {u"get:date_time", G::grt_PredefinedCommand, I::it_Get_DateTime},
    {u"get:datetime:to:d", G::grt_PredefinedToVar, I::it_Get_DateTime_ToVar},
    {u"get:date_time:to:d", G::grt_PredefinedToVar, I::it_Get_DateTime_ToVar},
    {u"get:output:v", G::grt_EngineCommand, I::it_Get_OutputToVar},
    {u"get:fieldby:1:v", G::grt_EngineCommand, I::it_Get_FieldByNumToVar},
    {u"var:integer:i:5", G::grt_OperationWithVar, I::it_Var_Create},
    {u"set:var:i:5", G::grt_OperationWithVar, I::it_Var_Modification},
    {u"  SET:VAR:I:5  ", G::grt_OperationWithVar, I::it_Var_Modification},
    {u"set:var:fromvar:a:b", G::grt_OperationWithVar, I::it_Var_FromVar},
    {u"show:var:i", G::grt_OperationWithVar, I::it_Var_ShowValue},
    {u"print:var:i", G::grt_OperationWithVar, I::it_Var_Print},
    {u"inc:var:i:1", G::grt_OperationWithVar, I::it_Var_IncValue},
    {u"dec:var:i:1", G::grt_OperationWithVar, I::it_Var_DecValue},
    {u"incdate:d:day:1", G::grt_OperationWithVar, I::it_Var_IncDate},
    {u"decdate:d:day:1", G::grt_OperationWithVar, I::it_Var_DecDate},
    {u"concat:vars:s:a:b", G::grt_OperationWithVar, I::it_Var_ConcatVars},
    {u"concat:varandvalue:s:x", G::grt_OperationWithVar, I::it_Var_ConcatVarAndValue},
    {u"padvar:left:5:0:v", G::grt_OperationWithVar, I::it_Var_Padding},
    {u"PADVAR:RIGHT:5:0:v", G::grt_OperationWithVar, I::it_Var_Padding},
    {u"padvar:centre:5:0:v", G::grt_OperationWithVar, I::it_Nothing},
    {u"padingwith:left:n:p:v", G::grt_OperationWithVar, I::it_Var_PaddingWith},
    {u"if:a:<:b", G::grt_EngineCommand, I::it_Var_LessThan},
    // The statement of a one-row condition does not make the row another statement.
    {u"if:a:<:b:inc:var:i:1", G::grt_EngineCommand, I::it_Var_LessThan},
    {u"if_question:yes:Print?", G::grt_EngineCommand, I::it_IfQuestion_Yes},
    {u"if_question:no:Print?", G::grt_EngineCommand, I::it_IfQuestion_No},
    {u":a", G::grt_EngineCommand, I::it_Undefined_Label},
    {u"*l,3", G::grt_EngineCommand, I::it_WhileCycleStart},
    {u"goto:a", G::grt_EngineCommand, I::it_GotoCycleEnd},
    {u"break:l", G::grt_EngineCommand, I::it_BreakCycle},
    {u"#500", G::grt_EngineCommand, I::it_Sleep},
    {u"^Hello", G::grt_EngineCommand, I::it_Message},
    {u"exit_question:yes:Stop?", G::grt_EngineCommand, I::it_ExitQYes},
    {u"exit_question:no:Stop?", G::grt_EngineCommand, I::it_ExitQNo},
    {u"stop_after_error:true", G::grt_EngineCommand, I::it_StopAfterError},
    {u"set:date_separator:-", G::grt_EngineCommand, I::it_Set_DateSeparator},
    {u"set:time_separator:.", G::grt_EngineCommand, I::it_Set_TimeSeparator},
    {u"set:decimal_separator:,", G::grt_EngineCommand, I::it_Set_DecimalSeparator},
    {u"set:short_date_format:dd-mm-yy", G::grt_EngineCommand, I::it_Set_ShortDateFormat},
    {u"set:short_time_format:hh:nn", G::grt_EngineCommand, I::it_Set_ShortTimeFormat},
    {u"set:long_time_format:hh:nn:ss", G::grt_EngineCommand, I::it_Set_LongTimeFormat},
    {u"set:long_date_format:dd mmmm yyyy", G::grt_EngineCommand, I::it_Set_LongDateFormat},
    // Branch rows do nothing in the run's order, whatever they carry.
    {u"then:49,x", G::grt_Nothing, I::it_Nothing},
    {u"else:exit_question:yes:Stop?", G::grt_Nothing, I::it_Nothing},
    {u"else:execute:varinput:49:v", G::grt_Nothing, I::it_Nothing},
};
INSTANTIATE_TEST_SUITE_P(Script, RowForms, ::testing::ValuesIn(kRowCases));

// A row is the statement of its own leading keyword: a value, an operand, a question or the
// data of a device row may hold any other keyword without changing what the row is.
const RowCase kKeywordsInsideRows[] = {
    {u"set:var:s:set:datetime:01-01-99 00:00:00", G::grt_OperationWithVar, I::it_Var_Modification},
    {u"set:var:s:a set:date_time:now", G::grt_OperationWithVar, I::it_Var_Modification},
    {u"set:var:s:set:var:fromvar:a:b", G::grt_OperationWithVar, I::it_Var_Modification},
    {u"show:var:s set:datetime:now", G::grt_OperationWithVar, I::it_Var_ShowValue},
    {u"set:datetime:05-03-24 09:07:03 set:date_time:now", G::grt_PredefinedCommand, I::it_Set_DateTime_Custom},
    {u"set:date_time:from:d set:datetime:now", G::grt_PredefinedCommand, I::it_Set_DateTime_FromVar},
    {u"stop_after_error:set:datetime:now", G::grt_EngineCommand, I::it_StopAfterError},
    {u"set:long_date_format:set:var:x", G::grt_EngineCommand, I::it_Set_LongDateFormat},
    {u"set:short_time_format:show:var:x", G::grt_EngineCommand, I::it_Set_ShortTimeFormat},
    {u"get:output:get:datetime", G::grt_EngineCommand, I::it_Get_OutputToVar},
    {u"get:fieldby:1:get:date_time:to:d", G::grt_EngineCommand, I::it_Get_FieldByNumToVar},
    {u"exit_question:no:exit_question:yes:Stop?", G::grt_EngineCommand, I::it_ExitQNo},
    {u"exit_question:no:execute:49", G::grt_EngineCommand, I::it_ExitQNo},
    {u"execute:49,exit_question:yes:Stop?", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"execute:49,execute:varinput:49:v", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"if_question:no:if_question:yes:Print?", G::grt_EngineCommand, I::it_IfQuestion_No},
    {u"if_question:yes:inc:var:i:1", G::grt_EngineCommand, I::it_IfQuestion_Yes},
    {u"incdate:d:day:inc:var:", G::grt_OperationWithVar, I::it_Var_IncDate},
    {u"decdate:d:day:dec:var:", G::grt_OperationWithVar, I::it_Var_DecDate},
    {u"concat:varandvalue:s:concat:vars:a:b", G::grt_OperationWithVar, I::it_Var_ConcatVarAndValue},
    {u"padingwith:left:n:padvar:left:v", G::grt_OperationWithVar, I::it_Var_PaddingWith},
    {u"print:var:padingwith:", G::grt_OperationWithVar, I::it_Var_Print},
    {u"padvar:centre:5:padvar:left:v", G::grt_OperationWithVar, I::it_Nothing},
    {u"break:set:datetime:now", G::grt_EngineCommand, I::it_BreakCycle},
    {u"49,Article {1}", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"49,{v}", G::grt_DirectFiscalCommand, I::it_FPCommand},
    {u"49{v},x", G::grt_DirectFiscalCommand, I::it_FPCommandWitVar2},
};
INSTANTIATE_TEST_SUITE_P(KeywordsInside, RowForms, ::testing::ValuesIn(kKeywordsInsideRows));

TEST(ScriptLanguage, BlockCommentsLastThroughTheirClosingRow) {
  const std::vector<std::pair<const char16_t*, G>> rows = {
      {u"/* opens", G::grt_Comments},
      {u"49,x", G::grt_Comments},
      {u"still */", G::grt_Comments},
      {u"49,y", G::grt_DirectFiscalCommand},
      {u"{", G::grt_Comments},
      {u"var:integer:i:1", G::grt_Comments},
      {u"}", G::grt_Comments},
      {u"{ closed here }", G::grt_Comments},
      {u"50", G::grt_DirectFiscalCommand},
  };
  bool block = false;
  for (const auto& [row, kind] : rows) EXPECT_EQ(classifyRow(lowerText(row), block), kind) << platform::toUtf8(row);
  EXPECT_FALSE(block);
}

TEST(ScriptLanguage, EscapeWords) {
  const std::pair<const char16_t*, std::u16string> cases[] = {
      {u"[\\07]", std::u16string(1, char16_t(7))},
      {u"[\\20]x", u" x"},
      {u"a[\\00]b[\\41]c", u"abc"},
      {u"[abc]", u""},
      {u"[hello]", u"hello"},
      {u"a\\tb\\N", u"a\tb\n"},
      {u"[cr][LF][Tab][ht][\\t][\\R][\\n]", u"\r\n\t\t\t\r\n"},
      {u"[new line][LINE BREAK]", u"\r\n\r\n"},
      {u"  both ends  ", u"both ends"},
      {u"a[b", u"a[b"},
      {u"[ ]x", u" x"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(replaceEscapeWords(text), expected) << platform::toUtf8(text);
}

TEST(ScriptLanguage, KeywordsAreFoundWithoutRegardToCase) {
  TScriptEngine engine;
  for (const char16_t* word : {u"var", u"VARINPUT", u"then", u"varandvalue", u"long_time_format"})
    EXPECT_TRUE(engine.isKeyWord(word)) << platform::toUtf8(word);
  for (const char16_t* word : {u"goto", u"integer", u"<", u"", u"variable"})
    EXPECT_FALSE(engine.isKeyWord(word)) << platform::toUtf8(word);
}

}  // namespace
}  // namespace varnik::device::script
