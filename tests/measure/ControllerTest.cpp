// The run controller over the real sensor object, whose device calls a scripted logger answers;
// the tests deliver samples into the sensor object's acquisition arrays as the driver would.
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "logger/measure/core/MeasureController.h"
#include "logger/measure/core/MeasureTexts.h"
#include "logger/measure/core/SensorObjectAdapter.h"
#include "logger/project/ExperimentRecords.h"
#include "MeasureTestSupport.h"
#include "tests/support/PlainSensor.h"
#include "tests/support/RecordingDeviceApi.h"

using namespace measure;
using measuretest::BytesOf;

namespace {

// Counts the Convert calls of each channel, then hands every argument unchanged to the real
// adapter, so the converted values are the base adapter's own; the sub-value test uses the counts
// to see how many conversions one wake-up makes.
class CountingAdapter : public SensorObjectAdapter {
public:
    using SensorObjectAdapter::SensorObjectAdapter;
    void Convert(int channel, const devicelink::ChannelState& state, int32_t count, const int32_t* raw,
                 const int32_t* times, float* values, float* outTimes, int32_t timeOffset,
                 int32_t* produced) override
    {
        // Indexed by channel number, so only channels 0 to 3 have a counter.
        ++converts[channel];
        SensorObjectAdapter::Convert(channel, state, count, raw, times, values, outTimes, timeOffset, produced);
    }
    // Starts at zero for each fixture; the tests compare a count taken before a wake-up with the
    // count after it, not the absolute number.
    int converts[4] = {};
};

// Public: the table-driven cases act on the fixture from lambdas.
class ControllerTest : public ::testing::Test {
public:
    // Describes channels 0 and 1 as plain sensors named "T", then builds the controller over the
    // fixture's block, arrays, store, adapter, chart and host, and opens a first run. Rate 5 times
    // length 2 gives the ten samples a channel that most tests deliver.
    void SetUp() override
    {
        // Only channels 0 and 1 get a description; the tests switch on no other channel, apart
        // from the unplugging test reusing 1.
        for (int c = 0; c < 2; ++c)
            corviktest::DescribePlainSensor(sensor, c, "T");
        // The controller holds the block and the sample arrays through dereferenced pointers, so
        // both must outlive it; TearDown and Restart drop the controller first.
        controller = std::make_unique<MeasureController>(*block, *samples, store, adapter, chart, host);
        // A failed assertion here leaves SetUp early, before the rate and length below are set.
        ASSERT_TRUE(controller->NewRun());
        Run().rate = 5;
        Run().length = 2;   // 10 samples a channel
    }
    // Drops the controller explicitly, before the members it refers to are destroyed.
    void TearDown() override { controller.reset(); }
    // A fresh controller over a fresh block, sensor states and logger script.
    void Restart()
    {
        // The controller goes before its runs are cleared, and the logger script goes back to
        // accepting starts with no read hook, because a table case may have changed either; SetUp
        // then opens a new first run.
        controller.reset();
        project::ClearAllRuns(*block);
        host.messages.clear();
        api.submitResult = 1;
        api.onRead = nullptr;
        SetUp();
    }

    // Dereferences the current run without a check, so it holds only while a controller exists and
    // has opened a run.
    project::DataSetRecord& Run() { return *controller->CurrentRun(); }
    // A refused channel fails the test with the channel number; the assertion only leaves this
    // helper, not the calling test.
    void SwitchOn(std::initializer_list<int> channels)
    {
        for (int c : channels)
            ASSERT_TRUE(controller->SetChannel(c, true)) << c;
    }
    // The driver's delivery of `entries` raw entries to channel c, values counting from `first`.
    void Deliver(int c, int entries, uint32_t first = 100)
    {
        // Writes after the driver's present count: value first + index and time 200 × index. With
        // count 6, entries 4 and first 100, entries 6..9 get values 106..109 and times 1200..1800.
        // The release store publishes the count only after the entries it covers are written.
        const devicelink::MeasureSetupHost& h = sensor.acquisitionRequest().host;
        const int32_t count = h.counts[c]->load();
        for (int i = 0; i < entries; ++i) {
            h.values[c][count + i] = first + uint32_t(count + i);
            h.times[c][count + i] = 200 * (count + i);
        }
        h.counts[c]->store(count + entries, std::memory_order_release);
    }
    // Passes the current generation, as a signal for the run now going would; a stale run is
    // imitated with an older generation.
    void WakeUp() { controller->OnWakeUp(controller->Generation()); }
    // Looks through every message the host has queued since the last Restart, not just the newest
    // one.
    bool Told(int textId) const
    {
        return std::any_of(host.messages.begin(), host.messages.end(),
                           [&](const auto& m) { return m.text == textId; });
    }
    // Counts logger reads whose block is not of the single kind, the requests that start an
    // acquisition; single reads are the polls the trigger and manual tests make.
    int StartsSubmitted() const
    {
        return int(std::count_if(api.submitted.begin(), api.submitted.end(), [](const corviktest::Submitted& s) {
            return !s.write && s.block.kind != devicelink::kind::kSingle;
        }));
    }

    // Member order is needed: the sensor takes the logger, and the adapter takes the sensor's
    // address, so each is built after what it uses.
    corviktest::RecordingDeviceApi api;
    devicelink::CNI2CSensor sensor{api};
    CountingAdapter adapter{&sensor};
    measuretest::RecordingChart chart;
    measuretest::QueueHost host;
    measuretest::CountingStore store;
    std::unique_ptr<project::ExperimentBlock> block = std::make_unique<project::ExperimentBlock>();
    std::unique_ptr<project::SampleArrays> samples = std::make_unique<project::SampleArrays>();
    std::unique_ptr<MeasureController> controller;
};

// Channel 0 ends at exactly 10 entries, and channel 1 receives 13 of them; both record 10. The
// elapsed time of 2000 is the planned two seconds, while the last delivered stamp is 9 × 200 =
// 1800.
TEST_F(ControllerTest, ATimedRunEndsByItselfAndCommitsOnce)
{
    SwitchOn({0, 1});
    // Taken before the start so that exactly one commit, serial + 1, can be checked.
    const int32_t serial = Run().dataSetSerial;
    controller->Start();
    ASSERT_EQ(controller->State(), RunState::Acquiring);
    EXPECT_TRUE(controller->StartButtonDown());
    Deliver(0, 6);
    Deliver(1, 6);
    // Six of ten samples a channel are in, so the run must still be acquiring.
    WakeUp();
    EXPECT_EQ(controller->State(), RunState::Acquiring);
    Deliver(0, 4);
    Deliver(1, 7);   // more than the run asked for
    WakeUp();
    ASSERT_EQ(controller->State(), RunState::Idle);
    EXPECT_EQ(Run().inUse, 1);
    EXPECT_EQ(Run().dataSetSerial, serial + 1);
    EXPECT_EQ(Run().sampleCount[0], 10);
    EXPECT_EQ(Run().sampleCount[1], 10);
    EXPECT_EQ(Run().elapsedMs, 2000);
    // The existing note names the two saves; the later wake-ups must not add a third.
    EXPECT_EQ(store.saves, 2);   // the new set, then the run right after its commit
    const devicelink::MeasureSetupHost& h = sensor.acquisitionRequest().host;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 10; ++i) {
            // The stored raw words and times must equal the driver's arrays entry by entry.
            ASSERT_EQ(samples->rawValues[c][i], h.values[c][i]);
            ASSERT_EQ(samples->rawTimes[c][i], h.times[c][i]);
        }
        EXPECT_EQ(chart.SeriesUsed(c), 10);
        // Index 3 holds the word 100 + 3, and the plain sensor shows it as 103.
        EXPECT_FLOAT_EQ(chart.series[c].values[3], 103.0f);
        EXPECT_TRUE(chart.series[c].shown);
    }
    // The last value of channel 0 is 100 + 9 = 109, followed by an empty unit.
    EXPECT_EQ(controller->ValueText(0), u"109 - ()");
    // A late wake-up of the finished run changes nothing.
    WakeUp();
    // Both the current generation, after the run finished, and an older one must leave the commit
    // and the save count as they were.
    controller->OnWakeUp(controller->Generation() - 1);
    EXPECT_EQ(Run().dataSetSerial, serial + 1);
    EXPECT_EQ(store.saves, 2);
    // The logger must have been told to stop at least once by the end of the run.
    EXPECT_EQ(api.stops > 0, true);
}

// A channel with nothing new is passed over; the others are taken and tested for their end.
TEST_F(ControllerTest, AChannelWithNothingNewDoesNotStarveTheOthers)
{
    // Channel 0 gets all ten entries at once and finishes; later wake-ups must still take channel
    // 1's entries although channel 0 brings nothing.
    SwitchOn({0, 1});
    controller->Start();
    Deliver(0, 10);
    WakeUp();
    EXPECT_TRUE(controller->Intake().Channel(0).finished);
    Deliver(1, 5);
    WakeUp();   // channel 0 has nothing new
    EXPECT_EQ(controller->Intake().Channel(1).points, 5);
    Deliver(1, 5);
    WakeUp();
    EXPECT_EQ(controller->State(), RunState::Idle);
    EXPECT_EQ(Run().sampleCount[1], 10);
}

TEST_F(ControllerTest, StartClearsChannelsRecordedEarlier)
{
    // Flags from an earlier run on channels 1 and 3; SyncControls lines the switches up with the
    // record before channel 1 is switched off and channel 0 on.
    Run().channelRecorded[1] = 1;
    Run().channelRecorded[3] = 1;
    controller->SyncControls();
    ASSERT_TRUE(controller->SetChannel(1, false));
    SwitchOn({0});
    controller->Start();
    // The start rewrites the flags so that only the channel now on counts as recorded.
    EXPECT_EQ(Run().channelRecorded[0], 1);
    EXPECT_EQ(Run().channelRecorded[1], 0);
    EXPECT_EQ(Run().channelRecorded[3], 0);
    // Ends the run so that the fixture is torn down with an idle controller.
    controller->Stop();
}

// The driver signals every so many deliveries: the tail of a run arrives without a signal.
TEST_F(ControllerTest, TheWorkerPostsOnItsTimeOutSoTheTailIsTaken)
{
    // No wake-up is called: the ten entries must be found by the controller's worker, which posts
    // to the host queue that PumpUntil runs until the controller is idle.
    SwitchOn({0});
    controller->Start();
    Deliver(0, 10);   // no signal
    ASSERT_TRUE(host.PumpUntil(*controller, [&] { return controller->IsIdle(); }, 20000));
    // At least one post shows the worker, not a signal, brought the tail in.
    EXPECT_GE(host.PostCount(), 1);
    EXPECT_EQ(Run().sampleCount[0], 10);
}

// A start that does not run, or a run that took nothing, leaves the record as it was.
TEST_F(ControllerTest, AbortedStartsLeaveTheRecordAsItWas)
{
    // Each case first prepares, which may change the record, then the record is copied, then the
    // act runs; the record must come out byte for byte the same, the controller idle, the case's
    // message told and no trigger timer left.
    const auto none = [](ControllerTest&) {};
    const auto channelA = [](ControllerTest& t) { t.SwitchOn({0}); };
    const struct {
        const char* name;
        // Runs before the record is copied, so changes made while preparing are not counted as
        // changes by the act.
        std::function<void(ControllerTest&)> prepare;
        std::function<void(ControllerTest&)> act;
        int message;
    } cases[] = {
        {"no channel switched on", none, [](ControllerTest& t) { t.controller->Start(); }, text::kNoChannelOn},
        {"start refused", channelA,
         [](ControllerTest& t) {
             // A submit result of 0 makes the logger refuse the start request.
             t.api.submitResult = 0;
             t.controller->Start();
         },
         text::kStartRefused},
        {"stopped before any sample", [](ControllerTest& t) { t.SwitchOn({0, 1}); },
         [](ControllerTest& t) {
             t.controller->Start();
             // A wake-up with nothing delivered, so the run has no sample when it is stopped.
             t.WakeUp();
             t.controller->Stop();
         },
         text::kNoSampleArrived},
        {"stopped while waiting for the trigger",
         [](ControllerTest& t) {
             // A trigger level of 1e9 is never reached, so the run stays waiting for it until
             // stopped.
             t.sensor.channel(0).triggerKind = 1;
             t.sensor.channel(0).triggerLevel = 1e9f;
             t.SwitchOn({0});
         },
         [](ControllerTest& t) {
             t.controller->Start();
             EXPECT_EQ(t.controller->State(), RunState::TriggerWait);
             t.controller->Stop();
         },
         text::kStoppedBeforeTrigger},
        {"manual run without a sample",
         [](ControllerTest& t) {
             // Mode 1 is the manual mode, as the state checked below shows.
             t.Run().mode = 1;
             t.SwitchOn({0});
         },
         [](ControllerTest& t) {
             t.controller->Start();
             EXPECT_EQ(t.controller->State(), RunState::Manual);
             t.controller->Stop();
         },
         text::kNoSampleArrived},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new controller, an empty message queue and the default logger script,
        // so nothing carries over from the case before.
        Restart();
        // A recorded set with channels of an earlier run.
        Run().inUse = 1;
        Run().channelRecorded[2] = 1;
        Run().sampleCount[2] = 3;
        Run().elapsedMs = 1234;
        c.prepare(*this);
        const std::vector<uint8_t> before = BytesOf(Run());
        c.act(*this);
        EXPECT_EQ(controller->State(), RunState::Idle);
        const std::vector<uint8_t> after = BytesOf(Run());
        // Both copies come from the same record type and so have the same length; the offset of
        // the first changed byte goes into the failure message.
        const auto diff = std::mismatch(before.begin(), before.end(), after.begin());
        EXPECT_EQ(diff.first, before.end()) << "first change at offset " << (diff.first - before.begin());
        EXPECT_TRUE(Told(c.message));
        // Covers the trigger case too: stopping while waiting must remove the trigger timer.
        EXPECT_EQ(host.timers.count(MeasureController::kTriggerTimer), 0u);
    }
}

// The first run leaves a recorded set; each later start over it asks the host, and an answer of 2
// is taken as no, 1 as yes.
TEST_F(ControllerTest, ARecordedSetIsRecordedOverOnlyWhenTheUserSaysSo)
{
    SwitchOn({0});
    controller->Start();
    Deliver(0, 10);
    WakeUp();
    ASSERT_TRUE(controller->IsIdle());
    const std::vector<uint8_t> before = BytesOf(Run());
    const uint32_t first = samples->rawValues[0][0];
    const int saves = store.saves;
    const int starts = StartsSubmitted();

    // Answered no: the button must spring back and the record, the stored samples, the save count
    // and the start requests must all stay as they were.
    host.answer = 2;
    controller->Start();
    EXPECT_FALSE(controller->StartButtonDown());
    ASSERT_EQ(host.questions.size(), 1u);
    // The question must name the set being recorded over.
    EXPECT_NE(host.questions[0].find(u"Run 1"), std::u16string::npos) << "the question names the set";
    EXPECT_EQ(BytesOf(Run()), before);
    EXPECT_EQ(samples->rawValues[0][0], first);
    EXPECT_EQ(store.saves, saves);
    EXPECT_EQ(StartsSubmitted(), starts);

    // Answered yes, the run starts; the question count of two shows the question is asked again at
    // each start.
    host.answer = 1;
    controller->Start();
    EXPECT_EQ(controller->State(), RunState::Acquiring);
    EXPECT_EQ(host.questions.size(), 2u);
}

TEST_F(ControllerTest, WithoutASensorObjectNothingStarts)
{
    // An adapter without a sensor object; the second controller shares the fixture's block and
    // arrays and opens no run itself, so its current run is the fixture's.
    SensorObjectAdapter none(nullptr);
    MeasureController bare(*block, *samples, store, none, chart, host);
    const std::vector<uint8_t> before = BytesOf(*bare.CurrentRun());
    bare.Start();
    EXPECT_EQ(BytesOf(*bare.CurrentRun()), before);
    EXPECT_TRUE(Told(text::kNoSensorObject));
    // Without a sensor object the start control must stay disabled as well.
    EXPECT_FALSE(bare.StartEnabled());
}

TEST_F(ControllerTest, AMonitorStillRunningIsStoppedAndEveryRunCountsAfresh)
{
    SwitchOn({0});
    // Marks the sensor as running already, so the start must first send the logger a stop.
    sensor.setRunning(1);
    const int stops = api.stops;
    controller->Start();
    EXPECT_GT(api.stops, stops);
    Deliver(0, 10);
    WakeUp();
    ASSERT_TRUE(controller->IsIdle());
    EXPECT_EQ(Run().sampleCount[0], 10);

    controller->Start();
    // The second start counts from zero again; the expected first word 500 = 500 + 0 shows the
    // driver count was back at zero when the four entries came.
    EXPECT_EQ(controller->Intake().Channel(0).entries, 0);
    Deliver(0, 4, 500);
    WakeUp();
    controller->Stop();
    EXPECT_EQ(Run().sampleCount[0], 4);
    EXPECT_EQ(samples->rawValues[0][0], 500u);
    // The chart holds only this run's four points, not ten from the run before.
    EXPECT_EQ(chart.SeriesUsed(0), 4);
}

TEST_F(ControllerTest, StopKillsTheTriggerTimerSoNoLateTriggerStartsARun)
{
    // Channel 0 waits for a trigger at level 50; the host records a period of 10 for the trigger
    // timer.
    sensor.channel(0).triggerKind = 1;
    sensor.channel(0).triggerLevel = 50.0f;
    SwitchOn({0});
    controller->Start();
    ASSERT_EQ(host.timers.at(MeasureController::kTriggerTimer), 10);
    controller->Stop();
    EXPECT_EQ(host.timers.count(MeasureController::kTriggerTimer), 0u);
    // A read of 99 is above the level, so a timer tick that still ran would fire the trigger.
    api.replies.push_back({99});
    const int starts = StartsSubmitted();
    // The tick is fired by hand after the stop; it must submit no start and leave the controller
    // idle.
    controller->OnTimer(MeasureController::kTriggerTimer);
    EXPECT_EQ(StartsSubmitted(), starts);
    EXPECT_TRUE(controller->IsIdle());

    // Hidden mid-run: the run stops and the timer goes.
    controller->Start();
    // The trigger settings remain, so this start waits for the trigger again; Shutdown must end
    // that wait and remove the timer.
    controller->Shutdown();
    EXPECT_TRUE(controller->IsIdle());
    EXPECT_EQ(host.timers.count(MeasureController::kTriggerTimer), 0u);
}

TEST_F(ControllerTest, TimeScaleFollowsThePlannedPeriod)
{
    // The catalogue's highest rate is 10000. A planned period of 200000 fits the fixture's rate of
    // 5; at rate 1000 the start must set the period to 1000 and the time unit from 0.001 to
    // 0.000001, numbers that fit period = 1000000 / rate.
    sensor.catalogue().accessRecords()[0].sampling[0].maxRate = 10000;
    Run().period = 200000;
    project::ApplyTimeScales(Run());
    ASSERT_FLOAT_EQ(ToDeviceState(Run().channels[0]).timeUnit, 0.001f);
    Run().rate = 1000;
    SwitchOn({0});
    controller->Start();
    EXPECT_EQ(Run().period, 1000);
    EXPECT_FLOAT_EQ(ToDeviceState(Run().channels[0]).timeUnit, 0.000001f);
    controller->Stop();
}

TEST_F(ControllerTest, OnlyWholeSamplesAreTaken)
{
    // Three register entries make one sample.
    sensor.catalogue().accessRecords()[0].registerCount = 3;
    SwitchOn({0});
    controller->Start();
    // Seven entries hold two whole samples: six entries are taken, and the seventh waits for the
    // rest of its sample.
    Deliver(0, 7);
    WakeUp();
    EXPECT_EQ(controller->Intake().Channel(0).entries, 6);
    EXPECT_EQ(controller->Intake().Channel(0).points, 2);
    // The held entry and two new ones make a third sample at entries 6 to 8, nine entries in all.
    Deliver(0, 2);
    WakeUp();
    EXPECT_EQ(controller->Intake().Channel(0).entries, 9);
    EXPECT_EQ(chart.SeriesUsed(0), 3);
    // The third sample starts at entry 6, not at a stale offset.
    EXPECT_FLOAT_EQ(chart.series[0].values[2], 106.0f);
    controller->Stop();

    // A record without register entries still strides one entry a sample.
    sensor.catalogue().accessRecords()[0].registerCount = 0;
    controller->Start();
    Deliver(0, 3);
    WakeUp();
    EXPECT_EQ(controller->Intake().Channel(0).points, 3);
    controller->Stop();
}

// A change-event channel whose word never changes delivers no events: the clock keeps its time
// and the run still ends once the samples are in.
TEST_F(ControllerTest, EventKindsEndByTheirSamplesAndEmptyBatchesLeaveTheClock)
{
    // Kind 32 is the change-event kind. Every word is 7, so only the first word is an event; it is
    // stamped 0, which keeps the clock at 0.
    sensor.channel(0).conversionKind = 32;
    SwitchOn({0});
    controller->Start();
    const devicelink::MeasureSetupHost& h = sensor.acquisitionRequest().host;
    for (int i = 0; i < 10; ++i) {
        h.values[0][i] = 7;
        h.times[0][i] = 200 * i;
    }
    h.counts[0]->store(1);
    WakeUp();
    EXPECT_EQ(controller->Intake().Channel(0).points, 1);   // the first word is an event
    EXPECT_EQ(Run().elapsedMs, 0);
    // Nine more unchanged words bring no event and no new point, but ten samples end the run.
    h.counts[0]->store(10);
    WakeUp();
    EXPECT_TRUE(controller->IsIdle());
    EXPECT_EQ(Run().sampleCount[0], 10);
    EXPECT_EQ(chart.SeriesUsed(0), 1);

    // The next run counts its events from the start again.
    controller->Start();
    // A new word at entry 0; its event must be stamped 0, the start of the new run, not a time
    // carried on from the last run.
    h.values[0][0] = 8;
    h.counts[0]->store(1);
    WakeUp();
    ASSERT_EQ(chart.SeriesUsed(0), 1);
    EXPECT_FLOAT_EQ(chart.series[0].times[0], 0.0f);
    controller->Stop();
}

TEST_F(ControllerTest, AnUnpluggedChannelKeepsWhatItRecorded)
{
    SwitchOn({0, 1});
    controller->Start();
    Deliver(0, 4);
    Deliver(1, 4);
    WakeUp();
    // A channel reset is refused while the run goes, with a message to stop first.
    EXPECT_FALSE(controller->RequestChannelReset());
    EXPECT_TRUE(Told(text::kStopRunFirst));
    // Channel 1 is unplugged; its six later entries are never taken, and channel 0 reaching ten
    // ends the run with channel 1 keeping four.
    sensor.connected(1) = 0;
    Deliver(1, 6);   // never taken: the channel is gone
    Deliver(0, 6);
    WakeUp();
    ASSERT_TRUE(controller->IsIdle());
    EXPECT_EQ(Run().sampleCount[0], 10);
    EXPECT_EQ(Run().sampleCount[1], 4);
    // Once idle the reset is allowed.
    EXPECT_TRUE(controller->RequestChannelReset());

    // The only channel pulled: the run ends at the next wake-up with what it has.
    sensor.connected(1) = 1;
    // Channel 1 is plugged in again but switched off, so channel 0 is the only channel; unplugging
    // it ends the run at the next wake-up with its three samples.
    ASSERT_TRUE(controller->SetChannel(1, false));
    controller->Start();
    Deliver(0, 3);
    WakeUp();
    sensor.connected(0) = 0;
    WakeUp();
    EXPECT_TRUE(controller->IsIdle());
    EXPECT_EQ(Run().sampleCount[0], 3);
}

TEST_F(ControllerTest, SetAndChannelControlsAreRefusedWhileRunning)
{
    SwitchOn({0});
    controller->Start();
    // While a run goes, set and channel changes, new, selected or deleted sets and the setup
    // dialog are all refused, and the block keeps one created set at index 0.
    EXPECT_FALSE(controller->RunControlsEnabled());
    EXPECT_FALSE(controller->ChannelToggleEnabled(1));
    EXPECT_FALSE(controller->SetChannel(1, true));
    EXPECT_FALSE(controller->NewRun());
    EXPECT_FALSE(controller->SelectRun(0));
    EXPECT_FALSE(controller->DeleteCurrentRun());
    EXPECT_FALSE(controller->BeforeSetupDialog());
    EXPECT_EQ(block->currentIndex, 0);
    EXPECT_EQ(project::CountCreatedRuns(*block), 1);
    // The start control stays enabled during a run; clicking it ends the run, after which the
    // channel switches are enabled again.
    EXPECT_TRUE(controller->StartEnabled());
    controller->OnStartClicked();
    EXPECT_TRUE(controller->IsIdle());
    EXPECT_TRUE(controller->ChannelToggleEnabled(1));
}

// The value under the cursor comes from the shown set's own samples, never past their count.
TEST_F(ControllerTest, ClickTextReadsTheShownSetWithinItsCount)
{
    // The shown set has five samples, while the array holds eight words, 40 to 47.
    Run().inUse = 1;
    Run().channelRecorded[0] = 1;
    Run().sampleCount[0] = 5;
    for (int i = 0; i < 8; ++i)
        samples->rawValues[0][i] = 40 + uint32_t(i);
    // A different word in the driver's array: the cursor must read the set's own array, never this
    // one.
    sensor.acquisitionRequest().host.values[0][2] = 999;   // another run's data
    // Cursor at index 2: the value is 40 + 2 = 42. Index 5 equals the count, so no value is shown.
    chart.cursorIndex[0] = 2;
    controller->OnChartClick(300);
    EXPECT_EQ(chart.cursor, 300);
    EXPECT_EQ(controller->ValueText(0), u"42 - ()");
    chart.cursorIndex[0] = 5;
    controller->OnChartClick(310);
    EXPECT_EQ(controller->ValueText(0), u"");
}

TEST_F(ControllerTest, SubValuesAreBoundedAndConvertedOncePerBatch)
{
    // Three outputs named x, y and z with unit code 1; kind 11 converts all three axes together.
    // The series checked for output k of channel 0 is series 4 × k, so output z's is series 8.
    devicelink::SensorAccessRecord& r = sensor.catalogue().accessRecords()[0];
    r.registerCount = 3;
    r.outputCount = 3;
    for (int k = 0; k < 3; ++k) {
        r.outputUnits[k][0] = 1;
        platform::CopyToField(r.outputNames[k], platform::AsciiToUtf16(std::string(1, char('x' + k))));
    }
    sensor.channel(0).conversionKind = 11;   // three axes, every output in one conversion
    SwitchOn({0});
    controller->Start();
    EXPECT_EQ(chart.series[8].name, u"-z()");
    const devicelink::MeasureSetupHost& h = sensor.acquisitionRequest().host;
    for (int i = 0; i < 12; ++i) {
        // Twelve entries make four samples of three, stamped 0, 100, 200 and 300.
        h.values[0][i] = uint32_t(i % 3 + 1) << 8;   // x, y, z = 1, 2, 3 (byte-swapped halves)
        h.times[0][i] = 100 * (i / 3);
    }
    // All twelve entries are published at once, so one wake-up must convert them in a single call.
    h.counts[0]->store(12, std::memory_order_release);
    const int before = adapter.converts[0];
    WakeUp();
    EXPECT_EQ(adapter.converts[0] - before, 1);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(chart.SeriesUsed(4 * k), 4) << k;
        EXPECT_FLOAT_EQ(chart.series[size_t(4 * k)].values[0], float(k + 1)) << k;
    }
    // The value text gives each output's last value and name, joined by CR LF.
    EXPECT_EQ(controller->ValueText(0), u"1 - x()\r\n2 - y()\r\n3 - z()");
    controller->Stop();

    // A stored copy with an outrageous output count and no record touches series 0..15 only.
    Run().channelRecorded[2] = 1;
    devicelink::ChannelState copy{};
    copy.outputCount = 99;
    copy.accessIndex = 999;
    platform::CopyToField(copy.sensorId, u"NOT_IN_THE_CATALOGUE");
    Run().channels[2] = project::ToStateImage(copy);
    Run().sampleCount[2] = 4;
    controller->RefreshRunView(true);
    EXPECT_EQ(chart.outOfRange, 0);
}

TEST_F(ControllerTest, TriggerReadsOnlyItsChannelsAndFires)
{
    // Channel 1, letter B, triggers at 50 or above; the wait text must begin with that channel and
    // level.
    sensor.channel(1).triggerKind = 1;
    sensor.channel(1).triggerLevel = 50.0f;
    SwitchOn({0, 1});
    controller->Start();
    ASSERT_EQ(controller->State(), RunState::TriggerWait);
    // The screen says what the run waits for: the channel and the level, until it fires.
    EXPECT_EQ(controller->TriggerWaitText().rfind(u"#3008: #3009 B \u2265 50", 0), 0u);
    // A read of 10 stays below the level; 60 reaches it, so the run starts, the wait text empties
    // and the timer goes.
    api.replies.push_back({10});
    controller->OnTimer(MeasureController::kTriggerTimer);
    EXPECT_EQ(controller->State(), RunState::TriggerWait);
    api.replies.push_back({60});
    controller->OnTimer(MeasureController::kTriggerTimer);
    EXPECT_EQ(controller->State(), RunState::Acquiring);
    EXPECT_TRUE(controller->TriggerWaitText().empty());
    EXPECT_EQ(host.timers.count(MeasureController::kTriggerTimer), 0u);
    // Counts single-value reads by channel: two ticks read channel 1 twice, and channel 0, which
    // has no trigger, never.
    int reads[4] = {};
    for (const corviktest::Submitted& s : api.submitted) {
        if (!s.write && s.block.kind == devicelink::kind::kSingle && s.Channel() >= 0)
            ++reads[s.Channel()];
    }
    EXPECT_EQ(reads[0], 0);
    EXPECT_EQ(reads[1], 2);
    controller->Stop();
}

TEST_F(ControllerTest, PhotogateTriggerFiresOnAStepBetweenReads)
{
    // A photogate model with trigger kind 5; the host records a timer period of 5 for it, and the
    // wait text names channel A without a level.
    platform::CopyToField(sensor.channel(0).modelCode, u"R7JE");
    sensor.channel(0).triggerKind = 5;
    SwitchOn({0});
    controller->Start();
    ASSERT_EQ(host.timers.at(MeasureController::kTriggerTimer), 5);
    EXPECT_EQ(controller->TriggerWaitText(), u"#3008: #3009 A, #3015");
    // Three reads, each on its own tick; the test checks only that acquiring has started after the
    // third.
    for (uint32_t word : {2000u, 1800u, 1200u}) {
        api.replies.push_back({word});
        controller->OnTimer(MeasureController::kTriggerTimer);
    }
    EXPECT_EQ(controller->State(), RunState::Acquiring);
    controller->Stop();
}

TEST_F(ControllerTest, TriggerReadsThatKeepFailingEndTheWait)
{
    sensor.channel(0).triggerKind = 2;
    SwitchOn({0});
    const std::vector<uint8_t> before = BytesOf(Run());
    controller->Start();
    // Every single-value read now fails while other requests still succeed: two failing ticks keep
    // the wait, the third ends it with a message, no timer and an unchanged record.
    api.onRead = [](devicelink::MeasureRequest& request) {
        return request.block.kind == devicelink::kind::kSingle ? 0 : 1;
    };
    for (int tick = 0; tick < 2; ++tick) {
        controller->OnTimer(MeasureController::kTriggerTimer);
        EXPECT_EQ(controller->State(), RunState::TriggerWait);
    }
    controller->OnTimer(MeasureController::kTriggerTimer);
    EXPECT_TRUE(controller->IsIdle());
    EXPECT_TRUE(Told(text::kTriggerUnreadable));
    EXPECT_EQ(host.timers.count(MeasureController::kTriggerTimer), 0u);
    EXPECT_EQ(BytesOf(Run()), before);
}

// Manual samples are stored raw, like a run's, and their time is the sample number.
TEST_F(ControllerTest, ManualSamplesAreRawWordsNumberedFromZero)
{
    // The catalogue scale of 2.0 applies only to the chart; the arrays keep the raw logger words.
    sensor.catalogue().accessRecords()[0].scale[0] = 2.0f;
    Run().mode = 1;
    Run().length = 25;
    SwitchOn({0});
    controller->Start();
    ASSERT_EQ(controller->State(), RunState::Manual);
    // Each key press reads one word from the scripted replies, making samples 0, 1 and 2.
    for (uint32_t word : {0x1234u, 0x1235u, 0x1236u}) {
        api.replies.push_back({word});
        controller->OnManualSampleKey();
    }
    controller->Stop();
    ASSERT_EQ(Run().sampleCount[0], 3);
    // The sample numbers are labelled as whole numbers.
    EXPECT_EQ(chart.series[0].xDecimals, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(samples->rawValues[0][i], 0x1234u + uint32_t(i));
        EXPECT_EQ(samples->rawTimes[0][i], i);
        EXPECT_FLOAT_EQ(chart.series[0].times[size_t(i)], float(i));
        // Word 0x1234 + i, shown doubled by the scale of 2.
        EXPECT_FLOAT_EQ(chart.series[0].values[size_t(i)], 2.0f * float(0x1234 + i));
    }
}

TEST_F(ControllerTest, StoredIndexesAndCountsAreBounded)
{
    // Stored indexes, mode and target outside their range; the refresh must bring them back into
    // range, so the chart shows graph 0 and channel 0's series has a capacity of 1 despite the
    // target of -5.
    Run().inUse = 1;
    Run().channelRecorded[0] = 1;
    Run().sampleCount[0] = 3;
    Run().viewGraph = 99;
    Run().selectedChannel = 7;
    Run().mode = 9;
    Run().targetCount[0] = -5;
    controller->RefreshRunView(true);
    EXPECT_EQ(chart.current, 0);
    EXPECT_EQ(chart.series[0].capacity, 1);
    controller->OnZoomKey(true);
    // The zoom works on view graph 0, the graph that the out-of-range 99 is brought back to.
    EXPECT_FLOAT_EQ(Run().viewGraphs[0].autoScalePad, 0.1f);
    EXPECT_EQ(chart.series[0].xTitle, u"#2104");
    EXPECT_EQ(controller->ClockText(), u"00:00:00");
    // 3723000 ms is 1 h, 2 min and 3 s, shown as 01:02:03.
    Run().elapsedMs = 3723000;
    EXPECT_EQ(controller->ClockText(), u"01:02:03");
}

TEST_F(ControllerTest, FourSetsThenAFifthRefused)
{
    // Each pass first checks that an empty current set blocks a new one, then fills it; sets 2 to
    // 4 are created.
    for (int k = 1; k < 4; ++k) {
        EXPECT_FALSE(controller->NewRun());   // the current one is still empty
        Run().inUse = 1;
        ASSERT_TRUE(controller->NewRun()) << k;
    }
    Run().inUse = 1;
    // The fifth set is refused with two messages, one that four sets exist and one that the new
    // set was refused.
    EXPECT_FALSE(controller->NewRun());
    EXPECT_TRUE(Told(text::kFourRunsExist));
    EXPECT_TRUE(Told(text::kNewRunRefused));
}

// A run that goes on until stopped ends by itself when the channel's store is full, and not a
// sample earlier, whether a sample is one entry or several.
TEST_F(ControllerTest, AContinuousRunEndsWhenItsStoreIsFull)
{
    // A stop count of 0 keeps the run going until stopped.
    Run().stopCount = 0;
    SwitchOn({0});
    for (const int32_t n : {1, 3}) {
        SCOPED_TRACE(n);
        sensor.catalogue().accessRecords()[0].registerCount = n;
        // Rounds the store size down to whole samples, so with three entries a sample a remainder
        // of one or two entries is never counted.
        const int32_t whole = project::kMaxSampleEntries / n * n;   // the entries of every sample that fits
        controller->Start();
        // One sample short of a full store, the run must still go on; the last sample ends it, and
        // the count stored is the number of entries.
        Deliver(0, whole - n);
        WakeUp();
        EXPECT_EQ(controller->State(), RunState::Acquiring);
        EXPECT_FALSE(controller->Intake().AnyStoreFull());
        Deliver(0, n);
        WakeUp();
        ASSERT_TRUE(controller->IsIdle());
        EXPECT_EQ(Run().sampleCount[0], whole);
        EXPECT_EQ(Run().inUse, 1);
    }
}

// The driver may start its count again in the middle of a run: what it then holds is new and is
// taken from its start, after what the run already has.
TEST_F(ControllerTest, ADriverCountStartedAgainIsTakenFromItsStart)
{
    // After six entries the driver count goes back to zero; the next three, with values 500 to 502
    // at driver entries 0 to 2, follow the run's six, making nine.
    SwitchOn({0});
    controller->Start();
    Deliver(0, 6);
    WakeUp();
    sensor.acquisitionRequest().host.counts[0]->store(0);
    Deliver(0, 3, 500);
    WakeUp();
    EXPECT_EQ(controller->Intake().Channel(0).entries, 9);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(samples->rawValues[0][6 + i], 500u + uint32_t(i)) << i;
    ASSERT_EQ(chart.SeriesUsed(0), 9);
    EXPECT_FLOAT_EQ(chart.series[0].values[6], 500.0f);
    // Counting on from the new start, the entry at driver position 3 has the value 500 + 3 = 503
    // and is the run's tenth.
    Deliver(0, 1, 500);   // counting on from the new start
    WakeUp();
    ASSERT_TRUE(controller->IsIdle());
    EXPECT_EQ(Run().sampleCount[0], 10);
    EXPECT_EQ(samples->rawValues[0][9], 503u);
}

// The run clock follows the newest sample in timed and manual runs; a photogate mode's plain
// channel leaves it alone.
TEST_F(ControllerTest, TheClockFollowsTheNewestSampleInTimedAndManualRuns)
{
    // Stamps are 200 × index, so entry 5 is at 1000, one second.
    SwitchOn({0});
    controller->Start();
    Deliver(0, 6);   // the sixth sample is stamped 1 s
    WakeUp();
    EXPECT_EQ(Run().elapsedMs, 1000);
    EXPECT_EQ(controller->ClockText(), u"00:00:01");
    controller->Stop();

    // Mode 2 is a photogate mode, where a plain channel leaves the clock at 0.
    Run().mode = 2;
    controller->Start();
    ASSERT_EQ(controller->State(), RunState::Acquiring);
    Deliver(0, 6);
    WakeUp();
    EXPECT_EQ(Run().elapsedMs, 0);
    controller->Stop();

    Run().mode = 1;
    controller->Start();
    ASSERT_EQ(controller->State(), RunState::Manual);
    // The third manual sample is numbered 2, so the clock shows 2000 ms.
    for (uint32_t word : {10u, 11u, 12u}) {
        api.replies.push_back({word});
        controller->OnManualSampleKey();
    }
    EXPECT_EQ(Run().elapsedMs, 2000);   // the third sample is number 2
    EXPECT_EQ(controller->ClockText(), u"00:00:02");
    controller->Stop();
}

// Each photogate run mode asks the logger for its own trigger word; timed runs for none.
TEST_F(ControllerTest, EachPhotogateModeSendsItsTriggerWord)
{
    SwitchOn({0});
    // Pairs of run mode and the top byte expected in the trigger word: the timed mode 0 expects 0,
    // modes 2 to 4 expect 0x31 to 0x33.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0u}, {2, 0x31u}, {3, 0x32u}, {4, 0x33u}};
    for (const auto& [mode, code] : cases) {
        Run().mode = mode;
        controller->Start();
        ASSERT_EQ(controller->State(), RunState::Acquiring) << mode;
        EXPECT_EQ(uint32_t(sensor.acquisitionRequest().block.triggerWord) >> 24, code) << mode;
        controller->Stop();
    }
}

// The clock has two digits of hours: from 99 hours on they stay at 99.
TEST_F(ControllerTest, TheRunClockStopsAtNinetyNineHours)
{
    // Negative time shows zero, and 999 ms rounds down to 0 s; 356400000 ms is exactly 99 h.
    const struct {
        int32_t ms;
        const char16_t* text;
    } cases[] = {{-5, u"00:00:00"},          {999, u"00:00:00"},          {356399000, u"98:59:59"},
                 {356400000, u"99:00:00"},   {359999999, u"99:59:59"}};
    for (const auto& c : cases) {
        Run().elapsedMs = c.ms;
        EXPECT_EQ(controller->ClockText(), c.text) << c.ms;
    }
    // From 100 h up, and even at INT32_MAX, the text stays eight characters long and starts with
    // 99.
    for (const int32_t ms : {360000000, 363599000, INT32_MAX}) {
        Run().elapsedMs = ms;
        const std::u16string text = controller->ClockText();
        ASSERT_EQ(text.size(), 8u) << ms;
        EXPECT_EQ(text.substr(0, 3), u"99:") << ms;
    }
}

TEST_F(ControllerTest, ARunThatCannotBeSavedIsKeptAndReported)
{
    SwitchOn({0});
    controller->Start();
    // The store fails only after the start, so the run is acquired and then cannot be saved: its
    // samples must stay in the record and the user be told.
    store.result = project::ProjectResult::IoError;
    Deliver(0, 10);
    WakeUp();
    EXPECT_TRUE(controller->IsIdle());
    EXPECT_EQ(Run().sampleCount[0], 10);
    EXPECT_TRUE(Told(text::kRunNotSaved));
}

}  // namespace
