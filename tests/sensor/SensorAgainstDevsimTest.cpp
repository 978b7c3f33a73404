/*
 * Runs the sensor class against the device simulator provided by SensorDevsimFixture, with a
 * temperature ramp plugged on channel 0 at set-up. Tests either describe that probe by hand or
 * load the project catalogue and run detection, then drive the simulator with text commands and
 * faults. Polling results, monitor and timed acquisition, GPS conversion, and a photogate run
 * converted before and after detection are checked against the sample counts and buffers in the
 * acquisition request's host area.
 */
#include "tests/support/PlainSensor.h"
#include "tests/support/SensorDevsimFixture.h"
#include "tests/support/TestCatalogue.h"

#include "devicelink/conversion/ConversionState.h"
#include "devicelink/link/DeviceApi.h"

#include <vector>

namespace {

using corviktest::WaitUntil;

// The simulator's temperature probe on channel 0 (register 0 at 0x48, 1/16 degC a count).
class SensorAgainstDevsim : public corviktest::SensorDevsimFixture {
protected:
    void SetUp() override
    {
        SensorDevsimFixture::SetUp();
        ASSERT_TRUE(sim_.Plug(0, "temperature ramp start=10 slope=1"));
    }
    // The probe described by hand in place of detection.
    void DescribeProbe()
    {
        // The record is filled in by hand in place of detection, so these tests need no catalogue.
        devicelink::SensorAccessRecord& r = corviktest::DescribePlainSensor(*sensor_, 0, "T");
        r.clockCode = 14;
        r.readAddress[0] = 0;
        // One count of the probe is 1/16 degC.
        r.scale[0] = 1.0f / 16.0f;
    }
    // The count is read with acquire ordering before the tests index the host arrays by it.
    int32_t Count(int c) { return sensor_->acquisitionRequest().host.counts[c]->load(std::memory_order_acquire); }
    // A timed run of channel A alone.
    static devicelink::AcquisitionPlan TimedPlan(int32_t interval, int32_t count)
    {
        // Only channel 0 is selected; a count of 0 makes the run endless, as the second half of
        // the timed-run test relies on.
        devicelink::AcquisitionPlan plan;
        plan.selection[0] = plan.channelFlags[0] = 1;
        plan.interval = interval;
        plan.lengthSeconds = 1;
        plan.count = count;
        return plan;
    }
};

TEST_F(SensorAgainstDevsim, LoadsTheKitCatalogue)
{
    ASSERT_EQ(sensor_->LoadSensorXml(corviktest::ProjectCataloguePath()), 1);
    EXPECT_EQ(sensor_->LoadCatalogue(), 1);
    // The project catalogue must yield 44 sensors.
    EXPECT_EQ(sensor_->catalogue().sensorCount(), 44);
}

TEST_F(SensorAgainstDevsim, PollFollowsPlugPullAndLinkLoss)
{
    // The probe plugged at set-up reads as plugged until its presence is recorded, and after that
    // as no change.
    EXPECT_EQ(sensor_->PollSensorState(), devicelink::kPollPlugged);
    sensor_->lastPresence(0) = 1;  // as detection records it
    EXPECT_EQ(sensor_->PollSensorState(), devicelink::kPollNoChange);

    sim_.Command("plug 2 gate");
    EXPECT_EQ(PollUntil(devicelink::kPollPlugged), devicelink::kPollPlugged);
    EXPECT_EQ(sensor_->statusWord(), 0x00050005);
    sensor_->lastPresence(2) = 1;

    sim_.Command("pull 0");
    EXPECT_EQ(PollUntil(devicelink::kPollRemoved), devicelink::kPollRemoved);
    EXPECT_EQ(sensor_->statusWord(), 0x00040004);

    ASSERT_TRUE(sim_.AddFault("0x10000011 disconnect"));
    EXPECT_EQ(PollUntil(devicelink::kPollLinkLost), devicelink::kPollLinkLost);
    // Once the link is lost, the next poll still reports the loss.
    EXPECT_EQ(sensor_->PollSensorState(), devicelink::kPollLinkLost);
}

TEST_F(SensorAgainstDevsim, MonitorKeepsDeliveringReadings)
{
    DescribeProbe();
    // The returned event is waited on for up to 3 s for the first readings.
    platform::Event& event = sensor_->StartMonitor();
    ASSERT_TRUE(event.Wait(3000));
    const int32_t first = Count(0);
    EXPECT_GT(first, 0);
    // Three more readings within 5 s show that monitoring keeps running.
    ASSERT_TRUE(WaitUntil([&] { return Count(0) >= first + 3; }, 5000)) << Count(0);
    // The readings are the probe's, converted through the channel's record.
    float value = 0.0f, time = 0.0f;
    int32_t produced = 0;
    const auto& host = sensor_->acquisitionRequest().host;
    // The newest sample sits at index count minus one.
    const int32_t raw = static_cast<int32_t>(host.values[0][first - 1]);
    // Converts that one raw word and its time through channel 0's record; the ramp starts at 10
    // degC, so a sane value lies between 5 and 100.
    sensor_->ConvertChannelData(0, 0, 1, &raw, &host.times[0][first - 1], &value, &time, 0,
                                sensor_->FindSensorRecord(&sensor_->channel(0)), &sensor_->channel(0), &produced);
    EXPECT_EQ(produced, 1);
    EXPECT_GT(value, 5.0f);
    EXPECT_LT(value, 100.0f);
    sensor_->StopAcquisition();
}

TEST_F(SensorAgainstDevsim, TimedRunLandsItsCountAndStopEndsARun)
{
    DescribeProbe();
    sensor_->StartAcquisition(TimedPlan(10000, 50));
    ASSERT_TRUE(WaitUntil([&] { return Count(0) >= 50; }, 5000)) << Count(0);
    // A further 200 ms shows that the run stops at exactly 50 readings.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Count(0), 50);
    sensor_->StopAcquisition();
    EXPECT_EQ(sensor_->IsRunning(), 0);

    // An endless run stops growing once stopped.
    sensor_->StartAcquisition(TimedPlan(10000, 0));
    ASSERT_TRUE(WaitUntil([&] { return Count(0) >= 5; }, 5000)) << Count(0);
    sensor_->StopAcquisition();
    // Waits 100 ms so that a reading already in flight can land, then checks that 300 ms more adds
    // nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int32_t stopped = Count(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Count(0), stopped);
}

// The GPS receiver streams its sentences a character a reading; the live words must come out
// as the receiver's position.
TEST_F(SensorAgainstDevsim, GpsReadingsGiveTheReceiversPosition)
{
    ASSERT_EQ(sensor_->LoadSensorXml(corviktest::ProjectCataloguePath()), 1);
    ASSERT_EQ(sensor_->LoadCatalogue(), 1);
    sim_.Command("plug 0 N24");
    ASSERT_EQ(PollUntil(devicelink::kPollPlugged), devicelink::kPollPlugged);
    std::u16string text;
    // Detection identifies the N24 on channel 0 and fills in its record.
    ASSERT_EQ(sensor_->DetectSensors(text), 1);
    // Clears the conversion state so that earlier conversions do not carry into this one.
    devicelink::ResetConversionState();

    sensor_->StartAcquisition(TimedPlan(2000, 600));
    ASSERT_TRUE(WaitUntil([&] { return Count(0) >= 600; }, 8000)) << Count(0);
    sensor_->StopAcquisition();
    const int32_t n = Count(0);
    const auto& host = sensor_->acquisitionRequest().host;
    std::vector<float> values(static_cast<size_t>(n)), times(static_cast<size_t>(n));
    int32_t produced = 0;
    // All n words are converted in one call; together they give only 3 outputs, latitude,
    // longitude and a third value.
    sensor_->ConvertChannelData(0, 0, n, reinterpret_cast<const int32_t*>(host.values[0]), host.times[0],
                                values.data(), times.data(), 0, sensor_->FindSensorRecord(&sensor_->channel(0)),
                                &sensor_->channel(0), &produced);
    ASSERT_EQ(produced, 3);
    EXPECT_NEAR(values[0], 37.5665f, 1e-3f);
    EXPECT_NEAR(values[1], 126.9780f, 1e-3f);
    EXPECT_FLOAT_EQ(values[2], 38.0f);
}

}  // namespace

namespace {

// A photogate run opened in a program where no photogate has been detected yet is shown as it
// was recorded: the detection of an adapter model changes nothing of its catalogue entry.
TEST_F(SensorAgainstDevsim, APhotogateRunConvertsTheSameWhetherOrNotAPhotogateWasDetected)
{
    // Replaces sensor_ with a newly built sensor that has loaded the catalogue but detected
    // nothing, as a fresh program start would.
    const auto start = [this] {
        sensor_ = std::make_unique<devicelink::CNI2CSensor>();
        ASSERT_EQ(sensor_->LoadSensorXml(corviktest::ProjectCataloguePath()), 1);
        ASSERT_EQ(sensor_->LoadCatalogue(), 1);
    };
    constexpr int kSamples = 5;
    // Raw words from 0 to 4095, plus one large word.
    const int32_t raws[kSamples] = {0, 700, 2400, 4095, 0x12345678};
    const int32_t times[kSamples] = {0, 20, 40, 60, 80};
    // The channel state is taken by value, so each conversion works on its own copy of the
    // recorded state.
    const auto convert = [&](devicelink::ChannelState copy, int c) {
        std::vector<float> values(4 * kSamples), outTimes(4 * kSamples);
        sensor_->ConvertChannelData(c, 0, kSamples, raws, times, values.data(), outTimes.data(), 0,
                                    sensor_->FindSensorRecord(&copy), &copy, nullptr);
        return values;
    };
    start();
    sim_.Command("pull 0");
    ASSERT_TRUE(sim_.Plug(1, "R7JE"));
    ASSERT_EQ(PollUntil(devicelink::kPollPlugged), devicelink::kPollPlugged);
    std::u16string text;
    ASSERT_EQ(sensor_->DetectSensors(text), 1);
    // Channel 1's state as detection left it; the same copy is converted in both programs.
    const devicelink::ChannelState gate = sensor_->channel(1);
    const std::vector<float> recorded = convert(gate, 1);

    start();   // the program started again, its sensors not detected yet
    // The new sensor has detected nothing, yet the same state must give identical outputs.
    EXPECT_EQ(convert(gate, 1), recorded);
}

}  // namespace
