#include <gtest/gtest.h>

#include <string>

#include "picture/decoder/DecoderReply.h"

namespace {

TEST(DecoderReplyTest, WhatTheHelperWritesIsReadBack) {
  DecoderReply reply;
  ASSERT_TRUE(DecoderReply::Parse(DecoderReply::Decoded(true, QSize(174, 98), QSize(4000, 2250)), reply));
  EXPECT_TRUE(reply.decoded);
  EXPECT_TRUE(reply.alpha);
  EXPECT_EQ(reply.size, QSize(174, 98));
  EXPECT_EQ(reply.stored, QSize(4000, 2250));
  ASSERT_TRUE(DecoderReply::Parse(DecoderReply::Refused("picture of 1000000x18 refused"), reply));
  EXPECT_FALSE(reply.decoded);
  EXPECT_EQ(reply.refusal, "picture of 1000000x18 refused");
}

struct ReplyCase {
  const char* name;
  std::string text;
  bool parses;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class DecoderReplyParseTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DecoderReplyParseTest, OnlyAWholeReplyParses) {
  DecoderReply reply;
  EXPECT_EQ(DecoderReply::Parse(GetParam().text, reply), GetParam().parses);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecoderReplyParseTest,
    ::testing::Values(ReplyCase{"Decoded", "decoded rgb32 10 20 30 40\n", true},
                      ReplyCase{"WithoutItsEnd", "decoded rgb32 10 20 30 40", false},
                      ReplyCase{"AFieldShort", "decoded rgb32 10 20 30\n", false},
                      ReplyCase{"AFieldMore", "decoded rgb32 10 20 30 40 50\n", false},
                      ReplyCase{"AnotherFormat", "decoded mono 10 20 30 40\n", false},
                      ReplyCase{"ANumberBeyondAnInt", "decoded rgb32 99999999999 20 30 40\n", false},
                      ReplyCase{"NotANumber", "decoded rgb32 ten 20 30 40\n", false},
                      ReplyCase{"AnEmptyRefusal", "refused \n", false},
                      ReplyCase{"AnotherWord", "shown rgb32 10 20 30 40\n", false},
                      ReplyCase{"Nothing", "", false}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST(DecoderReplyTest, ARefusalIsCutToBoundedPrintableText) {
  DecoderReply reply;
  ASSERT_TRUE(DecoderReply::Parse("refused \033[2J" + std::string(10000, 'x') + "\n", reply));
  EXPECT_EQ(reply.refusal.size(), DecoderReply::kMaxReasonBytes);
  EXPECT_EQ(reply.refusal.substr(0, 4), "?[2J");
}

}  // namespace
