#include "legacy/drivers/kt630/methods.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace varnik::legacy::kt630 {

namespace {

using S = std::string;

// The answer forms by name.
constexpr Answer kWhole{.form = Form::Whole};
constexpr Answer kFirst{.form = Form::First};
constexpr Answer kFields{.form = Form::Fields};
// First character, then the rest from the second character.
constexpr Answer kFirstAndRest{.form = Form::Rest};
// The flag answer: first character, and from the third character on.
constexpr Answer kFlag{.form = Form::Rest, .restFrom = 2};

// The data field is one input as given.
S sendInput0(const Call& c) { return c.in[0]; }

// 35, 42, 47: the text trimmed and cut; an empty text is refused.
template <int N, std::size_t Width>
S trimmedText(const Call& c) {
  c.check.require(-(N * 1000 + 1), !blank(c.in[0]));
  return cut(trim(c.in[0]), Width);
}

// 70, 72: an optional text, sent as given unless it is blank.
S unlessBlank(const Call& c) { return blank(c.in[0]) ? S() : c.in[0]; }

// A not-blank text sent as given (89), or refused with the method's first code.
template <int Code>
S notBlank(const Call& c) {
  c.check.require(Code, !blank(c.in[0]));
  return c.in[0];
}

// A text of exactly `Len` characters sent as given (90, 96).
template <int Code, std::size_t Len>
S exactLength(const Call& c) {
  c.check.require(Code, c.in[0].size() == Len);
  return c.in[0];
}

// A text that must not be empty (111, 125).
template <int Code>
S notEmpty(const Call& c) {
  c.check.require(Code, !c.in[0].empty());
  return c.in[0];
}

// Two texts that must both be given, joined by "," (79; 73 adds its option).
template <int Code>
S bothGiven(const Call& c) {
  c.check.require(Code, !c.in[0].empty() && !c.in[1].empty());
  return join(",", {c.in[0], c.in[1]});
}

// An operator code: an integer from 1 to 32, low and high refused apart when the codes
// differ (101, 102, 104) or with one code (48).
void operatorCode(const Call& c, const S& text, int notInt, int low, int high) {
  const int v = c.check.integer(notInt, text);
  c.check.require(low, v >= 1);
  c.check.require(high, v <= 32);
}

// A password of 4 to 8 characters after trimming.
void password(const Call& c, const S& text, int shortCode, int longCode) {
  const std::size_t n = trim(text).size();
  c.check.require(shortCode, n >= 4);
  c.check.require(longCode, n <= 8);
}

// 109, 122, 123: with an option, both dates given and of 6 or 12 characters; without one,
// nothing is checked and nothing sent. `glued`: the option runs into the start date.
template <int N, bool Glued>
S optionAndPeriod(const Call& c) {
  const S& option = c.in[0];
  const S& start = c.in[1];
  const S& end = c.in[2];
  if (option.empty()) return S();
  const auto dateLength = [](const S& d) { return d.size() == 6 || d.size() == 12; };
  c.check.require(-(N * 1000 + 1), !start.empty() && !end.empty());
  c.check.require(-(N * 1000 + 2), dateLength(start));
  c.check.require(-(N * 1000 + 3), dateLength(end));
  return Glued ? option + start + "," + end : join(",", {option, start, end});
}
// The answer of 109, 122, 123: first character, and from the third unless it is "F".
constexpr Answer kPeriodAnswer{.form = Form::Rest, .restFrom = 2, .restUnlessF = true};

// 116, 118: address and byte count, both not blank.
template <int N>
S addressAndBytes(const Call& c) {
  c.check.require(-(N * 1000 + 1), !blank(c.in[0]));
  c.check.require(-(N * 1000 + 2), !blank(c.in[1]));
  return join(",", {c.in[0], c.in[1]});
}

// 114_1_k: the closure (and for k = 5..8 the second closure) as integers, then k.
S closureReport(const Call& c) {
  const int k = c.method.variant;
  const bool two = k >= 5 && k <= 8;
  const S& c1 = c.in[0];
  c.check.require(code114(k, 1), !blank(c1));
  c.check.integer(code114(k, 2), c1);
  S data = c1 + "," + std::to_string(k);
  if (!two) return data;
  const S& c2 = c.in[1];
  c.check.require(code114(k, 3), !blank(c2));
  c.check.integer(code114(k, 4), c2);
  return data + "," + c2;
}

Method closureReportMethod(int k) {
  static constexpr std::string_view kNames[] = {"CMD_114_1_0", "CMD_114_1_1", "CMD_114_1_2", "CMD_114_1_3",
                                                "CMD_114_1_4", "CMD_114_1_5", "CMD_114_1_6", "CMD_114_1_7",
                                                "CMD_114_1_8", "CMD_114_1_9"};
  // Outputs after F_RESULT: date and five rates (0), six counters (1, 5), five and five
  // totals (2-4, 6-8), five rates (9).
  static constexpr std::size_t kOutputs[] = {7, 7, 11, 11, 11, 7, 11, 11, 11, 6};
  const bool two = k >= 5 && k <= 8;
  const int last = two ? 4 : 2;
  return Method{
      .name = kNames[k],
      .command = 114,
      .inputs = two ? 2u : 1u,
      .outputs = kOutputs[k],
      .build = closureReport,
      .codes = {.exchange = code114(k, last + 1), .split = code114(k, last + 2), .store = code114(k, last + 3)},
      .answer = {.form = Form::Fields, .sep2 = ";", .firstCharOfPiece0 = true},
      .variant = k};
}

std::vector<Method> buildTable() {
  std::vector<Method> t = {
      // --- 33 to 56 ---
      {.name = "CMD_33_0_0", .command = 33, .codes = {.exchange = -33001}},
      {.name = "CMD_34_0_0", .command = 34, .inputs = 1, .outputs = 1, .build = sendInput0,
       .codes = {.exchange = -34001}, .answer = {.form = Form::Whole, .alsoOnFailure = true}},
      {.name = "CMD_35_0_0", .command = 35, .inputs = 1, .build = trimmedText<35, 20>,
       .codes = {.exchange = -35001}},
      {.name = "CMD_38_0_0", .command = 38, .codes = {.exchange = -38001}},
      {.name = "CMD_39_0_0", .command = 39, .codes = {.exchange = -39001}},
      {.name = "CMD_41_0_0", .command = 41, .outputs = 1, .codes = {.exchange = -41001}, .answer = kFirst},
      {.name = "CMD_42_0_0", .command = 42, .inputs = 1, .build = trimmedText<42, 36>,
       .codes = {.exchange = -42001}},
      {.name = "CMD_43_0_0", .command = 43, .inputs = 1, .outputs = 1, .build = sendInput0,
       .codes = {.exchange = -43081, .failed = -43082, .split = -43083}, .answer = kWhole},
      {.name = "CMD_44_0_0", .command = 44, .inputs = 2,
       .build = [](const Call& c) -> S {
         const S& lines = c.in[0];
         const S& option = c.in[1];
         c.check.at(-44001);
         if (lines.empty()) return S();
         const int n = c.check.integer(-44001, lines);
         c.check.require(-44002, n >= 1 && n <= 99);
         c.check.at(-44003);
         if (option.empty()) return lines;
         c.check.require(-44003, option.size() == 1);
         c.check.require(-44004, oneOf(option, {"0", "1", "2", "3"}));
         return lines + "," + option;
       }},
      {.name = "CMD_45_0_0", .command = 45, .outputs = 1, .codes = {.exchange = -45001}, .answer = kFirst},
      {.name = "CMD_47_0_0", .command = 47, .inputs = 1, .build = trimmedText<47, 20>,
       .codes = {.exchange = -47001}},
      {.name = "CMD_48_0_0", .command = 48, .inputs = 5, .outputs = 3,
       .build = [](const Call& c) -> S {
         const S& iosa = c.in[0];
         const S& opCode = c.in[1];
         const S& opPwd = c.in[2];
         const S& till = c.in[3];
         const S& recNo = c.in[4];
         c.check.require(-48001, iosa.size() == 16);
         operatorCode(c, opCode, -48002, -48002, -48002);
         c.check.require(-48003, opPwd.size() >= 4 && opPwd.size() <= 8);
         c.check.integer(-48004, opPwd);
         c.check.integer(-48005, till);
         c.check.require(-48005, till.size() <= 5);
         if (!recNo.empty()) {
           c.check.integer(-48006, recNo);
           c.check.require(-48006, recNo.size() <= 6);
         }
         return join(",", {iosa, opCode, opPwd, till}) + opt(",", recNo);
       },
       .codes = {.exchange = -48007, .split = -48003}, .answer = kFields},
      {.name = "CMD_50_0_0", .command = 50, .inputs = 2, .outputs = 2,
       .build = [](const Call& c) -> S {
         const S& start = c.in[0];
         const S& end = c.in[1];
         if (start.empty() || end.empty()) return S();
         c.check.require(-50001, start.size() == 6 || start.size() == 10);
         c.check.require(-50002, end.size() == 6 || end.size() == 10);
         return start + "," + end;
       },
       .codes = {.exchange = -50003}, .answer = {.form = Form::Rest, .restUnlessF = true}},
      {.name = "CMD_51_0_0", .command = 51, .inputs = 1, .outputs = 6,
       .build = [](const Call& c) -> S {
         c.check.require(-51001, c.in[0].size() == 1);
         return c.in[0];
       },
       .codes = {.exchange = -51002, .split = -51003}, .answer = kFields},
      {.name = "CMD_52_0_0", .command = 52, .inputs = 4,
       .build = [](const Call& c) -> S {
         const S& sign = c.in[0];
         const S& plu = c.in[1];
         const S& qwan = c.in[2];
         const S& perc = c.in[3];
         c.check.require(-52001, !blank(plu));
         c.check.require(-52002, oneOf(sign, {"", "+", "-"}));
         c.check.require(-52003, qwan.size() <= 8);
         if (!perc.empty()) {
           c.check.at(-52004);
           // A currency value: four decimals.
           const double p = std::nearbyint(Checks::toNumber(perc) * 10000) / 10000;
           c.check.require(-52004, p >= -99 && p <= 99);
         }
         return "S" + sign + plu + opt("*", qwan) + opt(",", perc);
       },
       .codes = {.exchange = -52005}},
      {.name = "CMD_52_1_0", .command = 52, .inputs = 1,
       .build = [](const Call& c) -> S {
         c.check.require(-52101, !blank(c.in[0]));
         c.check.require(-52102, oneOf(c.in[0], {"VF", "VL"}));
         return c.in[0];
       },
       .codes = {.exchange = -52102}},
      {.name = "CMD_53_0_0", .command = 53, .inputs = 2, .outputs = 2,
       .build = [](const Call& c) -> S {
         c.check.at(-53001);
         const S mode = oneOf(c.in[0], {"P", "D", "C", "V"}) ? c.in[0] : S();
         c.check.at(-53002);
         return mode + c.in[1];
       },
       .codes = {.exchange = -53003, .split = -53004}, .answer = kFirstAndRest},
      {.name = "CMD_55_0_0", .command = 55, .inputs = 7,
       .build = [](const Call& c) -> S {
         for (int i = 0; i < 4; ++i) c.check.require(-55001 - i, !blank(c.in[i]));
         S data = c.in[0] + "," + join("\t", {c.in[1], c.in[2], c.in[3]});
         if (blank(c.in[4])) return data;
         c.check.require(-55005, !blank(c.in[5]));
         c.check.require(-55006, !blank(c.in[6]));
         return data + "\t" + join("\t", {c.in[4], c.in[5], c.in[6]});
       },
       .codes = {.exchange = -55007}},
      {.name = "CMD_56_0_0", .command = 56, .outputs = 3, .codes = {.exchange = -56001, .split = -56002},
       .answer = kFields},

      // --- 60 to 99 ---
      {.name = "CMD_60_0_0", .command = 60, .inputs = 1,
       .build = [](const Call& c) -> S {
         c.check.require(-60001, !blank(c.in[0]));
         return trim(c.in[0]);
       },
       .codes = {.exchange = -60001}},
      {.name = "CMD_61_0_0", .command = 61, .inputs = 2,
       .build = [](const Call& c) -> S {
         const S data = trim(c.in[0] + " " + c.in[1]);
         c.check.require(-61001, !data.empty());
         return data;
       },
       .codes = {.exchange = -61001}},
      {.name = "CMD_62_0_0", .command = 62, .outputs = 1, .codes = {.exchange = -62001}, .answer = kFields,
       .clear = Clear::None},
      {.name = "CMD_63_0_0", .command = 63, .codes = {.exchange = -63001}},
      {.name = "CMD_64_0_0", .command = 64, .outputs = 12, .codes = {.exchange = -64002, .split = -64004},
       .answer = kFields},
      {.name = "CMD_65_0_0", .command = 65, .outputs = 11, .codes = {.exchange = -65002, .split = -65004},
       .answer = kFields},
      {.name = "CMD_68_0_0", .command = 68, .outputs = 2, .codes = {.exchange = -68001, .split = -68003},
       .answer = kFields},
      {.name = "CMD_69_0_0", .command = 69, .inputs = 3, .outputs = 13,
       .build = [](const Call& c) -> S {
         const S& type = c.in[0];
         c.check.require(-69001, oneOf(type, {"0", "2"}));
         if (type != "0") return type;
         return type + (c.in[1] == "N" ? "N" : "") + (c.in[2] == "A" ? "A" : "");
       },
       .codes = {.exchange = -69002, .split = -69003}, .answer = kFields},
      {.name = "CMD_70_0_0", .command = 70, .inputs = 1, .outputs = 4, .build = unlessBlank,
       .codes = {.exchange = -70002, .split = -70003}, .answer = kFields},
      {.name = "CMD_71_0_0", .command = 71, .codes = {.exchange = -71001}},
      {.name = "CMD_72_0_0", .command = 72, .inputs = 1, .outputs = 1, .build = unlessBlank,
       .codes = {.exchange = -72002, .split = -72003}, .answer = kFields},
      {.name = "CMD_73_0_0", .command = 73, .inputs = 3,
       .build = [](const Call& c) -> S { return bothGiven<-73001>(c) + "," + c.in[2]; },
       .codes = {.exchange = -73001}},
      {.name = "CMD_74_0_0", .command = 74, .inputs = 1, .outputs = 6,
       .build = [](const Call& c) -> S {
         c.check.require(-74001, oneOf(c.in[0], {"W", "X"}));
         return c.in[0];
       },
       .codes = {.exchange = -74002}, .answer = {.form = Form::Status}, .clear = Clear::Zero},
      {.name = "CMD_76_0_0", .command = 76, .inputs = 1, .outputs = 4, .build = sendInput0,
       .codes = {.exchange = -76001, .failed = -76002, .split = -76004}, .answer = kFields,
       .clear = Clear::None},
      {.name = "CMD_79_0_0", .command = 79, .inputs = 2, .build = bothGiven<-79001>,
       .codes = {.exchange = -79001}},
      {.name = "CMD_80_0_0", .command = 80, .inputs = 1, .build = sendInput0, .codes = {.exchange = -80001}},
      {.name = "CMD_81_0_0", .command = 81, .outputs = 2, .codes = {.exchange = -81001, .split = -81002},
       .answer = kFields},
      // The outputs are also the values to set; the boolean input is "1" for true.
      {.name = "CMD_83_0_0", .command = 83, .inputs = 1, .outputs = 7,
       .build = [](const Call& c) -> S {
         if (c.in[0] != "1") return S();
         const auto& o = c.out;
         return join(",", {o[0], o[1], o[2], o[3], o[4], o[5], o[6]});
       },
       .codes = {.exchange = -83011, .failed = -83012, .split = -83014}, .answer = kFields,
       .clear = Clear::None, .label = "CMD_83_0_1"},
      {.name = "CMD_86_0_0", .command = 86, .outputs = 1, .codes = {.exchange = -86001}, .answer = kWhole,
       .clear = Clear::None},
      {.name = "CMD_87_0_0", .command = 87, .codes = {.exchange = -87001}},
      {.name = "CMD_88_0_0", .command = 88, .inputs = 1, .build = sendInput0, .codes = {.exchange = -88001}},
      {.name = "CMD_89_0_0", .command = 89, .inputs = 1, .outputs = 2, .build = notBlank<-89001>,
       .codes = {.exchange = -89002, .split = -89003}, .answer = kFields},
      // FNAME (output 0) is emptied and never filled; the pieces go to the other eight.
      {.name = "CMD_90_0_0", .command = 90, .inputs = 1, .outputs = 9, .build = exactLength<-90001, 1>,
       .codes = {.exchange = -90002, .split = -90003},
       .answer = {.form = Form::Fields, .sep2 = " ", .firstOut = 1}, .clear = Clear::First},
      {.name = "CMD_91_0_0", .command = 91, .inputs = 2, .outputs = 2,
       .build = [](const Call& c) -> S {
         const S& serial = c.in[1];
         c.check.require(-91001, c.in[0] == "10");
         c.check.require(-91002, serial.size() == 8);
         c.check.require(-91003, !isDigit(charAt(serial, 0)));
         c.check.require(-91004, !isDigit(charAt(serial, 1)));
         c.check.require(-91004, charAt(serial, 7) == '0');
         return c.in[0] + "," + serial;
       },
       .codes = {.exchange = -91005, .split = -91006}, .answer = kFields},
      {.name = "CMD_92_0_0", .command = 92, .inputs = 1, .outputs = 1,
       .build = [](const Call& c) -> S {
         const S& fm = c.in[0];
         c.check.require(-92001, fm.size() == 8);
         c.check.require(-92002, !isDigit(charAt(fm, 0)));
         c.check.require(-92003, !isDigit(charAt(fm, 1)));
         return fm;
       },
       .codes = {.exchange = -92004, .split = -92005}, .answer = kFields},
      {.name = "CMD_96_0_0", .command = 96, .inputs = 1, .outputs = 1, .build = exactLength<-96001, 16>,
       .codes = {.exchange = -96002, .split = -96003}, .answer = kFields},
      {.name = "CMD_97_0_0", .command = 97, .outputs = 5,
       .codes = {.exchange = -97001, .failed = -97002, .split = -97004}, .answer = kFields,
       .clear = Clear::None},
      {.name = "CMD_98_0_0", .command = 98, .inputs = 2, .outputs = 1,
       .build = [](const Call& c) -> S {
         c.check.require(-98001, c.in[0].size() == 13);
         c.check.require(-98002, c.in[1].size() == 12);
         return c.in[0] + "," + c.in[1];
       },
       .codes = {.exchange = -98003, .split = -98004}, .answer = kFields},
      {.name = "CMD_99_0_0", .command = 99, .outputs = 2,
       .codes = {.exchange = -99001, .failed = -99002, .split = -99004}, .answer = kFields,
       .clear = Clear::None},

      // --- 100 to 126 ---
      {.name = "CMD_100_0_0", .command = 100, .inputs = 1,
       .build = [](const Call& c) -> S {
         c.check.require(-100001, !blank(c.in[0]));
         c.check.at(-100002);
         return cut(c.in[0], 40);
       },
       .codes = {.exchange = -100003}},
      {.name = "CMD_101_0_0", .command = 101, .inputs = 3,
       .build = [](const Call& c) -> S {
         operatorCode(c, c.in[0], -101001, -101002, -101003);
         password(c, c.in[1], -101004, -101005);
         password(c, c.in[2], -101006, -101007);
         return join(",", {c.in[0], c.in[1], c.in[2]});
       },
       .codes = {.exchange = -101008}},
      {.name = "CMD_102_0_0", .command = 102, .inputs = 3,
       .build = [](const Call& c) -> S {
         operatorCode(c, c.in[0], -102001, -102002, -102003);
         password(c, c.in[1], -102004, -102005);
         c.check.require(-102006, !blank(c.in[2]));
         return join(",", {c.in[0], c.in[1], cut(c.in[2], 24)});
       },
       .codes = {.exchange = -102007}},
      {.name = "CMD_103_0_0", .command = 103, .outputs = 6, .codes = {.exchange = -103001, .split = -103003},
       .answer = kFields},
      {.name = "CMD_104_0_0", .command = 104, .inputs = 2,
       .build = [](const Call& c) -> S {
         operatorCode(c, c.in[0], -104001, -104002, -104003);
         password(c, c.in[1], -104004, -104005);
         return c.in[0] + "," + c.in[1];
       },
       .codes = {.exchange = -104006}},
      {.name = "CMD_105_0_0", .command = 105, .codes = {.exchange = -105001}},
      {.name = "CMD_106_0_0", .command = 106, .inputs = 1,
       .build = [](const Call& c) -> S {
         const int ms = c.check.integer(-106001, c.in[0]);
         return ms >= 5 && ms <= 25 ? c.in[0] : S("15");
       },
       .codes = {.exchange = -106003}},
      {.name = "CMD_107_0_0", .command = 107, .inputs = 2, .outputs = 2,
       .build = [](const Call& c) -> S {
         c.check.require(-107001, !blank(c.in[0]));
         c.check.require(-107002, startsWithOneOf(c.in[0], "DFILNPRXflnpx"));
         return c.in[0] + c.in[1];
       },
       .codes = {.exchange = -107003}, .answer = kFlag},
      {.name = "CMD_109_0_0", .command = 109, .inputs = 3, .outputs = 2, .build = optionAndPeriod<109, false>,
       .codes = {.exchange = -109004}, .answer = kPeriodAnswer, .label = "C_109_0_0"},
      {.name = "CMD_110_0_0", .command = 110, .outputs = 7, .codes = {.exchange = -110001, .split = -110002},
       .answer = kFields},
      {.name = "CMD_111_0_0", .command = 111, .inputs = 1, .build = notEmpty<-111001>,
       .codes = {.exchange = -111002}},
      {.name = "CMD_112_0_0", .command = 112, .inputs = 1, .outputs = 14, .build = sendInput0,
       .codes = {.exchange = -112002, .split = -112004}, .answer = {.form = Form::Fields, .sep2 = ";"}},
      // A failed exchange keeps the code of the last step: -114005 with a report type,
      // -114002 without.
      {.name = "CMD_114_0_0", .command = 114, .inputs = 3, .outputs = 2,
       .build = [](const Call& c) -> S {
         const S& c1 = c.in[0];
         const S& type = c.in[1];
         const S& c2 = c.in[2];
         c.check.require(-114001, !blank(c1));
         c.check.at(-114002);
         if (!type.empty()) {
           c.check.require(-114002, type.size() == 1);
           c.check.require(-114003, isDigit(type[0]));
           if (oneOf(type, {"5", "6", "7", "8"}))
             c.check.integer(-114005, c2);
           else
             c.check.require(-114004, c2.empty());
           c.check.at(-114005);
         }
         return c1 + opt(",", type) + opt(",", c2);
       },
       .answer = kFlag},
  };
  for (int k = 0; k <= 9; ++k) t.push_back(closureReportMethod(k));
  const std::vector<Method> rest = {
      // ROW_DATA (output 0) is the row to write and receives the answer.
      {.name = "CMD_115_0_0",
       .command = 115,
       .inputs = 2,
       .outputs = 1,
       .build = [](const Call& c) -> S {
         const S& option = c.in[0];
         const S& row = c.in[1];
         c.check.require(-115001, !row.empty());
         const int n = c.check.integer(-115002, row);
         c.check.require(-115003, n >= 0 && n <= 95);
         if (!option.empty()) {
           c.check.require(-115005, option == "R");
           return option + row;
         }
         c.check.require(-115004, !c.out[0].empty());
         return row + "," + c.out[0];
       },
       .codes = {.exchange = -115006},
       .answer = kWhole,
       .clear = Clear::None},
      {.name = "CMD_116_0_0",
       .command = 116,
       .inputs = 2,
       .outputs = 1,
       .build = addressAndBytes<116>,
       .codes = {.exchange = -116003},
       .answer = kWhole},
      {.name = "CMD_117_0_0",
       .command = 117,
       .inputs = 1,
       .outputs = 1,
       .build = [](const Call& c) -> S {
         c.check.require(-117001, !blank(c.in[0]));
         c.check.integer(-117002, c.in[0]);
         return c.in[0];
       },
       .codes = {.exchange = -117003},
       .answer = kWhole},
      {.name = "CMD_118_0_0",
       .command = 118,
       .inputs = 2,
       .outputs = 1,
       .build = addressAndBytes<118>,
       .codes = {.exchange = -118003},
       .answer = kWhole},
      {.name = "CMD_119_0_0",
       .command = 119,
       .inputs = 3,
       .outputs = 2,
       .build = [](const Call& c) -> S {
         c.check.require(-119001, !blank(c.in[0]));
         c.check.require(-119002, startsWithOneOf(c.in[0], "IR"));
         return c.in[0] + opt(",", c.in[1]) + opt(",", c.in[2]);
       },
       .codes = {.exchange = -119003},
       .answer = kFlag},
      {.name = "CMD_120_0_0",
       .command = 120,
       .inputs = 2,
       .outputs = 2,
       .build = [](const Call& c) -> S {
         c.check.require(-120001, !blank(c.in[0]));
         c.check.require(-120002, startsWithOneOf(c.in[0], "FN"));
         return c.in[0] + (c.in[0] == "F" ? c.in[1] : S());
       },
       .codes = {.exchange = -120003},
       .answer = kFlag},
      {.name = "CMD_122_0_0",
       .command = 122,
       .inputs = 3,
       .outputs = 2,
       .build = optionAndPeriod<122, false>,
       .codes = {.exchange = -122004},
       .answer = kPeriodAnswer,
       .label = "C_122_0_0"},
      {.name = "CMD_123_0_0",
       .command = 123,
       .inputs = 3,
       .outputs = 2,
       .build = optionAndPeriod<123, true>,
       .codes = {.exchange = -123004},
       .answer = kPeriodAnswer,
       .label = "C_123_0_0"},
      {.name = "CMD_125_0_0",
       .command = 125,
       .inputs = 1,
       .build = notEmpty<-125001>,
       .codes = {.exchange = -125002},
       .label = "C_125_0_0"},
      {.name = "CMD_126_0_0", .command = 126, .outputs = 1, .codes = {.exchange = -126001}, .answer = kFirst},
  };
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}

}  // namespace

const std::vector<Method>& methods() {
  static const std::vector<Method> table = buildTable();
  return table;
}

const Method* findMethod(std::string_view name) {
  const auto& t = methods();
  const auto it = std::find_if(t.begin(), t.end(), [&](const Method& m) { return m.name == name; });
  return it == t.end() ? nullptr : &*it;
}

}  // namespace varnik::legacy::kt630
