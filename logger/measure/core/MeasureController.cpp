/*
 * Runs one measurement: it picks and manages the data sets through runs_, plans rates, and moves a
 * run through Idle, Manual, TriggerWait and Acquiring. Start checks the channels, copies the
 * current record into before_, plans and sets up the chart and intake. It then either waits for
 * manual sample keys, polls a trigger on a timer, or starts device acquisition, whose worker posts
 * wake-ups tagged with generation_. Each wake-up or key feeds intake_ until Finish commits the
 * record and saves the project, or Abandon puts before_ back. Every message, timer and repaint
 * goes through the host, and generation_ is raised at each start and end so that stale wake-ups
 * are dropped.
 */
#include "logger/measure/core/MeasureController.h"

#include <algorithm>

#include "logger/measure/core/ChannelInfo.h"
#include "logger/measure/core/MeasureTexts.h"
#include "logger/project/ExperimentRecords.h"
#include "logger/project/ProjectResultText.h"
#include "uikit/msgbox/MessageBoxKind.h"

namespace measure {

namespace {

// The setup word given to each photogate channel, and only when the run mode is a photogate mode.
constexpr int32_t kGateSetupWord = 5;

// The logger's trigger word of a photogate run.
int32_t PhotogateModeCode(int32_t mode)
{
    // Any mode other than the three photogate modes gives 0.
    switch (mode) {
    case project::kRunPhotogateT1: return 0x31000000;
    case project::kRunPhotogateT2: return 0x32000000;
    case project::kRunPhotogateT1T2: return 0x33000000;
    default: return 0;
    }
}

}  // namespace

// ---- The sensor as the run model sees it.

const project::ChannelStateImage* MeasureController::SetupSource::ChannelState(int channel) const
{
    // Null while no sensor is available or the channel is outside 0..kChannelCount-1. Otherwise
    // the cached image is refreshed from the live state, so the pointer holds until the next call
    // for that channel.
    if (!sensor_.Available() || channel < 0 || channel >= project::kChannelCount)
        return nullptr;
    image_[channel] = project::ToStateImage(sensor_.LiveState(channel));
    return &image_[channel];
}

int32_t MeasureController::SetupSource::DefaultChannelRate(int channel) const
{
    const devicelink::ChannelState state = sensor_.LiveState(channel);
    const devicelink::SensorAccessRecord* record = sensor_.FindRecord(state);
    // A live state with no access record has a default rate of 0.
    return record ? DefaultRateOf(*record, state) : 0;
}

// ---- Construction.

MeasureController::MeasureController(project::ExperimentBlock& block, project::SampleArrays& samples,
                                     project::RunStore& store, RunSensor& sensor, RunChart& chart,
                                     MeasureScreenHost& host)
    : block_(block), samples_(samples), store_(store), sensor_(sensor), chart_(chart), host_(host),
      setupSource_(sensor),
      runs_(block, store, setupSource_,
            project::RunModelHooks{[this] { chart_.FreeAllSeries(); },
                                  [this](project::DataSetRecord& record) { PlanInto(record); }},
            host.Text(text::kRunTitlePrefix)),
      intake_(sensor, chart, samples),
      worker_([this](uint32_t generation) { host_.PostWakeUp(generation); }),
      before_(std::make_unique<project::DataSetRecord>())
{
}

MeasureController::~MeasureController()
{
    // Nothing is committed here: the screen runs Shutdown() first. The device must let go of
    // the run before the worker's event and the arrays go.
    if (state_ == RunState::Acquiring)
        sensor_.StopAcquisition();
    worker_.Stop();
}

// ---- Data sets.

bool MeasureController::NewRun()
{
    // Refused without a message while a run is waiting or going.
    if (!IsIdle())
        return false;
    const int result = runs_.NewRun();
    // On success the controls follow the new data set's channel flags, and the chart is set up
    // afresh before the view is redrawn.
    if (result == project::kRunDone) {
        SyncControls();
        SetupChart(true);
        RefreshRunView(false);
        host_.ControlsChanged();
        return true;
    }
    // The notice depends on the cause: the store failed, kRunCount data sets already exist, or
    // otherwise the current one is still empty.
    if (result == project::kRunStoreFailed)
        ShowNotice(text::kProjectNotWritten);
    else if (project::CountCreatedRuns(block_) >= project::kRunCount)
        ShowNotice(text::kFourRunsExist);
    else
        ShowNotice(text::kNewRunRefused, text::kCurrentRunEmpty);
    return false;
}

bool MeasureController::DeleteCurrentRun()
{
    if (!IsIdle())
        return false;
    // Only an OK answer goes on to delete.
    if (host_.ShowMessage(uikit::kBoxTypeQuestion, text::kDeleteQuestion, text::kDeleteWarning) != text::kAnswerOk)
        return false;
    const int result = runs_.DeleteRun(block_.currentIndex);
    if (result == project::kRunDone) {
        SyncControls();
        RefreshRunView(true);
        host_.ControlsChanged();
        return true;
    }
    // After a store failure the notice speaks of writing while a data set is still current, and of
    // reading when none is.
    if (result == project::kRunStoreFailed) {
        ShowNotice(CurrentRun() ? text::kProjectNotWritten : text::kProjectNotRead);
        host_.ControlsChanged();
        return false;
    }
    // Any other refusal that leaves no data sets clears the chart and the value texts and sends
    // the pupil back to the sensor screen. Other refusals return false silently.
    if (project::CountCreatedRuns(block_) == 0) {
        chart_.FreeAllSeries();
        ClearValueTexts();
        host_.ControlsChanged();
        ShowNotice(text::kLastRunDeleted, text::kBackToSensors);
        host_.GoToSensorScreen();
    }
    return false;
}

bool MeasureController::SelectRun(int index)
{
    if (!IsIdle())
        return false;
    const int result = runs_.SelectRun(index);
    if (result == project::kRunStoreFailed)
        ShowNotice(CurrentRun() ? text::kProjectNotWritten : text::kProjectNotRead);
    // A store failure is reported and the view is still resynced. Only kRunDone returns true.
    if (result == project::kRunDone || result == project::kRunStoreFailed) {
        SyncControls();
        RefreshRunView(true);
        host_.ControlsChanged();
    }
    return result == project::kRunDone;
}

// ---- Controls.

bool MeasureController::ChannelOn(int c) const
{
    // Channels out of range read as off.
    return c >= 0 && c < project::kChannelCount && channelOn_[c];
}

bool MeasureController::ChannelToggleEnabled(int c) const
{
    // A toggle works only while idle, on a connected channel whose live conversion kind can be
    // recorded.
    return IsIdle() && c >= 0 && c < project::kChannelCount && sensor_.IsConnected(c) &&
           IsRecordableKind(sensor_.LiveState(c).conversionKind);
}

bool MeasureController::StartEnabled() const
{
    // Outside Idle the button stops the run (see OnStartClicked), so it stays enabled.
    if (!IsIdle())
        return true;
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (channelOn_[c] && sensor_.IsConnected(c))
            return true;
    }
    return false;
}

bool MeasureController::SetChannel(int c, bool on)
{
    if (!ChannelToggleEnabled(c))
        return false;
    // Turning a channel on also makes it the data set's selected channel; turning one off leaves
    // the selection as it was.
    channelOn_[c] = on;
    project::DataSetRecord* record = CurrentRun();
    if (on && record)
        record->selectedChannel = c;
    SetupChart(true);
    RefreshRunView(false);
    host_.ControlsChanged();
    return true;
}

void MeasureController::SyncControls()
{
    const project::DataSetRecord* record = CurrentRun();
    // Only a recorded flag of exactly 1 turns a toggle on; with no current data set every toggle
    // is off.
    for (int c = 0; c < project::kChannelCount; ++c)
        channelOn_[c] = record && record->channelRecorded[c] == 1;
}

bool MeasureController::RequestChannelReset()
{
    // Always granted while idle; otherwise the pupil is told to stop first.
    if (IsIdle())
        return true;
    ShowNotice(text::kStopRunFirst);
    return false;
}

// ---- The screen.

void MeasureController::OnShow()
{
    if (!IsIdle())
        return;
    // On the first showing with no data sets one is created, and NewRun then refreshes the view
    // itself. If creation fails, the screen still syncs to the project.
    if (project::CountCreatedRuns(block_) == 0 && NewRun())
        return;
    OnProjectLoaded();
}

void MeasureController::OnProjectLoaded()
{
    if (!IsIdle())
        return;
    SyncControls();
    RefreshRunView(true);
    host_.ControlsChanged();
}

void MeasureController::OnEscape()
{
    // Escape stops anything in progress, or starts a run when start is enabled.
    if (!IsIdle())
        Stop();
    else if (StartEnabled())
        Start();
}

// ---- Set-up.

PlanChannel MeasureController::PlanChannelOf(const project::DataSetRecord& record, int c)
{
    PlanChannel channel;
    const devicelink::ChannelState live = sensor_.LiveState(c);
    // Whether a channel takes part is judged on its toggle, its connection and the live conversion
    // kind, with GPS excluded, even when the rest is planned from the stored copy.
    channel.takesPart = channelOn_[c] && sensor_.IsConnected(c) && live.conversionKind != devicelink::kConvertGps;
    // A channel this data set recorded is planned from its stored copy, and any other from the
    // live sensor.
    const devicelink::ChannelState state =
        record.channelRecorded[c] == 1 ? ToDeviceState(record.channels[c]) : live;
    const devicelink::SensorAccessRecord* access = sensor_.FindRecord(state);
    channel.hasRecord = access != nullptr;
    channel.maxRate = access ? MaxRateOf(*access, state) : 0;
    channel.valuesPerSample = ValuesPerSample(access);
    channel.conversionKind = state.conversionKind;
    channel.firstConversion = state.firstConversion;
    channel.sensorFamily = state.sensorFamily;
    channel.highSpeedCapable = state.adcMode;
    return channel;
}

void MeasureController::PlanInto(project::DataSetRecord& record)
{
    PlanChannel channels[project::kChannelCount];
    for (int c = 0; c < project::kChannelCount; ++c)
        channels[c] = PlanChannelOf(record, c);
    const PlanOutcome outcome = measure::PlanRates(record, channels);
    // The device's high-speed flag changes only where the outcome isn't Keep: Set writes 1, any
    // other value writes 0.
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (outcome.liveHighSpeed[c] != LiveHighSpeed::Keep)
            sensor_.SetHighSpeedFlag(c, outcome.liveHighSpeed[c] == LiveHighSpeed::Set ? 1 : 0);
    }
}

void MeasureController::PlanRates()
{
    if (project::DataSetRecord* record = CurrentRun())
        PlanInto(*record);
}

bool MeasureController::BeforeSetupDialog()
{
    // Refused while not idle or with no data set, so the dialog always has a current record to
    // plan.
    if (!IsIdle() || !CurrentRun())
        return false;
    PlanRates();
    return true;
}

std::u16string MeasureController::AfterSetupDialog(bool accepted)
{
    project::DataSetRecord* record = CurrentRun();
    if (!accepted || !IsIdle() || !record)
        return {};
    // The request and the takes-part flags are captured before re-planning, so PlanNotice can
    // compare what was asked with what the plan gave. The result is empty on cancel, when not
    // idle, or with no data set.
    const PlanRequest asked = RequestOf(*record);
    bool takesPart[project::kChannelCount] = {};
    for (int c = 0; c < project::kChannelCount; ++c)
        takesPart[c] = PlanChannelOf(*record, c).takesPart;
    PlanInto(*record);
    RefreshRunView(true);
    return PlanNotice(asked, *record, takesPart, [this](int id) { return host_.Text(id); });
}

void MeasureController::AfterSensorSetup(bool accepted)
{
    if (!accepted || !IsIdle())
        return;
    for (int c = 0; c < project::kChannelCount; ++c) {
        // Only connected channels are reconfigured; the plan, view and controls follow.
        if (sensor_.IsConnected(c))
            sensor_.Reconfigure(c);
    }
    PlanRates();
    RefreshRunView(true);
    host_.ControlsChanged();
}

int32_t MeasureController::ChannelMaxRate(int c)
{
    const project::DataSetRecord* record = CurrentRun();
    // Zero with no data set, or for an out-of-range or unconnected channel.
    if (!record || c < 0 || c >= project::kChannelCount || !sensor_.IsConnected(c))
        return 0;
    return ChannelMaximum(PlanChannelOf(*record, c));
}

void MeasureController::OnDevicesChanged()
{
    if (IsIdle()) {
        RefreshRunView(true);
        // The elapsed time is zeroed only while idle; during a run only the controls and screen
        // are refreshed.
        if (project::DataSetRecord* record = CurrentRun())
            record->elapsedMs = 0;
    }
    host_.ControlsChanged();
    host_.Invalidate();
}

// ---- The run.

void MeasureController::OnStartClicked()
{
    if (IsIdle())
        Start();
    else
        Stop();
}

void MeasureController::Start()
{
    if (!IsIdle())
        return;
    project::DataSetRecord* record = CurrentRun();
    if (!record || !CanStart())
        return;
    if (!MayRecordOver(*record)) {
        // The start button goes back up; the record, its samples and the project stay as they were.
        host_.ControlsChanged();
        return;
    }
    // The monitor may still be acquiring.
    if (sensor_.IsRunning())
        sensor_.StopAcquisition();
    *before_ = *record;

    // before_ now holds the untouched record for Abandon, so everything from here on may change
    // the record freely.
    const int32_t mode = ModeOf(*record);
    record->elapsedMs = 0;
    // The recorded flags are cleared and set again only for channels that are toggled on and still
    // enabled.
    std::fill(std::begin(record->channelRecorded), std::end(record->channelRecorded), 0);
    for (int c = 0; c < project::kChannelCount; ++c) {
        photogate_[c] = false;
        if (!channelOn_[c] || !ChannelToggleEnabled(c))
            continue;
        record->channelRecorded[c] = 1;
        const devicelink::ChannelState live = sensor_.LiveState(c);
        // Photogates are flagged for the acquisition plan and get the gate setup word only in a
        // photogate mode. Other sensors that need it are reconfigured.
        if (IsPhotogate(live)) {
            photogate_[c] = true;
            if (project::IsPhotogateRun(mode))
                sensor_.SetPhotogateSetup(c, kGateSetupWord);
        } else if (NeedsSetupBeforeRun(live)) {
            sensor_.Reconfigure(c);
        }
    }
    // The channel copies are taken before planning, because PlanChannelOf now reads the stored
    // copy of each channel flagged above.
    runs_.CopyChannelSetup();
    PlanInto(*record);
    // The plan may have changed the period, which decides the unit of the stamps.
    project::ApplyTimeScales(*record);
    // The old series are freed before the chart is set up for this run and the intake is bound to
    // the record.
    chart_.FreeAllSeries();
    SetupChart(false);
    intake_.Begin(*record);
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (record->channelRecorded[c] == 1)
            sensor_.ResetConversion(c);
    }
    ClearValueTexts();
    // From here on, a wake-up still queued from an earlier run carries an older generation and is
    // ignored by OnWakeUp.
    ++generation_;
    repaintPending_ = false;

    // There are three ways in. Manual mode zeroes the device counts and waits for sample keys. A
    // usable trigger starts the poll timer. Otherwise acquisition starts at once, and if that
    // fails, Abandon has already restored the record and told the pupil.
    if (mode == project::kRunManual) {
        for (int c = 0; c < project::kChannelCount; ++c) {
            const AcquisitionArrays arrays = sensor_.Arrays(c);
            // A release store, matching the acquire load in OnManualSampleKey.
            if (record->channelRecorded[c] == 1 && arrays.Bound())
                arrays.count->store(0, std::memory_order_release);
        }
        state_ = RunState::Manual;
    } else if (ArmTrigger(*record)) {
        state_ = RunState::TriggerWait;
        host_.StartTimer(kTriggerTimer, trigger_.TickMs());
    } else if (!BeginAcquisition()) {
        return;
    }
    host_.ControlsChanged();
    RequestRepaint();
}

bool MeasureController::CanStart()
{
    if (!sensor_.Available()) {
        ShowNotice(text::kNoSensorObject);
        return false;
    }
    bool anyChannel = false;
    for (int c = 0; c < project::kChannelCount; ++c) {
        // Unplugged channels lose their toggle here; the controls are rebuilt below or later in
        // Start.
        if (!sensor_.IsConnected(c))
            channelOn_[c] = false;
        anyChannel = anyChannel || (channelOn_[c] && ChannelToggleEnabled(c));
    }
    if (!anyChannel) {
        host_.ControlsChanged();
        ShowNotice(text::kNoChannelOn);
        return false;
    }
    return true;
}

bool MeasureController::MayRecordOver(const project::DataSetRecord& record)
{
    // A data set holds a run if it is marked in use or any channel has samples; an untouched one
    // is recorded over without asking.
    const bool holdsRun = record.inUse != 0 || std::any_of(std::begin(record.sampleCount), std::end(record.sampleCount),
                                                           [](int32_t count) { return count > 0; });
    if (!holdsRun)
        return true;
    // The question text, a newline, then the data set's title.
    const std::u16string question = host_.Text(text::kRecordAgainQuestion) + u"\n" + std::u16string(project::RunTitle(record));
    const int answer = host_.ShowMessageText(uikit::kBoxTypeQuestion, question, text::kRecordAgainWarning);
    // The question is modal: only an unchanged, idle screen starts.
    return answer == text::kAnswerOk && IsIdle() && CurrentRun() == &record;
}

bool MeasureController::ArmTrigger(const project::DataSetRecord& record)
{
    // Over the recorded channels, any trigger kind other than none arms the watch, and a gate
    // trigger puts every channel on the gate kind; the last gate kind seen wins.
    bool triggered = false;
    bool gate = false;
    int32_t gateKind = 0;
    bool anyPhotogate = false;
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (record.channelRecorded[c] != 1)
            continue;
        anyPhotogate = anyPhotogate || photogate_[c];
        const int32_t kind = sensor_.LiveState(c).triggerKind;
        triggered = triggered || kind != devicelink::kTriggerNone;
        if (devicelink::IsGateTrigger(kind)) {
            gate = true;
            gateKind = kind;
        }
    }
    // A photogate trigger needs a photogate to watch.
    if (!triggered || (gate && !anyPhotogate)) {
        // Without a usable trigger the watch is disarmed and Start goes straight to acquisition.
        trigger_.Disarm();
        return false;
    }
    TriggerWatch::Channel channels[project::kChannelCount];
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (record.channelRecorded[c] != 1)
            continue;
        const devicelink::ChannelState live = sensor_.LiveState(c);
        TriggerWatch::Channel& ch = channels[c];
        // The output comes from the data set's stored copy, while the level comes from the live
        // state.
        ch.output = ToDeviceState(record.channels[c]).selectedOutput;
        ch.level = live.triggerLevel;
        // In gate mode only photogates are watched, all with the gate kind; otherwise a channel is
        // watched only for its own level trigger.
        if (gate) {
            ch.watched = photogate_[c];
            ch.kind = gateKind;
        } else {
            ch.watched = devicelink::IsLevelTrigger(live.triggerKind);
            ch.kind = live.triggerKind;
        }
    }
    trigger_.Arm(channels, gate);
    triggerText_ = DescribeTrigger(channels);
    return true;
}

bool MeasureController::BeginAcquisition()
{
    project::DataSetRecord* record = CurrentRun();
    if (!record) {
        Abandon(text::kStartRefused);
        return false;
    }
    const int32_t mode = ModeOf(*record);
    devicelink::AcquisitionPlan plan;
    // Zero unless the mode is a photogate mode.
    plan.triggerWord = PhotogateModeCode(mode);
    for (int c = 0; c < project::kChannelCount; ++c) {
        plan.selection[c] = photogate_[c] ? 1 : 0;
        plan.channelFlags[c] = record->channelRecorded[c] == 1 ? 1 : 0;
        plan.channelIntervals[c] = record->channelPeriod[c];
    }
    plan.interval = record->period;
    plan.lengthSeconds = record->length;
    // The total target is passed only when stopCount is 1, and 0 otherwise.
    plan.count = record->stopCount == 1 ? record->totalTarget : 0;
    plan.perChannel = record->perChannelRates == 1 ? 1 : 0;
    plan.markFlag = 0;

    // A null event means the device refused to start.
    platform::Event* event = sensor_.StartAcquisition(plan);
    if (!event) {
        Abandon(text::kStartRefused);
        return false;
    }
    // Set before the worker starts, because OnWakeUp ignores every wake-up unless the state is
    // Acquiring.
    state_ = RunState::Acquiring;
    if (!worker_.Start(*event, generation_)) {
        // If the worker fails, the device is let go first; Abandon then returns to Idle and
        // restores the record.
        sensor_.StopAcquisition();
        Abandon(text::kStartRefused);
        return false;
    }
    return true;
}

void MeasureController::Stop()
{
    // A stop before the trigger fires throws the attempt away; a running or manual run keeps what
    // it has.
    switch (state_) {
    case RunState::Idle:
        return;
    case RunState::TriggerWait:
        Abandon(text::kStoppedBeforeTrigger);
        return;
    case RunState::Acquiring:
    case RunState::Manual:
        Finish(RunEnd::Stopped);
        return;
    }
}

void MeasureController::Shutdown()
{
    // Stop first, so any run is committed or abandoned; the trigger timer is killed even if
    // nothing was running.
    Stop();
    host_.KillTimer(kTriggerTimer);
}

void MeasureController::OnWakeUp(uint32_t generation)
{
    // Acknowledged before the generation check, so even a wake-up that is then ignored is taken.
    worker_.WakeUpTaken();
    // For example, a worker started at generation 5 is made stale when Finish raises the count to
    // 6; a wake-up from it arriving afterwards is dropped here.
    if (generation != generation_ || state_ != RunState::Acquiring)
        return;
    TakeAndMaybeFinish();
}

void MeasureController::OnTimer(int id)
{
    if (id != kTriggerTimer)
        return;
    // A tick arriving after the trigger wait has ended just stops the timer.
    if (state_ != RunState::TriggerWait) {
        host_.KillTimer(kTriggerTimer);
        return;
    }
    // Each poll reads the newest sample of a channel; a failed read returns false to the watch.
    const TriggerWatch::Result result = trigger_.Check([this](int c, float* values) {
        NewestSample sample;
        if (!sensor_.ReadNewest(c, sample))
            return false;
        std::copy(std::begin(sample.values), std::end(sample.values), values);
        return true;
    });
    // Waiting keeps polling and GaveUp abandons the run; any other result means the trigger fired,
    // so acquisition starts now.
    if (result == TriggerWatch::Result::Waiting)
        return;
    host_.KillTimer(kTriggerTimer);
    if (result == TriggerWatch::Result::GaveUp) {
        Abandon(text::kTriggerUnreadable);
        return;
    }
    if (BeginAcquisition())
        host_.ControlsChanged();
}

void MeasureController::OnManualSampleKey()
{
    if (state_ != RunState::Manual)
        return;
    for (int c = 0; c < project::kChannelCount; ++c) {
        const IntakeChannel& ch = intake_.Channel(c);
        // Skips channels that aren't recorded, are already finished or are unplugged.
        if (!ch.recorded || ch.finished || !sensor_.IsConnected(c))
            continue;
        NewestSample sample;
        const AcquisitionArrays arrays = sensor_.Arrays(c);
        if (!arrays.Bound() || !sensor_.ReadNewest(c, sample))
            continue;
        // The raw entries, as a run would have delivered them, stamped with the sample number.
        const int32_t n = ch.valuesPerSample;
        // The device count is clamped into 0..capacity, and a sample that doesn't fit whole is
        // skipped for that channel.
        const int32_t count = std::clamp(arrays.count->load(std::memory_order_acquire), 0, arrays.capacity);
        if (count + n > arrays.capacity)
            continue;
        for (int32_t k = 0; k < n; ++k) {
            // Missing raw values are filled with 0, and each of the n entries carries the sample
            // number. For example, with n = 2 and 6 entries stored, the next pair gets time 3.
            arrays.values[count + k] = k < sample.rawCount ? sample.raw[k] : 0;
            arrays.times[count + k] = count / n;
        }
        arrays.count->store(count + n, std::memory_order_release);
    }
    // Taken at once, since no worker is started in manual mode.
    TakeAndMaybeFinish();
}

void MeasureController::TakeAndMaybeFinish()
{
    project::DataSetRecord* record = CurrentRun();
    if (!record)
        return;
    int32_t elapsed = record->elapsedMs;
    const bool added = intake_.TakeNew(ModeOf(*record), &elapsed);
    record->elapsedMs = elapsed;
    RefreshValueTexts();
    // The run completes when every channel is finished or any store is full.
    if (intake_.AllFinished() || intake_.AnyStoreFull()) {
        Finish(RunEnd::Completed);
        return;
    }
    // Repaints only when something arrived; RequestRepaint itself ignores repeats while one is
    // pending.
    if (added)
        RequestRepaint();
}

void MeasureController::Finish(RunEnd end)
{
    // The timer and trigger go in any state; the device and worker are stopped only when
    // acquiring, device first.
    host_.KillTimer(kTriggerTimer);
    trigger_.Disarm();
    if (state_ == RunState::Acquiring) {
        sensor_.StopAcquisition();
        worker_.Stop();
    }
    project::DataSetRecord* record = CurrentRun();
    bool readsDropped = false;
    if (record) {
        // What arrived between the last wake-up and the stop belongs to the run.
        int32_t elapsed = record->elapsedMs;
        intake_.TakeNew(ModeOf(*record), &elapsed);
        record->elapsedMs = elapsed;
        // A sensor pulled during the run: what the logger read from its empty socket is not kept.
        for (int c = 0; c < project::kChannelCount; ++c) {
            // DropReadsAfterLoss returns how many reads it dropped; any drop forces the full view
            // rebuild below.
            if (intake_.Channel(c).recorded && sensor_.SensorLost(c))
                readsDropped = intake_.DropReadsAfterLoss(c) > 0 || readsDropped;
        }
    }
    // Back to Idle with a new generation before the commit, so no late wake-up acts on the
    // committed record.
    state_ = RunState::Idle;
    ++generation_;
    // A run with no entries at all is thrown away like an abandoned one, with before_ restored.
    if (!record || !intake_.AnyEntries()) {
        Abandon(text::kNoSampleArrived);
        return;
    }
    Commit(*record, end);
    host_.ControlsChanged();
    if (readsDropped) {
        RefreshRunView(true);
    } else {
        chart_.Redraw();
        host_.Invalidate();
    }
    // Saved at once, so that a crash later loses nothing of the run.
    if (const project::ProjectResult saved = store_.SaveProject(); saved != project::ProjectResult::Ok)
        ShowNotice(text::kRunNotSaved, project::ProjectResultTextId(saved));
}

void MeasureController::Commit(project::DataSetRecord& record, RunEnd end)
{
    record.inUse = 1;
    for (int c = 0; c < project::kChannelCount; ++c) {
        const IntakeChannel& ch = intake_.Channel(c);
        // Sample counts are the intake's entry counts for recorded channels and 0 for the rest.
        record.sampleCount[c] = ch.recorded ? ch.entries : 0;
    }
    RefreshValueTexts();
    // Each commit raises the serial, for example from 3 to 4, even when a run is recorded over an
    // earlier one.
    record.dataSetSerial += 1;
    // A completed counted run reports its full length times its repeats rather than the measured
    // time. For example, length 10 with 3 repeats gives 30000 ms, worked out in 64 bits with a
    // negative length taken as 0 and the result capped at INT32_MAX. A full store keeps the
    // measured time.
    if (end == RunEnd::Completed && record.stopCount != 0 && !intake_.AnyStoreFull()) {
        const int64_t ms = int64_t(std::max(record.length, 0)) * RepeatsOf(record) * 1000;
        record.elapsedMs = int32_t(std::min<int64_t>(ms, INT32_MAX));
    }
    // Recounted from the block rather than incremented, so recording over an existing data set
    // leaves the count unchanged.
    block_.usedCount = project::CountCreatedRuns(block_);
}

void MeasureController::Abandon(int messageId)
{
    // The device is not stopped here; callers that were acquiring stop it before calling.
    host_.KillTimer(kTriggerTimer);
    trigger_.Disarm();
    worker_.Stop();
    // Puts back the copy taken at Start, so the record's flags, counts and times are as they were
    // before the attempt.
    if (project::DataSetRecord* record = CurrentRun())
        *record = *before_;
    state_ = RunState::Idle;
    ++generation_;
    intake_.Clear();
    RefreshRunView(true);
    host_.ControlsChanged();
    ShowNotice(messageId);
}

void MeasureController::ShowNotice(int textId, int secondTextId)
{
    host_.ShowMessage(uikit::kBoxTypeNotice, textId, secondTextId);
}

void MeasureController::RequestRepaint()
{
    // Repaint requests are merged: while one is pending the rest do nothing. repaintPending_ is
    // cleared in Start.
    if (repaintPending_)
        return;
    repaintPending_ = true;
    chart_.Redraw();
    host_.Invalidate();
}

}  // namespace measure
