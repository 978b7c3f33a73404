/*
 * Keeps the set-up dialog's state apart from its widgets. The constructor copies each channel's
 * state, access record and settings from the sensor, and makes the first connected channel
 * current. The Choose methods and SetEditText change only the current channel's copies. ApplyEdits
 * parses every connected channel's texts into its settings, and SettingsToWrite with WriteSettings
 * copies them into the sensor. In calibration mode, OnSample feeds live readings, Capture puts
 * them into the CalibrationStore, ApplyReferences parses reference texts, and PlanCalibration
 * picks the channels to store.
 */
#include "logger/sensorsetup/core/SensorSetupModel.h"

#include <algorithm>
#include <cmath>

#include "devicelink/catalogue/SensorValueFormat.h"
#include "devicelink/sensor/SensorMemoryLayout.h"
#include "logger/monitor/core/MonitorTextRules.h"
#include "logger/sensorsetup/core/SetupTexts.h"
#include "platform/LittleEndian.h"
#include "platform/Text.h"

namespace sensorsetup {

namespace {

// Returned by reference when no channel is current, so the reference outlives the call.
const std::string kNoText;

bool Contains(const std::vector<sensorsetup::ListEntry>& entries, int32_t value)
{
    return std::any_of(entries.begin(), entries.end(), [&](const sensorsetup::ListEntry& e) { return e.value == value; });
}

ChannelSettings SettingsOf(const devicelink::ChannelState& state)
{
    ChannelSettings s;
    s.triggerKind = state.triggerKind;
    s.sensorMode = state.sensorTypeCode;
    s.output = state.selectedOutput;
    std::copy(std::begin(state.unitChoice), std::end(state.unitChoice), std::begin(s.range));
    s.zeroOffset = state.zeroOffset;
    s.gain = state.gain;
    s.triggerLevel = state.triggerLevel;
    return s;
}

float& EditValue(ChannelSettings& settings, int edit)
{
    // Maps an edit index to its settings field. Level, and any index outside the three edits,
    // gives triggerLevel.
    switch (SetupEdit(edit)) {
    case SetupEdit::ZeroOffset:
        return settings.zeroOffset;
    case SetupEdit::Factor:
        return settings.gain;
    case SetupEdit::Level:
        break;
    }
    return settings.triggerLevel;
}

// A typed text counts only when it differs from the value shown: a value read back from its
// six-digit text would lose the digits beyond.
bool ReadTyped(const std::string& text, float shown, const std::string& shownText, float& value)
{
    // For example, a value of 1.2345678 shown as "1.23457" comes back exact when its text is
    // untouched, instead of as the rounded parse.
    if (text == shownText) {
        value = shown;
        return true;
    }
    return sensorsetup::ParseEditNumber(text, value);
}

}  // namespace

SensorSetupModel::SensorSetupModel(SetupSensor& sensor, SetupMode mode) : mode_(mode)
{
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        SetupChannel& channel = channels_[size_t(c)];
        channel.connected = sensor.IsConnected(c);
        channel.state = sensor.State(c);
        // The record is copied only when FindRecord finds one; otherwise hasRecord stays false and
        // range, unit and level lookups return nothing.
        if (const devicelink::SensorAccessRecord* record = sensor.FindRecord(c)) {
            channel.record = *record;
            channel.hasRecord = true;
        }
        channel.canZero = sensor.CanSetZero(c);
        settings_[size_t(c)] = SettingsOf(channel.state);
        // Must follow the copies above: ShownText reads this channel's record and state to choose
        // the offset's digits.
        ResetEditTexts(c);
        // current_ becomes the first connected channel and stays -1 when none is connected.
        if (channel.connected && current_ < 0)
            current_ = c;
    }
}

void SensorSetupModel::SetPoints(const monitor::CalibrationPoints& points, SetupSensor& sensor)
{
    store_.Load(points, sensor);
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        const ChannelPoints& p = store_.Points(c);
        for (int row = 0; row < monitor::kCalibrationPointsMax; ++row)
            referenceTexts_[size_t(c)][size_t(row)] = row < p.count ? sensorsetup::FormatEditNumber(p.reference[row]) : "";
    }
}

bool SensorSetupModel::ValidChannel(int channel) const
{
    return channel >= 0 && channel < devicelink::kChannelStateCount;
}

bool SensorSetupModel::Select(int channel)
{
    if (!ValidChannel(channel) || !channels_[size_t(channel)].connected)
        return false;
    // Choosing another channel drops the fresh-reading flag and the failure count, so Capture
    // waits for a reading of the new channel. Choosing the same channel again keeps both.
    // liveShown_ is per channel, so a revisited channel still shows its last value.
    if (channel != current_) {
        current_ = channel;
        freshReading_ = false;
        failures_ = 0;
    }
    return true;
}

const SetupChannel& SensorSetupModel::Channel(int channel) const
{
    return channels_[size_t(ValidChannel(channel) ? channel : 0)];
}

const ChannelSettings& SensorSetupModel::Settings(int channel) const
{
    return settings_[size_t(ValidChannel(channel) ? channel : 0)];
}

SetupChannel& SensorSetupModel::CurrentChannel()
{
    return channels_[size_t(ValidChannel(current_) ? current_ : 0)];
}

ChannelSettings& SensorSetupModel::CurrentSettings()
{
    return settings_[size_t(ValidChannel(current_) ? current_ : 0)];
}

std::vector<sensorsetup::ListEntry> SensorSetupModel::ModeEntries() const
{
    if (current_ < 0)
        return {};
    // The mode list depends only on the channel's conversionKind.
    return sensorsetup::SensorModeEntries(Channel(current_).state.conversionKind);
}

std::vector<sensorsetup::ListEntry> SensorSetupModel::OutputEntries() const
{
    if (current_ < 0)
        return {};
    // The list follows the mode chosen here (the three-axis sensor's names by display form).
    devicelink::ChannelState state = Channel(current_).state;
    state.sensorTypeCode = Settings(current_).sensorMode;
    return sensorsetup::OutputEntries(state);
}

std::vector<sensorsetup::ListEntry> SensorSetupModel::RangeEntries() const
{
    // Without an access record there are no ranges to offer.
    if (current_ < 0 || !Channel(current_).hasRecord)
        return {};
    return sensorsetup::RangeEntries(Channel(current_).record, Settings(current_).output);
}

int32_t SensorSetupModel::ModeValue() const
{
    return current_ < 0 ? -1 : Settings(current_).sensorMode;
}

int32_t SensorSetupModel::OutputValue() const
{
    return current_ < 0 ? -1 : Settings(current_).output;
}

int32_t SensorSetupModel::RangeValue() const
{
    if (current_ < 0)
        return -1;
    const ChannelSettings& s = Settings(current_);
    // The range is held per output; an out-of-bounds output gives -1.
    return s.output >= 0 && s.output < devicelink::kMaxOutputs ? s.range[s.output] : -1;
}

int32_t SensorSetupModel::TriggerValue() const
{
    return current_ < 0 ? -1 : Settings(current_).triggerKind;
}

bool SensorSetupModel::LevelEnabled() const
{
    return current_ >= 0 && sensorsetup::LevelApplies(Settings(current_).triggerKind);
}

void SensorSetupModel::ChooseTrigger(int32_t kind)
{
    // Kinds outside kTriggerNone..kTriggerKindCount-1 are ignored without notice.
    if (current_ >= 0 && kind >= devicelink::kTriggerNone && kind < sensorsetup::kTriggerKindCount)
        CurrentSettings().triggerKind = kind;
}

void SensorSetupModel::ChooseMode(int32_t mode)
{
    if (current_ < 0 || !Contains(ModeEntries(), mode))
        return;
    ChannelSettings& s = CurrentSettings();
    s.sensorMode = mode;
    // For channel-change event conversion, the current output's range follows the mode chosen.
    if (CurrentChannel().state.conversionKind == devicelink::kConvertChannelChangeEvents && s.output >= 0 && s.output < devicelink::kMaxOutputs)
        s.range[s.output] = sensorsetup::PhotogateRangeForMode(mode);
    // The output must be one the (new) list offers.
    const std::vector<sensorsetup::ListEntry> outputs = OutputEntries();
    // An empty list leaves the output as it is; otherwise an output the list lacks falls back to
    // 0.
    if (!outputs.empty() && !Contains(outputs, s.output))
        s.output = 0;
}

void SensorSetupModel::ChooseOutput(int32_t output)
{
    if (current_ >= 0 && output >= 0 && output < devicelink::kMaxOutputs && Contains(OutputEntries(), output))
        CurrentSettings().output = output;
}

void SensorSetupModel::ChooseRange(int32_t range)
{
    if (current_ < 0 || !Contains(RangeEntries(), range))
        return;
    ChannelSettings& s = CurrentSettings();
    if (s.output < 0 || s.output >= devicelink::kMaxOutputs)
        return;
    s.range[s.output] = range;
    const int32_t kind = CurrentChannel().state.conversionKind;
    // For two conversion kinds, the range choice feeds back into the mode: gate events derive it
    // from the range and the current mode, channel-change events from the range alone.
    if (kind == devicelink::kConvertGateEvents)
        s.sensorMode = sensorsetup::GateModeForRange(range, s.sensorMode);
    else if (kind == devicelink::kConvertChannelChangeEvents)
        s.sensorMode = sensorsetup::PhotogateModeForRange(range);
}

const std::string& SensorSetupModel::EditText(SetupEdit edit) const
{
    if (current_ < 0)
        return kNoText;
    return editTexts_[size_t(current_)][size_t(edit)];
}

void SensorSetupModel::SetEditText(SetupEdit edit, std::string text)
{
    if (current_ >= 0)
        editTexts_[size_t(current_)][size_t(edit)] = std::move(text);
}

void SensorSetupModel::ResetEditTexts(int channel)
{
    // Rebuilds all three texts from the settings, so any typing for this channel is lost.
    ChannelSettings& s = settings_[size_t(channel)];
    for (int e = 0; e < kSetupEditCount; ++e)
        editTexts_[size_t(channel)][size_t(e)] = ShownText(channel, SetupEdit(e), EditValue(s, e));
}

std::string SensorSetupModel::ShownText(int channel, SetupEdit edit, float value) const
{
    // Only the zero offset of a channel with a record gets its unit's digits; every other edit
    // uses the plain edit format.
    if (edit != SetupEdit::ZeroOffset || !ValidChannel(channel) || !channels_[size_t(channel)].hasRecord)
        return sensorsetup::FormatEditNumber(value);
    // The offset is in the unit the first output is shown in, and needs no more of its digits.
    const SetupChannel& ch = channels_[size_t(channel)];
    const int32_t unit = monitor::OutputUnitEntry(ch.record, ch.state, 0);
    // Digits become -1 when the unit index falls outside the record's units.
    const int32_t digits = unit >= 0 && unit < devicelink::kMaxUnits ? ch.record.units[unit].significantDigits : -1;
    return sensorsetup::FormatOffsetNumber(value, digits);
}

bool FactorUsable(float factor)
{
    // Values are taken by magnitude, so negative factors pass. For example, -0.5 is usable, while
    // 0.00005, 20000, NaN and infinity are refused.
    return std::isfinite(factor) && std::fabs(factor) >= kSmallestFactor && std::fabs(factor) <= kLargestFactor;
}

bool SensorSetupModel::LevelRange(int channel, float& minimum, float& maximum, std::u16string& text) const
{
    if (!ValidChannel(channel) || !channels_[size_t(channel)].hasRecord)
        return false;
    const devicelink::SensorAccessRecord& record = channels_[size_t(channel)].record;
    const ChannelSettings& s = settings_[size_t(channel)];
    if (s.output < 0 || s.output >= devicelink::kMaxOutputs)
        return false;
    // The stored range choice is clamped into the unit-choice bounds before indexing.
    const int32_t choice = std::clamp(s.range[s.output], 0, devicelink::kMaxUnitChoices - 1);
    const int32_t unit = record.outputUnits[s.output][choice];
    // Unit numbers here run from 1; 0 or anything above kMaxUnits means no unit, and the entry
    // sits at unit-1.
    if (unit < 1 || unit > devicelink::kMaxUnits)
        return false;
    const devicelink::SensorUnitEntry& entry = record.units[unit - 1];
    // An empty range, or one with NaN bounds (every comparison false), gives no range to check
    // against.
    if (!(entry.rangeMin < entry.rangeMax))
        return false;
    minimum = entry.rangeMin;
    maximum = entry.rangeMax;
    text = sensorsetup::RangeText(entry);
    return true;
}

std::optional<BadEntry> SensorSetupModel::ApplyEdits()
{
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        if (!channels_[size_t(c)].connected)
            continue;
        // Edits are parsed into a copy. A refused channel keeps its settings, while channels
        // before it have already taken their new values.
        ChannelSettings read = settings_[size_t(c)];
        const bool levelOn = sensorsetup::LevelApplies(read.triggerKind);
        for (int e = 0; e < kSetupEditCount; ++e) {
            // A field that is off is not the user's to fill: it keeps its value.
            if (SetupEdit(e) == SetupEdit::Level && !levelOn)
                continue;
            const float shown = EditValue(settings_[size_t(c)], e);
            // The comparison text is built from the settings value as it stood before this apply,
            // matching what ResetEditTexts or MarkZeroed showed.
            if (!ReadTyped(editTexts_[size_t(c)][size_t(e)], shown, ShownText(c, SetupEdit(e), shown), EditValue(read, e)))
                return BadEntry{c, e, text::kNotANumber, {}};
        }
        if (!FactorUsable(read.gain))
            return BadEntry{c, int(SetupEdit::Factor), text::kFactorOutOfRange, {}};
        float minimum = 0.0f, maximum = 0.0f;
        std::u16string range;
        // Checked only when the trigger uses a level and the catalogue gives a range. For example,
        // with a range of 0..10, a level of 12 is refused and the range text goes with the notice.
        if (levelOn && LevelRange(c, minimum, maximum, range) &&
            (read.triggerLevel < minimum || read.triggerLevel > maximum))
            return BadEntry{c, int(SetupEdit::Level), text::kLevelOutOfRange, range};
        settings_[size_t(c)] = read;
    }
    return std::nullopt;
}

std::array<std::optional<ChannelSettings>, devicelink::kChannelStateCount> SensorSetupModel::SettingsToWrite() const
{
    std::array<std::optional<ChannelSettings>, devicelink::kChannelStateCount> out;
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        // Disconnected channels stay nullopt, so WriteSettings skips them.
        if (channels_[size_t(c)].connected)
            out[size_t(c)] = settings_[size_t(c)];
    }
    return out;
}

void SensorSetupModel::WriteSettings(
    SetupSensor& sensor, const std::array<std::optional<ChannelSettings>, devicelink::kChannelStateCount>& settings)
{
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        const std::optional<ChannelSettings>& s = settings[size_t(c)];
        // The connection is checked again at write time, so a channel gone since the dialog opened
        // is not written.
        if (!s || !sensor.IsConnected(c))
            continue;
        devicelink::ChannelState& state = sensor.State(c);
        state.triggerKind = s->triggerKind;
        state.sensorTypeCode = s->sensorMode;
        state.selectedOutput = s->output;
        state.zeroOffset = s->zeroOffset;
        state.gain = s->gain;
        state.triggerLevel = s->triggerLevel;
        std::copy(std::begin(s->range), std::end(s->range), std::begin(state.unitChoice));
    }
}

int SensorSetupModel::RowCount() const
{
    return current_ < 0 ? 0 : store_.Points(current_).count;
}

bool SensorSetupModel::RowsEnabled() const
{
    // Once a channel is zeroed, its rows are off and it takes no captures.
    return current_ >= 0 && !zeroed_[size_t(current_)];
}

bool SensorSetupModel::ClearShown() const
{
    return mode_ == SetupMode::Calibration && RowCount() > 0;
}

bool SensorSetupModel::ZeroShown() const
{
    return current_ >= 0 && Channel(current_).canZero;
}

bool SensorSetupModel::Calibrated() const
{
    if (current_ < 0)
        return false;
    const devicelink::ChannelState& state = Channel(current_).state;
    // In mode 1, a nonzero user-set kind in memory means calibrated; otherwise any origin point
    // kept by an adapter store does.
    if (state.calibrationMode == 1)
        return platform::ReadLE32(state.sensorMemory, devicelink::memory::kSecondKind) != 0;
    for (int i = 0; i < devicelink::kCalibrationOriginPoints; ++i) {
        if (state.originRaw[i] != 0 || state.originReference[i] != 0.0f)
            return true;
    }
    return false;
}

const std::string& SensorSetupModel::ReferenceText(int row) const
{
    if (current_ < 0 || row < 0 || row >= monitor::kCalibrationPointsMax)
        return kNoText;
    return referenceTexts_[size_t(current_)][size_t(row)];
}

void SensorSetupModel::SetReferenceText(int row, std::string text)
{
    // Only existing rows take text, though ReferenceText answers for every row up to the maximum.
    if (current_ >= 0 && row >= 0 && row < RowCount())
        referenceTexts_[size_t(current_)][size_t(row)] = std::move(text);
}

std::string SensorSetupModel::MeasuredText(int row) const
{
    if (current_ < 0 || row < 0 || row >= RowCount())
        return {};
    return sensorsetup::FormatEditNumber(store_.Points(current_).measured[row]);
}

bool SensorSetupModel::CaptureEnabled() const
{
    return mode_ == SetupMode::Calibration && RowsEnabled() && freshReading_;
}

bool SensorSetupModel::Capture(int row)
{
    if (!CaptureEnabled() || row < 0 || row >= RowCount())
        return false;
    // live_ holds the last successful reading of the current channel; freshReading_ guarantees it
    // came after the selection.
    store_.Capture(current_, row, live_[size_t(current_)]);
    return true;
}

LiveState SensorSetupModel::Live() const
{
    // Checked first, so after kFailuresShown failures in a row, Failing is shown even when an
    // older reading exists.
    if (failures_ >= kFailuresShown)
        return LiveState::Failing;
    return current_ >= 0 && liveShown_[size_t(current_)] ? LiveState::Reading : LiveState::Waiting;
}

std::u16string SensorSetupModel::LiveText() const
{
    if (current_ < 0 || !liveShown_[size_t(current_)])
        return {};
    const SetupChannel& channel = Channel(current_);
    const devicelink::SensorAccessRecord* record = channel.hasRecord ? &channel.record : nullptr;
    // The unit the first output is shown in: its range selection picks the unit's number.
    const int32_t unit = record ? monitor::OutputUnitEntry(*record, channel.state, 0) : -1;
    std::string value;
    devicelink::FormatSensorValue(live_[size_t(current_)].value, value, record, unit >= 0 ? unit : -1);
    std::u16string text = platform::AsciiToUtf16(value);
    if (unit >= 0) {
        // The unit's display text is appended after a space, only when it is non-empty.
        const std::u16string_view display = platform::FieldView(record->units[unit].unit.display);
        if (!display.empty())
            text += u" " + std::u16string(display);
    }
    return text;
}

void SensorSetupModel::OnSample(const LiveSample& sample)
{
    // Samples for any other channel, including late ones from before a switch, are dropped.
    if (sample.channel != current_ || current_ < 0)
        return;
    if (!sample.read) {
        // The previous value stays; only a run of failures is told.
        ++failures_;
        return;
    }
    // One good reading ends a run of failures and enables Capture.
    failures_ = 0;
    live_[size_t(current_)] = sample.reading;
    liveShown_[size_t(current_)] = true;
    freshReading_ = true;
}

void SensorSetupModel::OnJobOutcome(const JobOutcome& outcome)
{
    // An outcome without a state is ignored. The whole channel copy is replaced, while settings_
    // and the edit texts stay as they are.
    if (!ValidChannel(outcome.channel) || !outcome.state)
        return;
    channels_[size_t(outcome.channel)].state = *outcome.state;
}

void SensorSetupModel::MarkZeroed(int channel)
{
    if (!ValidChannel(channel))
        return;
    zeroed_[size_t(channel)] = true;
    // OK writes the offset back: it must be the one the zero set, not the one the dialog opened with.
    ChannelSettings& s = settings_[size_t(channel)];
    // Takes the offset from the channel copy, so the zero job's outcome must already have gone
    // through OnJobOutcome for this to be the new one.
    s.zeroOffset = channels_[size_t(channel)].state.zeroOffset;
    editTexts_[size_t(channel)][size_t(SetupEdit::ZeroOffset)] = ShownText(channel, SetupEdit::ZeroOffset, s.zeroOffset);
}

std::optional<BadEntry> SensorSetupModel::ApplyReferences()
{
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        const ChannelPoints& p = store_.Points(c);
        // Goes through every channel, not just the current one. On a refused text it returns at
        // once, with earlier rows already set in the store.
        for (int row = 0; row < p.count; ++row) {
            float value = 0.0f;
            if (!ReadTyped(referenceTexts_[size_t(c)][size_t(row)], p.reference[row],
                           sensorsetup::FormatEditNumber(p.reference[row]), value))
                return BadEntry{c, row, text::kNotANumber, {}};
            store_.SetReference(c, row, value);
        }
    }
    return std::nullopt;
}

CalibrationPlan SensorSetupModel::PlanCalibration() const
{
    CalibrationPlan plan;
    for (int c = 0; c < devicelink::kChannelStateCount; ++c) {
        if (!channels_[size_t(c)].connected || zeroed_[size_t(c)] || store_.Points(c).count == 0)
            continue;
        // The current channel is always stored, even unchanged; any other channel only after a
        // capture or a changed reference. The pair holds a copy of the points.
        if (c == current_ || store_.Changed(c))
            plan.channels.emplace_back(c, store_.Points(c));
    }
    return plan;
}

}  // namespace sensorsetup
