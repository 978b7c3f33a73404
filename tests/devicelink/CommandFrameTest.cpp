/*
 * Checks building and validating command frames: one golden stop-stream frame compared byte for
 * byte, the size and length cases where BuildFrame and MakeFrame produce nothing, and the checks
 * FrameIsSound applies to received word frames. FrameWords turns built bytes into the word view
 * the soundness check reads, so every soundness case starts as a built frame, sometimes altered
 * afterwards.
 */
#include "devicelink/protocol/CommandFrame.h"

#include "tests/support/LinkHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace devicelink;
using namespace corviktest;

// The expected bytes are fixed, so any change to how MakeFrame lays out a frame shows up here as a
// byte difference.
TEST(CommandFrame, StopStreamFrameHasExactGoldenBytes)
{
    const std::vector<uint8_t> expected = {0xA5, 0xF1, 0xAA, 0x55, 0x19, 0x00, 0x00, 0x10, 0x00, 0x00,
                                           0x00, 0x00, 0xBE, 0xF1, 0xAA, 0x65, 0x55, 0xF0, 0x55, 0xAA};
    EXPECT_EQ(MakeFrame(code::kStopStream), expected);
}

// BuildFrame returns the frame size, or 0 when it refuses. It refuses a two-part payload one word
// over the limit, a negative length, lengths of 6 bytes and of 4 plus 2 bytes, and a 23-byte
// buffer.
TEST(CommandFrame, BuilderRefusesBadLengthsAndWritesNothing)
{
    std::vector<uint8_t> big(kMaxFrameBytes, 0xEE);
    std::vector<uint8_t> payload(kMaxPayloadBytes + 4);
    // The largest payload fits the frame-sized buffer exactly.
    EXPECT_EQ(BuildFrame(big, 1, payload.data(), int32_t(kMaxPayloadBytes)), kMaxFrameBytes);
    std::fill(big.begin(), big.end(), 0xEE);
    EXPECT_EQ(BuildFrame(big, 1, payload.data(), int32_t(kMaxPayloadBytes) - 4, payload.data(), 8), 0u);
    EXPECT_EQ(BuildFrame(big, 1, payload.data(), -4), 0u);
    EXPECT_EQ(BuildFrame(big, 1, payload.data(), 6), 0u);
    EXPECT_EQ(BuildFrame(big, 1, payload.data(), 4, payload.data(), 2), 0u);
    std::vector<uint8_t> small(23);
    EXPECT_EQ(BuildFrame(small, 1, payload.data(), 4), 0u);
    // big was refilled after the one good build, so its untouched first byte shows that the
    // refused builds wrote nothing there.
    EXPECT_EQ(big[0], 0xEE);
    // The same bound through the word builder: n words fit, n + 1 do not.
    EXPECT_EQ(MakeFrame(1, std::vector<uint32_t>(kMaxPayloadBytes / 4)).size(), kMaxFrameBytes);
    EXPECT_TRUE(MakeFrame(1, std::vector<uint32_t>(kMaxPayloadBytes / 4 + 1)).empty());
}

TEST(CommandFrame, SoundnessChecksChecksumAndWordsActuallyPresent)
{
    const auto words = FrameWords;
    EXPECT_TRUE(FrameIsSound(words(MakeFrame(code::kHello))));

    auto bad = words(MakeFrame(code::kStatusReply, std::vector<uint32_t>{5}));
    EXPECT_TRUE(FrameIsSound(bad));
    // Flipping one bit of word 3 after the checksum was computed must make the frame unsound.
    bad[3] ^= 1;
    EXPECT_FALSE(FrameIsSound(bad));

    // A data reply one word short is dropped even when its checksum is right.
    const std::pair<uint32_t, size_t> shapes[] = {{code::kWideReadReply, 513}, {code::kStreamPacket, 101},
                                                  {code::kChannelBlock, 130},  {code::kSetBlocks, 68},
                                                  {code::kReadReply, 33},      {code::kMeasureBlock, 33},
                                                  {code::kFirmwareBank, 2}};
    // For each code, exactly the listed payload word count passes and one word fewer fails.
    for (auto [frameCode, need] : shapes) {
        EXPECT_TRUE(FrameIsSound(words(MakeFrame(frameCode, std::vector<uint32_t>(need)))));
        EXPECT_FALSE(FrameIsSound(words(MakeFrame(frameCode, std::vector<uint32_t>(need - 1)))));
    }
    // The bulk delivery needs 2 + 2m words for its count m, however large m claims to be.
    EXPECT_TRUE(FrameIsSound(words(MakeFrame(code::kChannelBulk, std::vector<uint32_t>{1, 2, 0, 0, 0, 0}))));
    EXPECT_FALSE(FrameIsSound(words(MakeFrame(code::kChannelBulk, std::vector<uint32_t>{1, 3, 0, 0, 0, 0}))));
    EXPECT_FALSE(FrameIsSound(words(MakeFrame(code::kChannelBulk, std::vector<uint32_t>{1, 0xFFFFFFFFu}))));
    EXPECT_FALSE(FrameIsSound(words(MakeFrame(code::kChannelBulk, std::vector<uint32_t>{1}))));
    // A lying length word is not believed.
    auto lying = words(MakeFrame(code::kReadReply, std::vector<uint32_t>(10)));
    // The length word claims 33 words and the checksum is recomputed over everything but the last
    // two words, so only the words actually present can reject the frame.
    lying[2] = 33 * 4;
    lying[lying.size() - 2] = FrameChecksum(std::span(lying).first(lying.size() - 2));
    EXPECT_FALSE(FrameIsSound(lying));
}

