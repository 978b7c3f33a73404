/*
 * Exercises CorvikUSBDrv over a FakeTransport. Each test connects through Attach or
 * ConnectAfterReads with a script that answers commands, then queues reply frames, hooks writes or
 * scripts read results to drive the receive thread, and waits for the outcome. The checks cover
 * how many read failures drop the link, resends after partial or failing writes, a receive thread
 * that keeps working while a command's send is stuck, which reply releases a waiting Transact,
 * status-poll time-outs, rejected incoming frames, deliveries around StartMeasure, and a failing
 * stream source. Outcomes are awaited with WaitUntil, except where a test shows that nothing
 * arrives or counts rounds over a fixed time.
 */
#include "devicelink/link/CorvikUSBDrv.h"

#include "devicelink/protocol/CommandFrame.h"
#include "FakeTransport.h"
#include "tests/support/LinkHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace devicelink;
using namespace corviktest;
using namespace std::chrono_literals;

namespace {

// Passes ownership of a new fake to the driver and keeps a raw pointer for scripting. AnswerHello
// is the default script, so the connect's hello gets its answer. A connect result other than 1
// fails the test.
FakeTransport* Attach(CorvikUSBDrv& drv, FakeTransport::CommandScript script = AnswerHello,
                      StreamPacketSource* iso = nullptr)
{
    auto owned = std::make_unique<FakeTransport>(std::move(script));
    FakeTransport* fake = owned.get();
    EXPECT_EQ(drv.ConnectWith(std::move(owned), iso), 1);
    return fake;
}

// Connects through a fake whose first `times` reads return `result`; gives the connect's result.
int ConnectAfterReads(CorvikUSBDrv& drv, int result, int times, FakeTransport** fake = nullptr)
{
    auto owned = std::make_unique<FakeTransport>(AnswerHello);
    // The reads are scripted before connecting, so the failures hit the reads the connect itself
    // makes.
    owned->ScriptReads(result, times);
    if (fake)
        *fake = owned.get();
    return drv.ConnectWith(std::move(owned), nullptr);
}

}  // namespace

TEST(CorvikUSBDrv, ElevenReadFailuresMarkTheLinkDownTenDoNot)
{
    {
        CorvikUSBDrv drv;
        FakeTransport* fake = nullptr;
        // The hello's answer is the good read that clears the count.
        EXPECT_EQ(ConnectAfterReads(drv, -1, 10, &fake), 1);
        fake->ScriptReads(-1, 5);
        fake->ScriptReads(kReadTimedOut, 30);  // time-outs are not failures
        fake->ScriptReads(-1, 5);
        EXPECT_TRUE(WaitUntil([&] { return fake->Reads() >= 52; }));
        EXPECT_TRUE(drv.LinkUp());
        // 5 failures before the time-outs and 5 after make 10, and this read makes 11. The link
        // drops only now, so time-outs neither add to the count nor clear it.
        fake->ScriptReads(-1, 1);
        EXPECT_TRUE(WaitUntil([&] { return !drv.LinkUp(); }));
        EXPECT_TRUE(WaitUntil([&] { return !drv.ReceiveThreadRunning(); }));
    }
    {
        CorvikUSBDrv drv;
        // Eleven failures before the hello's answer drop the link during the connect, which then
        // returns 0.
        EXPECT_EQ(ConnectAfterReads(drv, -1, 11), 0);
        EXPECT_TRUE(WaitUntil([&] { return !drv.ReceiveThreadRunning(); }));
        EXPECT_FALSE(drv.LinkUp());
    }
    {
        CorvikUSBDrv drv;
        // A link error ends the connection on its first read.
        EXPECT_EQ(ConnectAfterReads(drv, kReadLinkError, 1), 0);
        EXPECT_FALSE(drv.LinkUp());
    }
}

TEST(CorvikUSBDrv, PartialSendContinuesWithTheBytesNotYetSent)
{
    CorvikUSBDrv drv;
    FakeTransport* fake = Attach(drv);
    int calls = 0;
    // The first write reports 7 bytes written and fails. The resend must carry only the rest, so
    // everything written after before equals the frame exactly once.
    fake->SetWriteHook([&](std::span<const uint8_t>, size_t& written) {
        if (++calls == 1) {
            written = 7;
            return WriteStatus::Failed;
        }
        return WriteStatus::Ok;
    });
    const auto before = fake->Written().size();
    const auto frame = MakeFrame(code::kQueryStatus);
    EXPECT_TRUE(drv.SendFrame(frame.data(), frame.size()));
    const auto all = fake->Written();
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + long(before), all.end()), frame);
}

TEST(CorvikUSBDrv, TheReceiveThreadNeverWaitsBehindACommandStuckInItsSend)
{
    CorvikUSBDrv drv;
    FakeTransport* fake = Attach(drv);
    std::atomic<bool> held{false}, release{false};
    // Holds back the status query's send, recognised by its code in byte 4, until the test
    // releases it.
    fake->SetWriteHook([&](std::span<const uint8_t> data, size_t&) {
        if (data.size() >= 8 && data[4] == uint8_t(code::kQueryStatus) && !release) {
            held = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
        }
        return WriteStatus::Ok;
    });
    std::thread caller([&] { (void)drv.QuerySensorState(); });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    // The logger greets while the command is stuck: its answer waits, the replies after it do not.
    fake->Queue(code::kHello);
    fake->Queue(code::kVersionReply, {20250303u});
    // The version landing proves the receive thread kept reading while the hello's acknowledgement
    // was held back.
    EXPECT_TRUE(WaitUntil([&] { return drv.LastFirmwareVersion() == 20250303; }));
    const auto ack = MakeFrame(code::kHelloAck);
    auto answered = [&] {
        const auto all = fake->Written();
        return std::search(all.begin(), all.end(), ack.begin(), ack.end()) != all.end();
    };
    EXPECT_FALSE(answered());
    release = true;
    caller.join();
    // The answer went out as the stuck send let go of the line.
    EXPECT_TRUE(answered());
}

// A failing write that sends nothing is tried once and repeated three times, four calls in all,
// and the link stays up. A LinkLost status fails the send and drops the link at once.
TEST(CorvikUSBDrv, WriteGivesUpAfterThreeRepeatsAndBrokenPipeDropsTheLink)
{
    CorvikUSBDrv drv;
    FakeTransport* fake = Attach(drv);
    int calls = 0;
    fake->SetWriteHook([&](std::span<const uint8_t>, size_t& written) {
        ++calls;
        written = 0;
        return WriteStatus::Failed;
    });
    const auto frame = MakeFrame(code::kQueryStatus);
    EXPECT_FALSE(drv.SendFrame(frame.data(), frame.size()));
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(drv.LinkUp());

    fake->SetWriteHook([&](std::span<const uint8_t>, size_t& written) {
        written = 3;
        return WriteStatus::LinkLost;
    });
    EXPECT_FALSE(drv.SendFrame(frame.data(), frame.size()));
    EXPECT_FALSE(drv.LinkUp());
}

// The script always queues kDeviceBlockWritten first. Without the named ack, Transact returns 0
// after its 300 ms wait, so a reply with another code releases no waiter.
TEST(CorvikUSBDrv, OnlyTheNamedReplyReleasesAWaiter)
{
    CorvikUSBDrv drv;
    bool answerRight = false;
    FakeTransport* fake = Attach(drv, [&](FakeTransport& t, uint32_t c, std::span<const uint32_t> f) {
        AnswerHello(t, c, f);
        if (c == code::kFirmwareBlock) {
            t.Queue(code::kDeviceBlockWritten);  // a late answer to an earlier command
            if (answerRight)
                t.Queue(code::kFirmwareBlockAck);
        }
    });
    const uint32_t header[2] = {0, 4};
    const uint32_t data = 0xAB;
    EXPECT_EQ(drv.Transact(code::kFirmwareBlock, header, 8, &data, 4, CorvikUSBDrv::Gate::Ack,
                           {code::kFirmwareBlockAck}, 300),
              0);
    answerRight = true;
    EXPECT_EQ(drv.Transact(code::kFirmwareBlock, header, 8, &data, 4, CorvikUSBDrv::Gate::Ack,
                           {code::kFirmwareBlockAck}, 1000),
              1);

    // The largest payload a frame holds goes out whole (unanswered: no receiver takes a frame
    // that long).
    const size_t before = fake->Written().size();
    // The 8-byte header plus this block fill kMaxPayloadBytes, and with a zero wait only the bytes
    // sent are checked: one frame of kMaxFrameBytes.
    const std::vector<uint32_t> block((kMaxPayloadBytes - sizeof header) / 4, data);
    drv.Transact(code::kFirmwareBlock, header, 8, block.data(), int32_t(block.size() * 4), CorvikUSBDrv::Gate::Ack,
                 {code::kFirmwareBlockAck}, 0);
    EXPECT_EQ(fake->Written().size() - before, kMaxFrameBytes);
}

TEST(CorvikUSBDrv, StatusPollKeepsLastGoodStatusForFiveTimeOuts)
{
    CorvikUSBDrv drv;
    bool answer = true;
    Attach(drv, [&](FakeTransport& t, uint32_t c, std::span<const uint32_t> f) {
        AnswerHello(t, c, f);
        if (c == code::kQueryStatus && answer)
            t.Queue(code::kStatusReply, {0x10001});
    });
    // The last good status is returned for five unanswered polls. The sixth poll returns -1, and a
    // fresh answer restores the status.
    EXPECT_EQ(drv.QuerySensorState(), 0x10001);
    answer = false;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drv.QuerySensorState(), 0x10001) << i;
    EXPECT_EQ(drv.QuerySensorState(), -1);
    answer = true;
    EXPECT_EQ(drv.QuerySensorState(), 0x10001);
}

TEST(CorvikUSBDrv, BadChecksumShortFrameAndUnknownCodeChangeNothing)
{
    // OnFrame is fed directly, without a connection. A payload changed after the checksum and a
    // status reply missing its word both leave LastStatus at 0. An unknown code is ignored, and
    // the valid frames after it still land.
    CorvikUSBDrv drv;
    auto bad = FrameWords(MakeFrame(code::kStatusReply, {42}));
    bad[3] = 43;
    drv.OnFrame(bad);
    EXPECT_EQ(drv.LastStatus(), 0);
    drv.OnFrame(FrameWords(MakeFrame(code::kStatusReply)));
    EXPECT_EQ(drv.LastStatus(), 0);
    drv.OnFrame(FrameWords(MakeFrame(0x10000099, {1, 2, 3})));
    drv.OnFrame(FrameWords(MakeFrame(code::kVersionReply, {20250101})));
    EXPECT_EQ(drv.LastFirmwareVersion(), 20250101);
    drv.OnFrame(FrameWords(MakeFrame(code::kFirmwareBank, {1, 77})));
    EXPECT_EQ(drv.FirmwareBank(), 1);
    EXPECT_EQ(drv.FirmwareSequence(), 77);
}

TEST(CorvikUSBDrv, SamplesFollowingTheStartAnswerAtOnceAreKept)
{
    BoundRequest r{64, kind::kTimed};  // outlives the driver, which may still be signalling its event
    CorvikUSBDrv drv;
    // The start's answer and the first measure block arrive in one queued write, so the block is
    // parsed straight after kStarted. With perEvent 1 it must signal the event and give channel 0
    // its two entries.
    Attach(drv, [](FakeTransport& t, uint32_t c, std::span<const uint32_t> f) {
        AnswerHello(t, c, f);
        if (c == code::kStartMeasure) {
            std::vector<uint32_t> block(kReadReplyWords, 5);
            auto answer = MakeFrame(code::kStarted);
            const auto data = MakeFrame(code::kMeasureBlock, block);
            answer.insert(answer.end(), data.begin(), data.end());
            t.Queue(answer);
        }
    });
    r.Enable(0, 2);
    r.request.block.perEvent = 1;
    ASSERT_EQ(drv.StartMeasure(r.request), 1);
    EXPECT_TRUE(r.event.Wait(1000));
    EXPECT_EQ(r.Count(0), 2);
}

TEST(CorvikUSBDrv, UnansweredStartLeavesDeliveriesOff)
{
    CorvikUSBDrv drv;
    // Nothing answers kStartMeasure, so the start returns 0. A measure block queued afterwards
    // must not be delivered, and the sleep gives the receive thread time to handle it.
    FakeTransport* fake = Attach(drv);
    BoundRequest r{64, kind::kTimed};
    r.Enable(0, 2);
    EXPECT_EQ(drv.StartMeasure(r.request), 0);
    fake->Queue(code::kMeasureBlock, std::vector<uint32_t>(kReadReplyWords, 1));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(r.Count(0), 0);
}

namespace {

// A stream source that always fails, counting how often it is asked.
class FailingSource : public StreamPacketSource {
public:
    // Fills no packet and returns -1 once woken, -2 otherwise.
    int NextRound(std::span<StreamPacket>, uint32_t) override
    {
        ++rounds;
        return woken ? -1 : -2;
    }
    void Wake() override { woken = true; }
    void Rearm() override { woken = false; }
    void Finish() override { ++finished; }
    StreamFailure Failure() const override { return failure; }
    std::atomic<int> rounds{0};
    std::atomic<int> finished{0};
    std::atomic<bool> woken{false};
    std::atomic<StreamFailure> failure{StreamFailure::None};
};

}  // namespace

// With every round failing, fewer than 20 rounds in 300 ms shows that the stream thread waits
// between rounds. Setting Refused ends the thread, which records why and calls Finish once.
// Streaming stays active until StopStream, which returns 0 here with no answer yet still turns
// streaming off.
TEST(CorvikUSBDrv, FailingStreamRoundsBackOffAndUnansweredStopStillEndsTheThread)
{
    FailingSource source;  // outlives the driver's connection
    CorvikUSBDrv drv;
    Attach(
        drv,
        [](FakeTransport& t, uint32_t c, std::span<const uint32_t> f) {
            AnswerHello(t, c, f);
            if (c == code::kStartStream)
                t.Queue(code::kStreamStarted);
        },
        &source);
    StreamDescriptor d{};
    d.kind = kind::kTimed;
    d.enabled[0] = 1;
    ASSERT_EQ(drv.StartStream(nullptr, &d), 1);
    EXPECT_TRUE(drv.StreamThreadRunning());
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(source.rounds.load(), 20);
    // A source that cannot go on ends the thread, which says why; the logger is still to be told.
    EXPECT_EQ(drv.StreamFailed(), StreamFailure::None);
    source.failure = StreamFailure::Refused;
    ASSERT_TRUE(WaitUntil([&] { return !drv.StreamThreadRunning(); }));
    EXPECT_EQ(drv.StreamFailed(), StreamFailure::Refused);
    EXPECT_EQ(source.finished.load(), 1);
    EXPECT_TRUE(drv.StreamingActive());
    EXPECT_EQ(drv.StopStream(), 0);
    EXPECT_FALSE(drv.StreamingActive());
    EXPECT_FALSE(drv.StreamThreadRunning());
}
