/*
 * Runs one measurement. `Start` keeps only selectable chosen channels, checks the settings, plans
 * the sheet's columns, reserves sample storage, clears the sheet, writes headings and starts the
 * layer. Each `Tick` first watches the link, then collects samples into `intake_` and writes the
 * rows every chosen channel has. A run finishes when every channel is full, or when nothing came
 * and the layer stopped. `Stop` collects once more and writes the remaining rows, including
 * partial ones, before stopping the layer. `written_` counts rows already in the sheet, so each
 * row is written once.
 */
#include "addin/dialogs/core/MeasureSession.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace addin::dialogs {

MeasureSession::MeasureSession(DialogDevice& device, SheetWriter& sheet, int32_t storeFloats, int64_t sheetRows)
    : device_(device), sheet_(sheet), sheetRows_(sheetRows), intake_(storeFloats)
{
}

StartOutcome MeasureSession::Start(const MeasureSettings& settings, const device::SensorTableEntry* table)
{
    // Ignored while a run is active or with no table.
    if (running_ || !table)
        return StartOutcome::Incomplete;
    uint32_t mask = 0;
    for (int c = 0; c < device::kTableChannels; ++c) {
        // A bit in the settings survives only if that channel's entry is selectable.
        if ((settings.mask >> c & 1u) && IsSelectable(table[c]))
            mask |= 1u << c;
    }
    switch (CheckStart(settings.rate, settings.duration, mask)) {
    case StartCheck::Incomplete: return StartOutcome::Incomplete;
    case StartCheck::RateOutOfRange: return StartOutcome::RateOutOfRange;
    case StartCheck::Ok: break;
    }
    std::memcpy(table_, table, sizeof table_);
    plan_ = PlanColumns(table_, mask);
    const int64_t sampleLimit =
        std::min(TargetSamples(settings.rate, settings.duration), std::max<int64_t>(sheetRows_ - kFirstSampleRow, 0));
    if (!intake_.Begin(mask, plan_.quantities, sampleLimit))
        return StartOutcome::NoMemory;
    written_ = 0;
    elapsed_ = 0;
    lost_ = 0;
    std::fill(std::begin(newest_), std::end(newest_), ChannelTexts{});

    sheet_.ClearMeasurementArea();
    for (const HeadingCell& cell : HeadingCells(table_, plan_))
        sheet_.WriteText(kHeadingRow, cell.column, cell.text);

    // The rate's period becomes microseconds. The duration is multiplied by 1000 for the layer's
    // millisecond argument.
    const int64_t periodUs = int64_t(PeriodMs(settings.rate)) * 1000;
    int32_t periods[device::kTableChannels];
    std::fill(std::begin(periods), std::end(periods), int32_t(periodUs));
    if (device_.StartSampling(mask, periodUs, int64_t(settings.duration) * 1000, periods) != 1) {
        // Storage is freed on refusal, but the cleared sheet and its headings stay.
        intake_.Release();
        return StartOutcome::Refused;
    }
    running_ = true;
    return StartOutcome::Started;
}

TickOutcome MeasureSession::Tick()
{
    switch (WatchLink(device_)) {
    case LinkEvent::Changed:
        // Any change clears `lost_`. It is set again only when a running measurement was stopped,
        // limited to the run's channels.
        lost_ = 0;
        if (running_) {
            Stop();
            lost_ = device_.LostSensors() & plan_.mask;
        }
        return TickOutcome::Redetect;
    case LinkEvent::Lost:
        return TickOutcome::Cancel;
    case LinkEvent::Quiet:
        break;
    }
    if (!running_)
        return TickOutcome::Idle;
    const bool came = Collect();
    WriteNewRows(false);
    // A layer that stopped by itself and has nothing more has ended the run.
    if (Complete() || (!came && !device_.Sampling())) {
        Stop();
        return TickOutcome::Finished;
    }
    return TickOutcome::Measuring;
}

void MeasureSession::Stop()
{
    if (!running_)
        return;
    Collect();
    WriteNewRows(true);
    device_.StopSampling();
    running_ = false;
}

bool MeasureSession::Collect()
{
    std::vector<float> values(kReadFloats), times(kReadFloats);
    bool came = false;
    for (int c = 0; c < device::kTableChannels; ++c) {
        if (!intake_.Chosen(c))
            continue;
        // Reading stops when the channel is full, when the layer returns zero or an error, or
        // after a short read, which means it is drained.
        while (!intake_.Full(c)) {
            const int n = device_.ReadBlock(c, values.data(), times.data(), kReadFloats);
            if (n <= 0)
                break;
            // The `min` keeps an over-large count from reading past the buffers.
            intake_.Append(c, values.data(), times.data(), std::min(n, kReadFloats));
            came = true;
            if (n < kReadFloats)
                break;
        }
        const int64_t samples = intake_.Samples(c);
        if (samples > 0) {
            newest_[c] = ChannelDisplay(table_[c], intake_.SampleValues(c, samples - 1));
            // The largest time over channels, truncated: 12.9 s gives 12.
            elapsed_ = std::max(elapsed_, int64_t(intake_.SampleTime(c, samples - 1)));
        }
    }
    return came;
}

void MeasureSession::WriteNewRows(bool all)
{
    // Starts at the maximum so `min` finds the shortest channel, or at 0 so `max` finds the
    // longest.
    int64_t ready = all ? 0 : std::numeric_limits<int64_t>::max();
    bool any = false;
    for (int c = 0; c < device::kTableChannels; ++c) {
        if (!intake_.Chosen(c))
            continue;
        any = true;
        // If channel 0 has 120 samples and channel 1 has 118, a tick writes up to 118. `Stop`
        // writes to 120, leaving channel 1's cells empty in the last two rows.
        ready = all ? std::max(ready, intake_.Samples(c)) : std::min(ready, intake_.Samples(c));
    }
    if (!any)
        return;
    // 25000 new rows go out as three calls: 10000, 10000 and 5000.
    while (written_ < ready) {
        const int64_t to = std::min(ready, written_ + kRowsPerCall);
        sheet_.WriteRows(BuildRows(intake_, plan_, written_, to));
        written_ = to;
    }
}

bool MeasureSession::Complete() const
{
    // True when no channel is chosen.
    for (int c = 0; c < device::kTableChannels; ++c) {
        if (intake_.Chosen(c) && !intake_.Full(c))
            return false;
    }
    return true;
}

}  // namespace addin::dialogs
