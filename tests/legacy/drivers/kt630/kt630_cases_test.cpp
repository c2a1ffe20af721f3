// One table of cases over the KT630 command methods: the inputs, the result, the data field
// sent (or nothing), the device's answer and the outputs afterwards.
#include <string>
#include <vector>

#include "common/errors/log_settings.hpp"
#include "legacy/drivers/kt630/kt630_fixture.hpp"

namespace varnik::testing {
namespace {

using Texts = std::vector<std::string>;

// One row of the table, holding both what the simulated device is told to do and what the method
// must then return, send, leave in its outputs and log. A row starts with sends() or refuses(),
// which fix the basic outcome, and the chained modifiers below change single fields of it. Fields
// left at their defaults still count: code 0 demands success, an unset sent demands silence on the
// line, and logged false demands that the error log did not grow. An unset out is the exception,
// since it switches the check of the outputs off.
struct Case {
  std::string method;
  Texts in;
  // 0 means the exchange went through, not that the device agreed: CMD_50_0_0 answered with "F123"
  // still returns 0, and its outputs become "F" and an empty text.
  int code = 0;
  // An empty string and nullopt are different expectations: "" demands a request whose data field
  // is empty, as in the CMD_33_0_0 rows, while nullopt demands that no request was made.
  std::optional<std::string> sent;  // the data field; nullopt: nothing was sent
  std::string answer;               // the answer's data field
  // The "~" start value tells an output the method left alone from one it emptied. After a refusal
  // CMD_81_0_0 must give two empty texts, whereas CMD_86_0_0 must still show "~".
  std::optional<Texts> out;         // outputs afterwards (each starts as "~" unless passedIn)
  std::optional<Texts> passedIn;
  // The request is repeated under this fault, so the test expects two requests instead of one.
  bool deviceRefuses = false;  // every attempt gets a NAK
  // Set for inputs that fail in a conversion, such as "ab" for a number. A number out of range,
  // such as "33" in the CMD_48_0_0 rows, gets the same code -48002 without a line in the log.
  bool logged = false;         // one line went to the error log

  // Sets the answer together with the outputs it must produce and leaves code as it is, so a row
  // built by sends() still expects 0.
  Case& answers(std::string a, Texts o) {
    answer = std::move(a);
    out = std::move(o);
    // The modifiers return a reference to the temporary that sends() or refuses() made. That
    // temporary lives until the end of the full expression, so the list in cases() can copy the
    // finished row from it; a reference kept beyond that statement would dangle.
    return *this;
  }
  // States the outputs without an answer, mostly for what a failure leaves behind. The refused
  // CMD_74_0_0, for instance, must give six times "0".
  Case& gives(Texts o) {
    out = std::move(o);
    return *this;
  }
  // Replaces the "~" start values, for methods that read their outputs as well as write them. The
  // vector needs one entry for each output of the method, because it is handed to runMethod in
  // place of the one sized from the method's entry.
  Case& with(Texts o) {
    passedIn = std::move(o);
    return *this;
  }
  // The device refuses the request; the method returns `failure`.
  Case& refusedBy(int failure) {
    // The expected data field stays set, because the request does go out before the device turns
    // it down. That is how such a row differs from one built by refuses(), even where both return
    // the same code.
    deviceRefuses = true;
    code = failure;
    return *this;
  }
  // Asks for exactly one new line. Rows without it must add none, and that includes the rows in
  // which the device refuses the request.
  Case& logs() {
    logged = true;
    return *this;
  }
};

// A method that sends `data` and succeeds.
Case sends(std::string m, Texts in, std::string data) {
  Case c;
  c.method = std::move(m);
  c.in = std::move(in);
  // Assigning even an empty string engages the optional, so a row with data "" still demands one
  // request.
  c.sent = std::move(data);
  return c;
}
// A method whose checks refuse the inputs: `code`, nothing sent.
Case refuses(std::string m, Texts in, int code) {
  Case c;
  c.method = std::move(m);
  c.in = std::move(in);
  // The field sent is left at nullopt here, which makes the test insist that the check failed
  // before anything reached the device.
  c.code = code;
  return c;
}

// Sixteen characters, the length CMD_48_0_0 and CMD_96_0_0 accept. With substr(1) it drops to
// fifteen, which must give -48001 and -96001.
const std::string k16 = "1234567890123456";
// Twenty-five letters, A to Y, for the cutting rows. CMD_35_0_0 sends the first 20, A to T, after
// dropping the leading blanks; CMD_102_0_0 gets these plus "Z", 26 in all, and sends 24, A to X.
const std::string k25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
// Forty digits and five letters, longer than the limits it is used against. CMD_42_0_0 keeps 36
// characters. CMD_100_0_0 gets it behind a blank and sends that blank plus 39 digits, so the blank
// counts towards its 40 characters.
const std::string k45 = "0123456789012345678901234567890123456789ABCDE";

// Builds the rows afresh on each call. The failure codes begin with the command's number, and one
// code can stand for two causes: -44004 is returned for the unacceptable option "4" with a line
// count, and also when the device refuses the valid "5,3". The fields sent and logged keep such
// causes apart, so a new row should state them precisely.
std::vector<Case> cases() {
  // An expected output list must name all outputs of the method, as the vectors are compared
  // whole. In the first CMD_83_0_0 row the answer "2,1,,,,,9" has seven pieces, four of them
  // empty; laid over a to g it gives 2, 1, c, d, e, f, 9. In the CMD_106_0_0 rows both "30" and
  // "4" are sent as "15", while "25" and "5" go out unchanged.
  return {
      // No inputs, no answer; the exchange's code when the device refuses.
      sends("CMD_33_0_0", {}, ""),
      sends("CMD_33_0_0", {}, "").refusedBy(-33001),
      sends("CMD_39_0_0", {}, "").refusedBy(-39001),
      // The in/out text: sent as given, the answer stored back, also after a failure.
      sends("CMD_34_0_0", {"P"}, "P").answers("01.02.24", {"01.02.24"}),
      sends("CMD_34_0_0", {"P"}, "P").refusedBy(-34001).gives({""}),
      // Trimmed and cut texts.
      sends("CMD_35_0_0", {"  " + k25}, k25.substr(0, 20)),
      refuses("CMD_35_0_0", {" \t "}, -35001),
      sends("CMD_42_0_0", {k45}, k45.substr(0, 36)),
      sends("CMD_47_0_0", {"x"}, "x").refusedBy(-47001),
      // First character of the answer.
      sends("CMD_41_0_0", {}, "").answers("P123", {"P"}),
      sends("CMD_126_0_0", {}, "").answers("", {""}),
      // Whole answer; the code during the exchange, on failure and while storing differ.
      sends("CMD_43_0_0", {"a,b"}, "a,b").answers("x,y", {"x,y"}),
      sends("CMD_43_0_0", {"a"}, "a").refusedBy(-43082).gives({""}),
      // 44: optional line count and option; a failure keeps the last step's code.
      refuses("CMD_44_0_0", {"5", "4"}, -44004),
      refuses("CMD_44_0_0", {"100", ""}, -44002),
      refuses("CMD_44_0_0", {"0", ""}, -44002),
      refuses("CMD_44_0_0", {"5", "22"}, -44003),
      refuses("CMD_44_0_0", {"x", ""}, -44001).logs(),
      sends("CMD_44_0_0", {"", "4"}, ""),
      sends("CMD_44_0_0", {"5", "2"}, "5,2"),
      sends("CMD_44_0_0", {"", ""}, "").refusedBy(-44001),
      sends("CMD_44_0_0", {"5", ""}, "5").refusedBy(-44003),
      sends("CMD_44_0_0", {"5", "3"}, "5,3").refusedBy(-44004),
      // 48: lengths, integers through conversions (logged), fields of the answer.
      refuses("CMD_48_0_0", {k16.substr(1), "1", "1234", "1", ""}, -48001),
      refuses("CMD_48_0_0", {k16, "ab", "1234", "1", ""}, -48002).logs(),
      refuses("CMD_48_0_0", {k16, "33", "1234", "1", ""}, -48002),
      refuses("CMD_48_0_0", {k16, "1", "123", "1", ""}, -48003),
      refuses("CMD_48_0_0", {k16, "1", "12a4", "1", ""}, -48004).logs(),
      refuses("CMD_48_0_0", {k16, "1", "1234", "", ""}, -48005).logs(),
      refuses("CMD_48_0_0", {k16, "1", "1234", "123456", ""}, -48005),
      refuses("CMD_48_0_0", {k16, "1", "1234", "1", "1234567"}, -48006),
      refuses("CMD_48_0_0", {k16, "1", "1234", "1", "1x"}, -48006).logs(),
      sends("CMD_48_0_0", {k16, "32", "12345678", "12345", "123456"}, k16 + ",32,12345678,12345,123456")
          .answers("10,8,2", {"10", "8", "2"}),
      sends("CMD_48_0_0", {k16, "1", "1234", "1", ""}, k16 + ",1,1234,1").refusedBy(-48007).gives({"", "", ""}),
      // 50: dates only when both are given; "F" answers carry no data.
      sends("CMD_50_0_0", {"010124", ""}, ""),
      refuses("CMD_50_0_0", {"0101", "010124"}, -50001),
      refuses("CMD_50_0_0", {"01.01.2024", "0101202"}, -50002),
      sends("CMD_50_0_0", {"01.01.2024", "020124"}, "01.01.2024,020124").answers("F123", {"F", ""}),
      sends("CMD_50_0_0", {"", ""}, "").answers("P12345", {"P", "12345"}),
      // 51: one character; six fields.
      refuses("CMD_51_0_0", {""}, -51001),
      refuses("CMD_51_0_0", {"TT"}, -51001),
      sends("CMD_51_0_0", {"T"}, "T").answers("100.00,1,2,3,4,5,6", {"100.00", "1", "2", "3", "4", "5"}),
      sends("CMD_51_0_0", {"T"}, "T").refusedBy(-51002),
      // 52: sale; numbers are sent as given.
      sends("CMD_52_0_0", {"", "12", "2", ""}, "S12*2"),
      sends("CMD_52_0_0", {"-", "5", "", "-10.5"}, "S-5,-10.5"),
      sends("CMD_52_0_0", {"+", "5", "", "99"}, "S+5,99"),
      sends("CMD_52_0_0", {"", "5", "", "99.00004"}, "S5,99.00004"),
      refuses("CMD_52_0_0", {"", " ", "", ""}, -52001),
      refuses("CMD_52_0_0", {"x", "12", "", ""}, -52002),
      refuses("CMD_52_0_0", {"", "12", "123456789", ""}, -52003),
      refuses("CMD_52_0_0", {"", "12", "", "99.5"}, -52004),
      refuses("CMD_52_0_0", {"", "12", "", "-99.01"}, -52004),
      refuses("CMD_52_0_0", {"", "12", "", "1,5"}, -52004).logs(),
      refuses("CMD_52_0_0", {"", "12", "", "nan"}, -52004).logs(),
      sends("CMD_52_0_0", {"", "12", "", ""}, "S12").refusedBy(-52005),
      refuses("CMD_52_1_0", {" "}, -52101),
      refuses("CMD_52_1_0", {"VX"}, -52102),
      sends("CMD_52_1_0", {"VL"}, "VL").refusedBy(-52102),
      // 53: a paid mode outside the four is left out; first character and the rest.
      sends("CMD_53_0_0", {"X", "10.00"}, "10.00").answers("P12.50", {"P", "12.50"}),
      sends("CMD_53_0_0", {"D", ""}, "D").answers("R", {"R", ""}),
      sends("CMD_53_0_0", {"C", "5"}, "C5").refusedBy(-53003).gives({"", ""}),
      // 55: three lines, or six.
      refuses("CMD_55_0_0", {"1", "a", "b", "c", "d", " ", "f"}, -55005),
      refuses("CMD_55_0_0", {"1", "a", "b", "c", "d", "e", ""}, -55006),
      refuses("CMD_55_0_0", {" ", "a", "b", "c", "", "", ""}, -55001),
      refuses("CMD_55_0_0", {"1", "a", "b", " ", "", "", ""}, -55004),
      sends("CMD_55_0_0", {"1", "a ", "b", "c", "", "x", ""}, "1,a \tb\tc"),
      sends("CMD_55_0_0", {"1", "a", "b", "c", "d", "e", "f"}, "1,a\tb\tc\td\te\tf").refusedBy(-55007),
      sends("CMD_56_0_0", {}, "").answers("7,5,2", {"7", "5", "2"}),
      // 60, 61: trimmed texts.
      sends("CMD_60_0_0", {" A "}, "A"),
      refuses("CMD_60_0_0", {""}, -60001),
      refuses("CMD_61_0_0", {"", ""}, -61001),
      sends("CMD_61_0_0", {"", "12:00"}, "12:00"),
      sends("CMD_61_0_0", {"01.01.24", "12:00"}, "01.01.24 12:00").refusedBy(-61001),
      // Outputs kept where the answer has no piece (62, 76, 97, 99) or not emptied (86).
      sends("CMD_62_0_0", {}, "").answers("abc,def", {"abc"}),
      sends("CMD_62_0_0", {}, "").answers("", {"~"}),
      sends("CMD_76_0_0", {"1"}, "1").answers("1,2", {"1", "2", "~", "~"}),
      sends("CMD_76_0_0", {"1"}, "1").refusedBy(-76002).gives({"~", "~", "~", "~"}),
      sends("CMD_86_0_0", {}, "").answers("text", {"text"}),
      sends("CMD_86_0_0", {}, "").refusedBy(-86001).gives({"~"}),
      sends("CMD_97_0_0", {}, "").answers(",,17,,", {"~", "~", "17", "~", "~"}),
      sends("CMD_99_0_0", {}, "").refusedBy(-99002).gives({"~", "~"}),
      // Emptied outputs: an empty piece leaves its output empty; extra pieces are ignored.
      sends("CMD_64_0_0", {}, "")
          .answers("1,2,3,4,5,6,7,8,9,10,11,120124,x",
                   {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "120124"}),
      sends("CMD_68_0_0", {}, "").answers(",5", {"", "5"}),
      sends("CMD_81_0_0", {}, "").refusedBy(-81001).gives({"", ""}),
      // 69: the report type and its options.
      refuses("CMD_69_0_0", {"1", "", ""}, -69001),
      sends("CMD_69_0_0", {"0", "N", ""}, "0N"),
      sends("CMD_69_0_0", {"0", "N", "A"}, "0NA"),
      sends("CMD_69_0_0", {"0", "n", "A"}, "0A"),
      sends("CMD_69_0_0", {"2", "N", "A"}, "2").answers("5,,7", {"5", "", "7", "", "", "", "", "", "", "", "", "", ""}),
      // 70, 72: optional texts, not sent when blank.
      sends("CMD_70_0_0", {" "}, "").answers("0,100.00,5,1", {"0", "100.00", "5", "1"}),
      sends("CMD_72_0_0", {" 12"}, " 12").answers("0", {"0"}),
      // 73, 79: both numbers or dates given.
      refuses("CMD_73_0_0", {"1", "", "P"}, -73001),
      sends("CMD_73_0_0", {"1", "5", ""}, "1,5,"),
      refuses("CMD_79_0_0", {"", "010124"}, -79001),
      sends("CMD_79_0_0", {"010124", "020124"}, "010124,020124").refusedBy(-79001),
      sends("CMD_80_0_0", {""}, ""),
      sends("CMD_88_0_0", {"1,2"}, "1,2").refusedBy(-88001),
      // 74: the status bytes as decimals; "0" after any failure.
      refuses("CMD_74_0_0", {""}, -74001).gives({"0", "0", "0", "0", "0", "0"}),
      sends("CMD_74_0_0", {"X"}, "X").answers("ignored", {"128", "128", "128", "128", "128", "128"}),
      sends("CMD_74_0_0", {"W"}, "W").refusedBy(-74002).gives({"0", "0", "0", "0", "0", "0"}),
      // 83: the outputs are the values to set; only non-empty pieces overwrite them.
      sends("CMD_83_0_0", {"0"}, "")
          .with({"a", "b", "c", "d", "e", "f", "g"})
          .answers("2,1,,,,,9", {"2", "1", "c", "d", "e", "f", "9"}),
      sends("CMD_83_0_0", {"1"}, "2,1,18.00,,,,0").with({"2", "1", "18.00", "", "", "", "0"}).refusedBy(-83012),
      // 89, 90: fields; 90 cuts the comma pieces at blanks too and never fills FNAME.
      refuses("CMD_89_0_0", {" "}, -89001),
      sends("CMD_89_0_0", {" 1"}, " 1").answers("P,123", {"P", "123"}),
      refuses("CMD_90_0_0", {""}, -90001),
      sends("CMD_90_0_0", {"1"}, "1")
          .answers("1.00BH 01Jan24 1200,ABCD,SW01,10,SER1,FM1",
                   {"", "1.00BH", "01Jan24", "1200", "ABCD", "SW01", "10", "SER1", "FM1"}),
      sends("CMD_90_0_0", {"1"}, "1").answers("2.0", {"", "2.0", "~", "~", "~", "~", "~", "~", "~"}),
      // 91, 92: serial numbers of fixed shape.
      sends("CMD_91_0_0", {"10", "AB123450"}, "10,AB123450").answers("P,BIH", {"P", "BIH"}),
      refuses("CMD_91_0_0", {"10", "AB123455"}, -91004),
      refuses("CMD_91_0_0", {"10", "A1234560"}, -91004),
      refuses("CMD_91_0_0", {"10", "1B123450"}, -91003),
      refuses("CMD_91_0_0", {"10", "AB12345"}, -91002),
      refuses("CMD_91_0_0", {"11", "AB123450"}, -91001),
      sends("CMD_92_0_0", {"AB123456"}, "AB123456").answers("P", {"P"}),
      refuses("CMD_92_0_0", {"1B123456"}, -92002),
      refuses("CMD_92_0_0", {"A1123456"}, -92003),
      refuses("CMD_92_0_0", {""}, -92001),
      refuses("CMD_96_0_0", {k16.substr(1)}, -96001),
      sends("CMD_96_0_0", {k16}, k16).refusedBy(-96002),
      refuses("CMD_98_0_0", {"123456789012", "123456789012"}, -98001),
      refuses("CMD_98_0_0", {"1234567890123", "12345678901"}, -98002),
      sends("CMD_98_0_0", {"1234567890123", "123456789012"}, "1234567890123,123456789012").answers("P", {"P"}),
      // 100 to 106.
      refuses("CMD_100_0_0", {"  "}, -100001),
      sends("CMD_100_0_0", {" " + k45}, " " + k45.substr(0, 39)).refusedBy(-100003),
      refuses("CMD_101_0_0", {"33", "1234", "5678"}, -101003),
      refuses("CMD_101_0_0", {"0", "1234", "5678"}, -101002),
      refuses("CMD_101_0_0", {"x", "1234", "5678"}, -101001).logs(),
      refuses("CMD_101_0_0", {"1", "123", "5678"}, -101004),
      refuses("CMD_101_0_0", {"1", "123456789", "5678"}, -101005),
      refuses("CMD_101_0_0", {"1", "1234", " 567 "}, -101006),
      refuses("CMD_101_0_0", {"1", "1234", "123456789"}, -101007),
      sends("CMD_101_0_0", {"1", " 1234", "5678"}, "1, 1234,5678").refusedBy(-101008),
      refuses("CMD_102_0_0", {"1", "1234", " "}, -102006),
      refuses("CMD_102_0_0", {"+33", "1234", "Ana"}, -102003),
      sends("CMD_102_0_0", {"2", "1234", k25 + "Z"}, "2,1234," + k25.substr(0, 24)),
      sends("CMD_103_0_0", {}, "").answers("1,2,3,4,5,6", {"1", "2", "3", "4", "5", "6"}),
      refuses("CMD_104_0_0", {"-1", "1234"}, -104002),
      refuses("CMD_104_0_0", {"1", "123456789"}, -104005),
      sends("CMD_104_0_0", {"1", "1234"}, "1,1234").refusedBy(-104006),
      sends("CMD_105_0_0", {}, "").refusedBy(-105001),
      sends("CMD_106_0_0", {"30"}, "15"),
      sends("CMD_106_0_0", {"4"}, "15"),
      sends("CMD_106_0_0", {"25"}, "25"),
      refuses("CMD_106_0_0", {"2.5"}, -106001).logs(),
      sends("CMD_106_0_0", {"5"}, "5").refusedBy(-106003),
      // 107: the option's first character; the flag answer.
      refuses("CMD_107_0_0", {"A1", ""}, -107002),
      refuses("CMD_107_0_0", {"", "1"}, -107001),
      sends("CMD_107_0_0", {"P", "1,2"}, "P1,2").answers("P,abc", {"P", "abc"}),
      sends("CMD_107_0_0", {"x", ""}, "x").answers("P,", {"P", ""}),
      sends("CMD_107_0_0", {"f", ""}, "f").refusedBy(-107003),
      // 109, 122, 123: period reports; "F" answers carry no data and still give 0.
      sends("CMD_109_0_0", {"", "0101", ""}, ""),
      refuses("CMD_109_0_0", {"1", "010124", ""}, -109001),
      refuses("CMD_109_0_0", {"1", "0101", "010124"}, -109002),
      refuses("CMD_109_0_0", {"1", "010124", "0101"}, -109003),
      sends("CMD_109_0_0", {"1", "010124", "010124120000"}, "1,010124,010124120000").answers("F,xyz", {"F", ""}),
      sends("CMD_109_0_0", {"1", "010124", "020124"}, "1,010124,020124").answers("P,xyz", {"P", "xyz"}),
      sends("CMD_122_0_0", {"1", "010124", "020124"}, "1,010124,020124").refusedBy(-122004),
      refuses("CMD_122_0_0", {"1", "", "020124"}, -122001),
      sends("CMD_123_0_0", {"1", "010124", "020124"}, "1010124,020124"),
      refuses("CMD_123_0_0", {"1", "010124", "02012"}, -123003),
      sends("CMD_110_0_0", {}, "").answers("1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6", "7"}),
      refuses("CMD_111_0_0", {""}, -111001),
      sends("CMD_111_0_0", {" "}, " ").refusedBy(-111002),
      // 112: pieces at "," and ";".
      sends("CMD_112_0_0", {"3"}, "3")
          .answers("1;2;3,4;5;6,7;8,9;10,11;12,1234;Ana",
                   {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "1234", "Ana"}),
      // 114: fiscal memory by closures.
      refuses("CMD_114_0_0", {" ", "", ""}, -114001),
      refuses("CMD_114_0_0", {"1", "12", ""}, -114002),
      refuses("CMD_114_0_0", {"1", "a", ""}, -114003),
      refuses("CMD_114_0_0", {"1", "3", "5"}, -114004),
      refuses("CMD_114_0_0", {"1", "6", "x"}, -114005).logs(),
      sends("CMD_114_0_0", {"1", "6", "5"}, "1,6,5").answers("P,data", {"P", "data"}),
      sends("CMD_114_0_0", {"1", "9", ""}, "1,9").refusedBy(-114005),
      sends("CMD_114_0_0", {"1", "", "7"}, "1,7").refusedBy(-114002),
      refuses("CMD_114_1_0", {""}, -114101),
      refuses("CMD_114_1_0", {"x"}, -114102).logs(),
      sends("CMD_114_1_0", {"5"}, "5,0")
          .answers("P1;010124 1200,18,0,5,0,17", {"P", "010124 1200", "18", "0", "5", "0", "17"}),
      sends("CMD_114_1_0", {"5"}, "5,0").refusedBy(-114103),
      refuses("CMD_114_1_5", {"5", " "}, -114153),
      refuses("CMD_114_1_5", {"5", "y"}, -114154).logs(),
      sends("CMD_114_1_5", {"5", "7"}, "5,5,7").refusedBy(-114155),
      sends("CMD_114_1_5", {"5", "7"}, "5,5,7").answers("P;1,2,3,4,5,6", {"P", "1", "2", "3", "4", "5", "6"}),
      refuses("CMD_114_1_9", {""}, -114191),
      sends("CMD_114_1_9", {"5"}, "5,9").refusedBy(-114193).gives({"", "", "", "", "", ""}),
      // 115: header rows, read or written; ROW_DATA is the row to write.
      refuses("CMD_115_0_0", {"W", "3"}, -115005),
      refuses("CMD_115_0_0", {"R", "96"}, -115003),
      refuses("CMD_115_0_0", {"R", ""}, -115001),
      refuses("CMD_115_0_0", {"R", "x"}, -115002).logs(),
      refuses("CMD_115_0_0", {"", "3"}, -115004).with({""}),
      sends("CMD_115_0_0", {"", "3"}, "3,Header").with({"Header"}).answers("", {""}),
      sends("CMD_115_0_0", {"R", "0"}, "R0").with({"old"}).answers("Header", {"Header"}),
      sends("CMD_115_0_0", {"R", "95"}, "R95").with({"old"}).refusedBy(-115006).gives({"old"}),
      // 116 to 120: memory reads and flag answers.
      refuses("CMD_116_0_0", {" ", "4"}, -116001),
      refuses("CMD_118_0_0", {"100", ""}, -118002),
      sends("CMD_116_0_0", {"100", "4"}, "100,4").answers("0A0B", {"0A0B"}),
      refuses("CMD_117_0_0", {"x"}, -117002).logs(),
      sends("CMD_117_0_0", {"3"}, "3").refusedBy(-117003),
      refuses("CMD_119_0_0", {"A", "", ""}, -119002),
      sends("CMD_119_0_0", {"I", "1", ""}, "I,1").answers("P,1234", {"P", "1234"}),
      sends("CMD_119_0_0", {"R", "", "8"}, "R,8"),
      refuses("CMD_120_0_0", {"X", ""}, -120002),
      sends("CMD_120_0_0", {"F", "5"}, "F5"),
      sends("CMD_120_0_0", {"N", "5"}, "N"),
      sends("CMD_120_0_0", {"FX", "5"}, "FX").answers("F", {"F", ""}),
      refuses("CMD_125_0_0", {""}, -125001),
      sends("CMD_125_0_0", {"1"}, "1").refusedBy(-125002),
  };
}

// Runs the rows one after another on the same driver and simulator, so each pass first resets the
// records and faults, then sets up the device, calls the method by name and compares the code, the
// request, the outputs and the growth of the log. An EXPECT that fails lets the remaining checks
// and rows go on; an ASSERT that fails ends the whole test, and the rows after it do not run.
TEST_F(Kt630Test, CaseTableOverTheMethods) {
  int row = 0;
  for (const Case& c : cases()) {
    // Rows are numbered from 0 in the order of the list, so "row 0" is the first CMD_33_0_0 entry.
    // The number is needed because many rows share a method name.
    SCOPED_TRACE("row " + std::to_string(row++) + ": " + c.method);
    // The entry found supplies the command number expected in the request and the number of
    // outputs, so a row need not repeat them.
    const auto* m = legacy::kt630::findMethod(c.method);
    ASSERT_NE(m, nullptr);
    // The count of requests further down is meant for this row alone, so the records of earlier
    // rows have to go first.
    sim_.clear_records();
    // The refusal set below is persistent. It has to be lifted here, or a row that expects success
    // would fail after one that used refusedBy().
    sim_.clear_faults();
    if (c.deviceRefuses) sim_.set_persistent_fault(sim::Fault::nak());
    answerWith(c.answer);
    // A copy is taken, since the method writes into this vector while the row stays const. Without
    // passedIn its size comes from the method's entry: the four outputs of CMD_76_0_0 start as
    // "~", and the answer "1,2" turns them into 1, 2, ~, ~.
    std::vector<std::string> out = c.passedIn.value_or(std::vector<std::string>(m->outputs, "~"));
    // The log is not emptied between rows, so the line count is noted before the call and only the
    // difference is judged.
    const int logBefore = errorLogLines();

    EXPECT_EQ(fp_->runMethod(c.method, c.in, out), c.code);

    const auto got = requests();
    if (c.sent) {
      // Every attempt sends the same request: once, or REPEAT_COUNT times when refused.
      ASSERT_EQ(got.size(), c.deviceRefuses ? 2u : 1u);
      // Reading got[0] relies on the ASSERT above having ended the test if the list were empty.
      // Only the first attempt is compared in detail; for a repeat, just the count is checked.
      EXPECT_EQ(got[0].cmd, m->command);
      EXPECT_EQ(got[0].data, *c.sent);
    } else {
      EXPECT_TRUE(got.empty());
    }
    // Rows that name no outputs skip this, such as the refused CMD_51_0_0, where only the code,
    // the request and the log are checked.
    if (c.out) {
      EXPECT_EQ(out, *c.out);
    }
    // Compared with 0 as well as with 1, so an unexpected line in the log fails a row just as a
    // missing one does.
    EXPECT_EQ(errorLogLines() - logBefore, c.logged ? 1 : 0);
  }
}

// The case table only counts log lines; here the text is checked, using the conversion failure of
// "ab" that the table has as a logged row with code -48002.
TEST_F(Kt630Test, TheLogLineNamesTheMethodAndTheFailure) {
  std::string a, b, c;
  EXPECT_EQ(fp_->CMD_48_0_0(k16, "ab", "1234", "1", "", a, b, c), -48002);
  // The fixture keeps its folder as UTF-8 while errorLogPath takes UTF-16 and returns it, hence
  // the conversion in both directions. The file is found only if the driver logs to that same
  // folder.
  std::ifstream in(std::filesystem::path(platform::toUtf8(legacy::errorLogPath(platform::fromUtf8(logFolder_)))));
  std::string line;
  // Takes the first line of the file, so the failure above must be the first thing logged in this
  // folder.
  std::getline(in, line);
  // The leading colon is the one that closes the date and time in front of the message, so the
  // method's name must follow the time stamp directly.
  EXPECT_NE(line.find(":TKT630_BOSNA_01.CMD_48_0_0: "), std::string::npos) << line;
  // The rejected input has to appear in quotes, which lets a reader of the log see what value was
  // passed.
  EXPECT_NE(line.find("'ab'"), std::string::npos) << line;
}

// In a fresh home the project's log folder does not exist yet: the driver's error log makes
// it and gets its line.
TEST_F(Kt630Test, TheErrorLogIsWrittenInAFreshHome) {
  // The name is appended without a separator, so logFolder_ has to end in one for the new data
  // home to lie inside it.
  const std::string data = logFolder_ + "fresh-data";
  // Must come before projectLogFolder() is called, since the folder is worked out from this
  // variable. The object has to stay alive for the rest of the test.
  ScopedEnv env("XDG_DATA_HOME", data);
  const std::u16string folder = common::projectLogFolder();
  // An ASSERT, because going on with a folder outside the temporary data home would make the
  // driver write its log there.
  ASSERT_TRUE(platform::toUtf8(folder).starts_with(data + "/Log/")) << platform::toUtf8(folder);
  // Working out the path must not create the folder. If it already existed, the test would say
  // nothing about the driver making it.
  ASSERT_FALSE(std::filesystem::exists(platform::toUtf8(folder)));
  // Points the driver's error log at the fresh folder, which has to happen before the failing call
  // below.
  legacy::setUnitLogFolder(folder);
  std::string a, b, c;
  // The non-numeric "ab" is refused before any exchange, so the log line comes from the input
  // check and needs no answer from the device.
  EXPECT_EQ(fp_->CMD_48_0_0(k16, "ab", "1234", "1", "", a, b, c), -48002);
  std::ifstream in(platform::toUtf8(legacy::errorLogPath(folder)));
  std::vector<std::string> lines;
  // Collects all lines rather than the first, so that a second, unwanted line is noticed too.
  // getline removes the LF but leaves the CR of the line end, which is why the text is searched
  // and not compared whole.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Has to be an ASSERT, as lines[0] is read next and does not exist if the log could not be
  // opened or is empty.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(":TKT630_BOSNA_01.CMD_48_0_0: "), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace varnik::testing
