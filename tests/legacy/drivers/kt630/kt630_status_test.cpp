// The KT630 status bits: which bits of an answer's status bytes are kept, their texts, and
// that no status bit makes a command fail.
#include <string>

#include "legacy/drivers/kt630/kt630_fixture.hpp"

namespace varnik::testing {
namespace {

std::string bits(const legacy::TKT630_BOSNA_01& fp, int byte) {
  std::string s;
  for (int bit = 7; bit >= 0; --bit) s += fp.ERROR_SWITCHES[byte][bit].SW_VAL ? '1' : '0';
  return s;
}

TEST_F(Kt630Test, StatusBitsKeepBitsZeroToSixAndByteThreeBitsZeroToFive) {
  sim_.set_status_bytes(std::string("\x80\x7F\xFF\xFF\x01\x40", 6));
  std::string s[6];
  EXPECT_EQ(fp_->CMD_74_0_0("X", s[0], s[1], s[2], s[3], s[4], s[5]), 0);
  EXPECT_EQ(s[0] + " " + s[1] + " " + s[2] + " " + s[3] + " " + s[4] + " " + s[5], "128 127 255 255 1 64");
  EXPECT_EQ(bits(*fp_, 0), "00000000");
  EXPECT_EQ(bits(*fp_, 1), "01111111");
  EXPECT_EQ(bits(*fp_, 2), "01111111");
  EXPECT_EQ(bits(*fp_, 3), "00111111");
  EXPECT_EQ(bits(*fp_, 4), "00000001");
  EXPECT_EQ(bits(*fp_, 5), "01000000");
}

TEST_F(Kt630Test, ErrorBitsStillGiveResultZeroAtTheFirstAttempt) {
  // Syntax error, general error, no paper, fiscal memory full and read-only.
  sim_.set_status_bytes(std::string("\xA1\x82\x81\x80\x90\x81", 6));
  EXPECT_EQ(fp_->CMD_33_0_0(), 0);
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_TRUE(fp_->ERROR_SWITCHES[0][0].SW_VAL);
  EXPECT_TRUE(fp_->ERROR_SWITCHES[4][4].SW_VAL);
  EXPECT_TRUE(fp_->FLastErrorMessage.empty());
}

TEST_F(Kt630Test, StatusBitTexts) {
  EXPECT_EQ(fp_->GET_MSG(0, 0), u"#Incoming data has syntax error");
  EXPECT_EQ(fp_->GET_MSG(0, 1), u"# Code of incoming command is invalid");
  EXPECT_EQ(fp_->GET_MSG(2, 6), u"Open voucher type is \"Reclamation\"");
  EXPECT_EQ(fp_->GET_MSG(3, 3), u"SW5 state. Enables the \u201Ctransparent display\u201D mode");
  EXPECT_EQ(fp_->GET_MSG(4, 5), u"OR of all mistakes marked by \u2018*\u2019 from bytes 4 and 5");
  EXPECT_EQ(fp_->GET_MSG(5, 0), u"* The fiscal memory is in the \u201Cread-only\u201D mode");
  EXPECT_EQ(fp_->GET_MSG(5, 7), u"Reserved");
  EXPECT_EQ(fp_->GET_MSG(6, 0), u"");
  EXPECT_EQ(fp_->GET_MSG(0, 8), u"");
  EXPECT_EQ(fp_->GET_MSG(-1, 0), u"");
  for (const auto& byte : fp_->ERROR_SWITCHES)
    for (const auto& bit : byte) {
      EXPECT_FALSE(bit.ERR_MSG.empty());
      EXPECT_TRUE(bit.ERR_MEN.empty());
      EXPECT_FALSE(bit.toCheckForError);
    }
}

}  // namespace
}  // namespace varnik::testing
