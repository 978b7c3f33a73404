#include "BlockHelpers.h"

#include "tools/devsim/SensorModels.h"
#include "tools/devsim/SimDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

using namespace devsim;
using devsim::testing::CodeOf;
using devsim::testing::OneChannel;
using devsim::testing::PayloadOf;
using devsim::testing::Words;
namespace code = devicelink::code;

class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options_.fast = true;
        options_.sequence = 6;
        device_ = std::make_unique<SimDevice>(options_);
    }

    void Plug(int c, const std::string& text)
    {
        SensorSpec spec;
        std::string error;
        ASSERT_TRUE(ParseSensorSpec(text, spec, error)) << error;
        ASSERT_TRUE(device_->Plug(c, spec, error)) << error;
    }

    std::vector<OutFrame> Command(uint32_t c, const std::vector<uint32_t>& payload = {})
    {
        std::vector<OutFrame> out;
        device_->HandleCommand(c, payload, 1.0, out);
        return out;
    }

    // Runs the measurement to its end and returns every data frame.
    std::vector<OutFrame> RunMeasurement(const devicelink::MeasureSetupBlock& block)
    {
        auto started = Command(code::kStartMeasure, Words(block));
        EXPECT_EQ(started.size(), 1u);
        std::vector<OutFrame> frames;
        for (int i = 0; i < 100 && device_->Measuring(); ++i)
            device_->Advance(1.0, frames);
        EXPECT_FALSE(device_->Measuring());
        return frames;
    }

    static devicelink::MeasureSetupBlock Timed(int count, int interval)
    {
        auto b = OneChannel(0, 0x48, 128, 2, 1);
        b.kind = devicelink::kind::kTimed;
        b.count = count;
        b.interval = interval;
        return b;
    }

    DeviceOptions options_;
    std::unique_ptr<SimDevice> device_;
};

TEST_F(SimDeviceTest, RegisterWriteIsRecordedAndAcknowledged)
{
    Plug(0, "temperature");
    auto b = OneChannel(0, 0x48, 131, 1, 2, 0x08);
    b.writeData[0] = 3;
    b.writeData[1] = 0;
    b.readRegister[1] = 0x05;
    auto out = Command(code::kWriteSetup, Words(b));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(CodeOf(out[0].bytes), code::kWriteDone);
    const auto writes = device_->Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].reg, 0x08);
    EXPECT_EQ(writes[0].data, std::vector<uint8_t>{3});
    EXPECT_EQ(writes[1].reg, 0x05);
}

TEST_F(SimDeviceTest, EachDeliveryShapePacksTheRunAsExpected)
{
    // The values and times each shape carries are checked through the driver; here the packing:
    // one frame a sample as blocks, 16 sets to a frame, a whole channel in one bulk frame.
    Plug(0, "temperature ramp start=10 slope=1");
    const std::pair<Delivery, size_t> shapes[] = {
        {Delivery::Block, 20}, {Delivery::Sets, 2}, {Delivery::Bulk, 1}, {Delivery::Channel, 20}};
    for (auto [delivery, frames] : shapes) {
        device_->SetDelivery(delivery);
        EXPECT_EQ(RunMeasurement(Timed(20, 50000)).size(), frames) << DeliveryName(delivery);
    }
}

TEST_F(SimDeviceTest, TimeStampsFollowTheTruePeriodInEveryShapeThatCarriesThem)
{
    // 7 per second: 142,800 us, stamped in milliseconds. Sample k is taken at k x 142.8 ms, so a
    // step truncated to 142 ms would be 16 ms early by sample 20.
    Plug(0, "temperature ramp start=10 slope=1");
    for (Delivery delivery : {Delivery::Block, Delivery::Channel, Delivery::Bulk}) {
        device_->SetDelivery(delivery);
        std::vector<uint32_t> stamps;
        for (const auto& f : RunMeasurement(Timed(21, 142800))) {
            const auto p = PayloadOf(f.bytes);
            if (delivery == Delivery::Bulk)
                stamps.insert(stamps.end(), p.begin() + 2 + p[1], p.end());
            else
                stamps.push_back(p[0]);
        }
        ASSERT_EQ(stamps.size(), 21u) << DeliveryName(delivery);
        for (uint32_t k = 0; k < 21; ++k)
            EXPECT_EQ(stamps[k], k * 142800 / 1000) << DeliveryName(delivery) << " sample " << k;
        EXPECT_EQ(stamps[20], 2856u) << DeliveryName(delivery);
    }
    // Below 10 ms the stamps stay in microseconds.
    device_->SetDelivery(Delivery::Block);
    const auto frames = RunMeasurement(Timed(3, 2500));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(PayloadOf(frames[2].bytes)[0], 5000u);
}

TEST_F(SimDeviceTest, PerChannelIntervalsAndTriggeredSampling)
{
    Plug(0, "temperature");
    Plug(1, "gate pulses period=0.1 width=0.045 high=1 offset=0");
    device_->SetDelivery(Delivery::Bulk);
    auto b = OneChannel(0, 0x48, 128, 2, 1);
    b.kind = devicelink::kind::kTimedPerChannel;
    b.enabled[1] = 1;
    b.address[1] = 0x20;
    b.readType[1] = 128;
    b.byteCount[1] = 1;
    b.entries[1] = 1;
    b.count = 4;
    b.channelInterval[0] = 1000;
    b.channelInterval[1] = 3000;
    const auto frames = RunMeasurement(b);
    std::vector<uint32_t> times[2];
    for (const auto& f : frames) {
        const auto p = PayloadOf(f.bytes);
        for (uint32_t i = 0; i < p[1]; ++i)
            times[p[0]].push_back(p[2 + p[1] + i]);
    }
    EXPECT_EQ(times[0], (std::vector<uint32_t>{0, 1000, 2000, 3000}));
    EXPECT_EQ(times[1], (std::vector<uint32_t>{0, 3000, 6000, 9000}));

    // Triggered: polled every 10 ms, a sample at each edge of the gate (every 50 ms).
    auto t = OneChannel(1, 0x20, 128, 1, 1);
    t.kind = devicelink::kind::kTriggered;
    t.interval = 10000;
    t.count = 3;
    t.triggerWord = 0x2;
    const auto edges = RunMeasurement(t);
    std::vector<uint32_t> values, stamps;
    for (const auto& f : edges) {
        const auto p = PayloadOf(f.bytes);
        values.insert(values.end(), p.begin() + 2, p.begin() + 2 + p[1]);
        stamps.insert(stamps.end(), p.begin() + 2 + p[1], p.end());
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(stamps, (std::vector<uint32_t>{50, 100, 150}));
}

// What a sensor measures follows the device's clock, not the start of a run: a single reading
// just before a run (a trigger test, the monitor) and the run's first sample agree.
TEST_F(SimDeviceTest, SignalsFollowTheDevicesClockNotTheRunsStart)
{
    Plug(0, "temperature ramp start=10 slope=1");
    device_->SetDelivery(Delivery::Bulk);
    const auto b = Timed(3, 100000);
    const auto readAt = [&](double now) {
        std::vector<OutFrame> out;
        device_->HandleCommand(code::kReadSamples, Words(b), now, out);
        return out.size() == 1 ? PayloadOf(out[0].bytes)[1] : 0u;
    };
    const uint32_t atStart = readAt(0.0);
    const uint32_t atFive = readAt(5.0);
    EXPECT_NE(atFive, atStart);
    std::vector<OutFrame> out;
    device_->HandleCommand(code::kStartMeasure, Words(b), 5.0, out);
    std::vector<OutFrame> frames;
    for (int i = 0; i < 100 && device_->Measuring(); ++i)
        device_->Advance(5.0, frames);
    ASSERT_FALSE(frames.empty());
    const auto p = PayloadOf(frames[0].bytes);
    ASSERT_GE(p[1], 1u);
    EXPECT_EQ(p[2], atFive);

    // A signal given later starts from its own beginning then, as a sensor plugged then would.
    double clock = 7.0;
    device_->SetClock([&clock] { return clock; });
    SignalSpec ramp;
    std::string error;
    ASSERT_TRUE(ParseSignal("ramp start=10 slope=1", ramp, error)) << error;
    ASSERT_TRUE(device_->SetSignal(0, ramp));
    EXPECT_EQ(readAt(7.0), atStart);
    device_->SetClock(nullptr);
}

TEST_F(SimDeviceTest, FastTriggeredRunWithoutATriggerWaitsForRealTime)
{
    Plug(0, "temperature constant value=25");
    auto t = Timed(3, 10000);
    t.kind = devicelink::kind::kTriggered;
    ASSERT_EQ(Command(code::kStartMeasure, Words(t)).size(), 1u);
    EXPECT_LE(device_->NextDue(), 1.0);  // a fast device hurries at first
    std::vector<OutFrame> frames;
    device_->Advance(1.0, frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(device_->Measuring());
    // Nothing fired in a whole batch: the next poll waits for its own time, not for none.
    EXPECT_GT(device_->NextDue(), 2.0);
}

TEST_F(SimDeviceTest, StreamDealsSamplesRoundRobin)
{
    Plug(0, "voltage constant value=10");
    Plug(2, "voltage constant value=-10");
    auto started = Command(code::kStartStream, {0x5, 0});
    ASSERT_EQ(CodeOf(started[0].bytes), code::kStreamStarted);
    std::vector<OutFrame> packets;
    device_->Advance(1.0 + 0.0041, packets);  // two packets due
    ASSERT_EQ(packets.size(), 2u);
    const auto p = PayloadOf(packets[1].bytes);
    ASSERT_EQ(p.size(), devicelink::kStreamPacketWords);
    EXPECT_EQ(p[0], 2u);                      // time base in ms
    EXPECT_EQ(p[1], 4095u | (0u << 16));      // channel 0 high, channel 2 low
    EXPECT_EQ(CodeOf(Command(code::kStopStream)[0].bytes), code::kStreamStopped);
    EXPECT_FALSE(device_->Streaming());
}

TEST_F(SimDeviceTest, FirmwareUpgradeRefusesGapsOversizedBlocksAndBadSums)
{
    std::vector<uint8_t> image(3000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7 + 1);
    const auto block = [&](uint32_t index, size_t from, size_t n) {
        std::vector<uint32_t> payload{index, uint32_t(n)};
        std::vector<uint32_t> data((n + 3) / 4, 0);
        std::memcpy(data.data(), image.data() + from, n);
        payload.insert(payload.end(), data.begin(), data.end());
        return Command(code::kFirmwareBlock, payload);
    };
    const uint32_t sum = std::accumulate(image.begin(), image.end(), 0u);

    auto begin = Command(code::kFirmwareBegin);
    EXPECT_EQ(PayloadOf(begin[0].bytes), (std::vector<uint32_t>{0, 6}));
    EXPECT_EQ(block(0, 0, 2048).size(), 1u);
    EXPECT_TRUE(block(2, 2048, 952).empty());  // out of order: not acknowledged
    EXPECT_TRUE(Command(code::kFirmwareCheck, {7, sum, 3000}).empty());
    EXPECT_FALSE(device_->Verdict().accepted);
    EXPECT_NE(device_->Verdict().reason.find("block 2"), std::string::npos);

    Command(code::kFirmwareBegin);
    EXPECT_TRUE(block(0, 0, 2049).empty());   // too large
    Command(code::kFirmwareBegin);
    block(0, 0, 2048);
    block(1, 2048, 952);
    EXPECT_TRUE(Command(code::kFirmwareCheck, {7, sum + 1, 3000}).empty());
    EXPECT_NE(device_->Verdict().reason.find("sum"), std::string::npos);
    // The accepted upgrade, rebuilt byte for byte, is checked through the driver.
}

// The tool sends every block full, padded with 0xFF; the finish names the image's own size and sum.
TEST_F(SimDeviceTest, PaddedLastBlockIsCutToTheImageAndOnlyTheAskedBanksImageIsAccepted)
{
    std::vector<uint8_t> image(3000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 13 + 5) | 1;  // odd bytes only: no marker by chance
    const uint8_t markerA[] = {0xAA, 0xAA, 0x5A, 0x5A, 0x01, 0x02, 0x03, 0x04};
    std::copy(std::begin(markerA), std::end(markerA), image.begin() + 600);
    const uint32_t sum = std::accumulate(image.begin(), image.end(), 0u);

    struct Case {
        const char* what;
        size_t sent;          // bytes sent in blocks (0xFF past the image)
        uint32_t size;        // size named by the finish
        int spoil;            // index set to 0 before sending, -1 none
        int32_t bank;         // bank the device asks for
        const char* refusal;  // part of the reason, null when accepted
    };
    const Case cases[] = {
        {"padded", 4096, 3000, -1, 0, nullptr},
        {"unpadded", 3000, 3000, -1, 0, nullptr},
        {"size past the bytes", 3000, 3004, -1, 0, "size"},
        {"a whole block of padding", 6144, 3000, -1, 0, "size"},
        {"padding that is not 0xFF", 4096, 3000, 3500, 0, "padding"},
        {"marker of the other bank", 4096, 3000, -1, 1, "marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceOptions options;
        options.sequence = 6;
        options.bank = c.bank;
        device_ = std::make_unique<SimDevice>(options);
        std::vector<uint8_t> sent(c.sent, 0xFF);
        std::copy_n(image.begin(), std::min(c.sent, image.size()), sent.begin());
        if (c.spoil >= 0)
            sent[size_t(c.spoil)] = 0;
        Command(code::kFirmwareBegin);
        uint32_t index = 0;
        for (size_t at = 0; at < sent.size(); at += 2048, ++index) {
            const size_t n = std::min<size_t>(2048, sent.size() - at);
            std::vector<uint32_t> payload{index, uint32_t(n)};
            std::vector<uint32_t> data((n + 3) / 4, 0);
            std::memcpy(data.data(), sent.data() + at, n);
            payload.insert(payload.end(), data.begin(), data.end());
            ASSERT_EQ(Command(code::kFirmwareBlock, payload).size(), 1u);
        }
        const auto answer = Command(code::kFirmwareCheck, {7, sum, c.size});
        const FirmwareVerdict v = device_->Verdict();
        if (!c.refusal) {
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_TRUE(v.accepted) << v.reason;
            EXPECT_EQ(v.image, image);
            EXPECT_EQ(device_->FirmwareBank(), 1 - c.bank);
        } else {
            EXPECT_TRUE(answer.empty());
            EXPECT_FALSE(v.accepted);
            EXPECT_NE(v.reason.find(c.refusal), std::string::npos) << v.reason;
            EXPECT_EQ(device_->FirmwareBank(), c.bank);
        }
    }
}

TEST_F(SimDeviceTest, UnknownCodesAreNotAnswered)
{
    EXPECT_TRUE(Command(0x10000099).empty());
}

}  // namespace
