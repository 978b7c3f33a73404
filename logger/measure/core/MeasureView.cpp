// The measurement chart's contents and the texts drawn beside it: series set-up, the stored
// samples of the current set, the value texts and the run clock.
#include <algorithm>
#include <cmath>

#include "devicelink/catalogue/SensorValueFormat.h"
#include "logger/measure/core/ChannelInfo.h"
#include "logger/measure/core/MeasureController.h"
#include "logger/measure/core/MeasureTexts.h"
#include "logger/project/ExperimentRecords.h"
#include "platform/Text.h"

namespace measure {

namespace {

// Sub-value k of channel c uses series c + kSeriesPerSubValue * k, so this count covers every
// channel's full set of sub-value series. SetupChart clears and hides all of them before it
// allocates.
constexpr int kDataSeries = project::kChannelCount * kMaxSubValues;
// OnZoomKey moves the auto-scale pad in kZoomStep steps. It raises the pad only while it is below
// kMaxZoomPad and lowers it only while it is above one step.
constexpr float kMaxZoomPad = 3.0f;
constexpr float kZoomStep = 0.05f;
// These are percent margins passed to SetSeriesMargin. Ordinary series get 8 percent around their
// unit range, and gate series get 1 percent around rangeMin..kGateAxisTop.
constexpr float kDataMargin = 8.0f;
constexpr float kGateMargin = 1.0f;
// A gate series' Y axis runs from its unit's rangeMin up to this fixed top, whatever the unit's
// rangeMax says.
constexpr float kGateAxisTop = 100.0f;
constexpr int kGateDecimals = 6;
constexpr int kGeneralDecimals = 2;
// The X labels of a timed run (seconds to the millisecond).
constexpr int kTimeDecimals = 3;
// This is the X span of a series whose sensor has no catalogue record; its Y axis is a fixed
// -1..1.
constexpr float kUnknownSensorSpan = 30.0f;

// Digits outside 0..6 fall back to kGeneralDecimals: 3 gives 3, while -1 or 9 gives 2.
int DecimalsOf(int32_t significantDigits)
{
    return significantDigits >= 0 && significantDigits <= 6 ? significantDigits : kGeneralDecimals;
}

// An out-of-range viewGraph reads graph 0, so indexing viewGraphs with the result stays inside the
// array.
int ViewGraphOf(const project::DataSetRecord& record)
{
    return record.viewGraph >= 0 && record.viewGraph < project::kGraphCount ? record.viewGraph : 0;
}

std::u16string Concat(std::initializer_list<std::u16string_view> parts)
{
    std::u16string text;
    for (std::u16string_view part : parts)
        text += part;
    return text;
}

}  // namespace

// Rebuilds every series of the current run from scratch. With fromLiveStates false, a channel
// recorded in the data set is described by its stored state copy. Any other channel, or every
// channel when fromLiveStates is true, uses the live state and is skipped when no sensor is
// connected.
void MeasureController::SetupChart(bool fromLiveStates)
{
    const project::DataSetRecord* record = CurrentRun();
    if (!record)
        return;
    const int32_t mode = ModeOf(*record);
    // Sample numbers rather than time label X for manual and other untimed modes, and for runs
    // that MarkSpecialChannels flagged with specialSensor.
    const std::u16string xTitle =
        host_.Text(mode != project::kRunTimed || record->specialSensor == 1 ? text::kSampleAxis : text::kTimeAxis);
    chart_.SetAutoScalePad(record->viewGraphs[ViewGraphOf(*record)].autoScalePad);
    // Clearing the state and visibility of every series first means that a channel dropped since
    // the last set-up leaves no visible series behind.
    for (int s = 0; s < kDataSeries; ++s) {
        chart_.SetSeriesState(s, 0);
        chart_.ShowSeries(s, false);
    }
    chart_.ResetView();
    // The value is at least one, so a record with a length of 0 or less still gets a 0..1 X axis.
    const float length = float(std::max(record->length, 1));
    for (int c = 0; c < project::kChannelCount; ++c) {
        const bool fromCopy = !fromLiveStates && record->channelRecorded[c] == 1;
        if (!fromCopy && !sensor_.IsConnected(c))
            continue;
        const devicelink::ChannelState state = fromCopy ? ToDeviceState(record->channels[c]) : sensor_.LiveState(c);
        const devicelink::SensorAccessRecord* access = sensor_.FindRecord(state);
        // Without a catalogue record, only series c is made, with generic axes and no unit; no
        // sub-value series are set up.
        if (!access) {
            if (chart_.AllocSeries(c, project::kMaxSampleEntries, SeriesColour(c))) {
                chart_.SetYAxis(c, -1.0f, 1.0f, u"");
                chart_.SetXAxis(c, 0.0f, kUnknownSensorSpan, u"");
                chart_.SetSeriesName(c, xTitle, ChannelName(state));
            }
            continue;
        }
        const int32_t subValues = SubValueCount(state, access);
        // The series gets room for the planned sample count, kept within 1..kMaxSampleEntries so
        // that a zero or negative target still allocates.
        const int32_t capacity = std::clamp(record->targetCount[c], 1, project::kMaxSampleEntries);
        // MarkSpecialChannels sets channelSpecial for gate-event channels; their series are named
        // with a millisecond unit and show kGateDecimals decimals.
        const bool gate = record->channelSpecial[c] == 1;
        for (int k = 0; k < subValues; ++k) {
            const int s = c + kSeriesPerSubValue * k;
            // A failed allocation drops only this sub-value's series; the channel's other
            // sub-values are still set up.
            if (!chart_.AllocSeries(s, capacity, SeriesColour(s)))
                continue;
            const int32_t unitEntry = UnitEntryOf(*access, state, k);
            const devicelink::SensorUnitEntry& unit = access->units[unitEntry];
            const std::u16string_view unitText = UnitText(*access, unitEntry);
            std::u16string name;
            if (gate) {
                chart_.SetSeriesDecimals(s, kGateDecimals);
                chart_.SetYAxis(s, unit.rangeMin, kGateAxisTop, xTitle);
                chart_.SetSeriesMargin(s, unit.rangeMin, kGateAxisTop, kGateMargin);
                name = Concat({ChannelName(state), u"(", host_.Text(text::kMillisecondUnit), u")"});
            } else {
                chart_.SetSeriesDecimals(s, DecimalsOf(unit.significantDigits));
                chart_.SetYAxis(s, unit.rangeMin, unit.rangeMax, unitText);
                chart_.SetSeriesMargin(s, unit.rangeMin, unit.rangeMax, kDataMargin);
                // With several outputs, the name is the channel name, '-', the output's name and
                // then the unit in brackets; a single output leaves out the output part.
                name = subValues > 1 ? Concat({ChannelName(state), u"-", OutputName(*access, k), u"(", unitText, u")"})
                                     : Concat({ChannelName(state), u"(", unitText, u")"});
            }
            chart_.SetXAxis(s, 0.0f, length, u"");
            // Manual runs number their samples, so their X labels are whole; other modes show
            // three decimals.
            chart_.SetXDecimals(s, mode == project::kRunManual ? 0 : kTimeDecimals);
            chart_.SetAutoScale(s, record->fixedScale == 0);
            chart_.SetSeriesName(s, xTitle, name);
        }
    }
    // A spacing below 1 turns the markers off.
    chart_.SetMarkerSpacing(record->markerSpacing, record->markerSpacing >= 1);
}

// Redraws the stored data of the current run while idle. It reconverts each recorded channel's raw
// entries into its series and sets the value text from the newest converted sample. With
// rebuildChart, it first re-runs SetupChart from the stored state copies and shows every refilled
// series; otherwise a series stays shown only when channelOn_ says so.
void MeasureController::RefreshRunView(bool rebuildChart)
{
    if (!IsIdle())
        return;
    const project::DataSetRecord* record = CurrentRun();
    // With no current run, the chart is still redrawn and the host repainted, so old contents do
    // not stay on screen.
    if (!record) {
        chart_.Redraw();
        host_.Invalidate();
        return;
    }
    if (rebuildChart)
        SetupChart(false);
    for (int c = 0; c < project::kChannelCount; ++c) {
        valueText_[c].clear();
        if (record->channelRecorded[c] != 1)
            continue;
        const devicelink::ChannelState state = ToDeviceState(record->channels[c]);
        const devicelink::SensorAccessRecord* access = sensor_.FindRecord(state);
        const int32_t n = ValuesPerSample(access);
        const int32_t subValues = SubValueCount(state, access);
        // Only whole samples count: 10 stored entries at 3 entries a sample give 3 samples, and
        // the leftover entry is not converted.
        const int32_t samples = project::StoredEntryCount(*record, c) / n;
        // The stored run converts from its start, as it did when it was recorded.
        sensor_.ResetConversion(c);
        for (int k = 0; k < subValues; ++k)
            chart_.SetSeriesData(c + kSeriesPerSubValue * k, 0, nullptr, nullptr);
        IntakeChannel newest;
        // The channel's first stored time is passed as the conversion's time offset.
        intake_.ConvertIntoSeries(c, state, subValues, n, samples_.rawValues[c], samples_.rawTimes[c], samples,
                                  samples_.rawTimes[c][0], 0, &newest);
        if (newest.haveNewest)
            UpdateValueText(c, state, newest.newestValues);
        for (int k = 0; k < subValues; ++k)
            chart_.ShowSeries(c + kSeriesPerSubValue * k, rebuildChart || channelOn_[c]);
    }
    const int32_t selected = record->selectedChannel;
    // An out-of-range selectedChannel selects series 0.
    chart_.SetCurrentSeries(selected >= 0 && selected < project::kChannelCount ? selected : 0);
    chart_.Redraw();
    host_.Invalidate();
}

// Changes the auto-scale pad stored with the record's current view graph, so the zoom stays with
// the data set, and then applies it to the chart.
void MeasureController::OnZoomKey(bool up)
{
    project::DataSetRecord* record = CurrentRun();
    if (!IsIdle() || !record)
        return;
    float& pad = record->viewGraphs[ViewGraphOf(*record)].autoScalePad;
    // A NaN or infinite pad restarts at one step.
    if (!std::isfinite(pad))
        pad = kZoomStep;
    // The limit is tested before the step: from 2.98, one press up gives about 3.03, and further
    // presses then leave the pad there.
    if (up && pad < kMaxZoomPad)
        pad += kZoomStep;
    else if (!up && pad > kZoomStep)
        pad -= kZoomStep;
    chart_.SetAutoScalePad(pad);
    chart_.Redraw();
    host_.Invalidate();
}

// Puts the value cursor at pixel x and sets each recorded channel's value text from the stored
// sample under the cursor. A channel with no point under the cursor is left blank.
void MeasureController::OnChartClick(int x)
{
    const project::DataSetRecord* record = CurrentRun();
    if (!IsIdle() || !record)
        return;
    // The redraw comes before CursorIndex is read, because CursorIndex reports the point found by
    // the last redraw.
    chart_.SetCursor(true, x);
    chart_.Redraw();
    for (int c = 0; c < project::kChannelCount; ++c) {
        valueText_[c].clear();
        const int index = chart_.CursorIndex(c);
        if (record->channelRecorded[c] != 1 || index < 0)
            continue;
        // The shown set's own samples, which may have come from a file: never past its count.
        const devicelink::ChannelState state = ToDeviceState(record->channels[c]);
        const devicelink::SensorAccessRecord* access = sensor_.FindRecord(state);
        const int32_t n = ValuesPerSample(access);
        // This is the entry offset of the cursor's sample, computed in 64 bits: index 5 at 3
        // entries a sample starts at entry 15 and needs entries 15..17 to be stored.
        const int64_t entry = int64_t(index) * n;
        if (entry + n > project::StoredEntryCount(*record, c))
            continue;
        float values[kMaxSubValues] = {};
        float times[kMaxSubValues] = {};
        int32_t produced = 0;
        sensor_.Convert(c, state, 1, reinterpret_cast<const int32_t*>(samples_.rawValues[c]) + entry,
                        samples_.rawTimes[c] + entry, values, times, samples_.rawTimes[c][0], &produced);
        if (produced <= 0)
            continue;
        const int32_t subValues = SubValueCount(state, access);
        // When the conversion gave fewer outputs than there are sub-values, every slot after the
        // first is overwritten with the first value, so each sub-value line shows that value.
        if (produced < subValues)
            std::fill(values + 1, values + kMaxSubValues, values[0]);
        UpdateValueText(c, state, values);
    }
    host_.Invalidate();
}

// Builds a channel's value text from one value per sub-value: one line each, joined by CR LF and
// formatted by FormatSensorValue with that sub-value's unit entry. A line reads like '1.25 -
// Output(unit)', or '1.25 - (unit)' for a single output. Without a catalogue record, the unit
// entry is -1 and the output name and unit are empty.
void MeasureController::UpdateValueText(int c, const devicelink::ChannelState& state, const float* values)
{
    const devicelink::SensorAccessRecord* access = sensor_.FindRecord(state);
    const int32_t subValues = SubValueCount(state, access);
    std::u16string text;
    for (int k = 0; k < subValues; ++k) {
        const int32_t unitEntry = access ? UnitEntryOf(*access, state, k) : -1;
        std::string number;
        devicelink::FormatSensorValue(values[k], number, access, access ? unitEntry : -1);
        const std::u16string_view unit = access ? UnitText(*access, unitEntry) : std::u16string_view();
        if (k > 0)
            text += u"\r\n";
        text += platform::Utf8ToUtf16(number);
        text += subValues > 1 ? Concat({u" - ", access ? OutputName(*access, k) : u"", u"(", unit, u")"})
                              : Concat({u" - (", unit, u")"});
    }
    valueText_[c] = std::move(text);
}

// Builds the text shown while waiting for a trigger: the waiting text, then each watched channel
// as its channel word and letter, with ': ' before the first and ', ' before the rest. With no
// watched channel, only the waiting text is returned.
std::u16string MeasureController::DescribeTrigger(const TriggerWatch::Channel (&channels)[project::kChannelCount]) const
{
    std::u16string text = host_.Text(text::kWaitingForTrigger);
    const char16_t* separator = u": ";
    for (int c = 0; c < project::kChannelCount; ++c) {
        const TriggerWatch::Channel& ch = channels[c];
        if (!ch.watched)
            continue;
        text += separator;
        separator = u", ";
        text += Concat({host_.Text(text::kChannelWord), u" ", std::u16string(1, char16_t(u'A' + c))});
        if (devicelink::IsGateTrigger(ch.kind)) {
            // Gate kinds choose their text by offset, so the text ids from kGateBlocked onward
            // must follow the same order as the gate trigger kinds from kTriggerGateBlocked
            // onward.
            text += Concat({u", ", host_.Text(text::kGateBlocked + ch.kind - devicelink::kTriggerGateBlocked)});
            continue;
        }
        // The level in the unit and digits the channel's value is shown in.
        const devicelink::ChannelState state = sensor_.LiveState(c);
        const devicelink::SensorAccessRecord* access = sensor_.FindRecord(state);
        const int32_t unitEntry = access ? UnitEntryOf(*access, state, ch.output) : -1;
        std::string number;
        devicelink::FormatSensorValue(ch.level, number, access, unitEntry);
        // A rising-level trigger reads '≥'; every other level kind reads '≤'.
        text += Concat({ch.kind == devicelink::kTriggerRisingLevel ? u" \u2265 " : u" \u2264 ",
                        platform::Utf8ToUtf16(number)});
        // The unit is added only when the live state has a catalogue record.
        if (access)
            text += Concat({u" ", UnitText(*access, unitEntry)});
    }
    return text;
}

// Returns empty outside the TriggerWait state, so the last built trigger text is not shown after
// the wait ends.
std::u16string MeasureController::TriggerWaitText() const
{
    return state_ == RunState::TriggerWait ? triggerText_ : std::u16string();
}

// Updates value texts from the intake's newest converted sample of each recorded channel; a
// channel without a newest sample keeps its current text.
void MeasureController::RefreshValueTexts()
{
    for (int c = 0; c < project::kChannelCount; ++c) {
        const IntakeChannel& ch = intake_.Channel(c);
        if (ch.recorded && ch.haveNewest)
            UpdateValueText(c, ch.state, ch.newestValues);
    }
}

void MeasureController::ClearValueTexts()
{
    for (std::u16string& text : valueText_)
        text.clear();
}

// Returns the channel letter, plus the selected output as a 1-based digit. The digit is added when
// a current record exists and the live sensor is connected and of a recordable conversion kind.
// For example, channel 1 with output 2 gives 'B3'.
std::u16string MeasureController::ChannelCaption(int c) const
{
    if (c < 0 || c >= project::kChannelCount)
        return {};
    std::u16string caption(1, char16_t(u'A' + c));
    const project::DataSetRecord* record = project::RecordAt(block_, block_.currentIndex);
    if (record && sensor_.IsConnected(c) && IsRecordableKind(sensor_.LiveState(c).conversionKind)) {
        // The output comes from the record's state copy and is clamped to 0..kMaxSubValues-1, so
        // the digit runs from '1' to kMaxSubValues.
        const int32_t output = std::clamp(ToDeviceState(record->channels[c]).selectedOutput, 0, kMaxSubValues - 1);
        caption += char16_t(u'1' + output);
    }
    return caption;
}

// A panel needs a current record, an in-range index, the channel recorded in that record and a
// sensor that is still connected.
bool MeasureController::PanelShown(int c) const
{
    const project::DataSetRecord* record = project::RecordAt(block_, block_.currentIndex);
    return record && c >= 0 && c < project::kChannelCount && record->channelRecorded[c] == 1 &&
           sensor_.IsConnected(c);
}

const std::u16string& MeasureController::ValueText(int c) const
{
    // Out-of-range channels get this static empty string, so the returned reference stays valid.
    static const std::u16string kEmpty;
    return c >= 0 && c < project::kChannelCount ? valueText_[c] : kEmpty;
}

// Formats the current record's elapsed time as hh:mm:ss; no record or a negative elapsedMs shows
// 00:00:00. For example, 3,725,000 ms is 3725 s, which gives '01:02:05'.
std::u16string MeasureController::ClockText() const
{
    const project::DataSetRecord* current = project::RecordAt(block_, block_.currentIndex);
    const int32_t seconds = current ? std::max(current->elapsedMs, 0) / 1000 : 0;
    // Hours stop at 99 to keep two digits; minutes and seconds keep counting past that.
    const int hours = std::min(seconds / 3600, 99);
    const int minutes = seconds / 60 % 60;
    const int secs = seconds % 60;
    const char16_t text[] = {char16_t(u'0' + hours / 10), char16_t(u'0' + hours % 10), u':',
                             char16_t(u'0' + minutes / 10), char16_t(u'0' + minutes % 10), u':',
                             char16_t(u'0' + secs / 10), char16_t(u'0' + secs % 10)};
    return std::u16string(text, std::size(text));
}

}  // namespace measure
