#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "logger/measure/core/MeasureController.h"
#include "logger/measure/core/RunChart.h"
#include "logger/project/RunStore.h"
#include "platform/Text.h"
#include "WakeUpQueue.h"

namespace measuretest {

// The screen's side: messages, timers, repaints and the wake-ups the worker posts, which the
// test hands to the controller on its own thread as the UI thread would.
class QueueHost : public measure::MeasureScreenHost {
public:
    int ShowMessage(int type, int textId, int secondTextId) override
    {
        // Every box is logged and answered with answer, so a test picks the button the controller
        // sees by setting that field beforehand.
        messages.push_back({type, textId, secondTextId});
        return answer;
    }
    int ShowMessageText(int type, const std::u16string& first, int secondTextId) override
    {
        questions.push_back(first);
        // The first text is kept in questions and the call then goes through ShowMessage with a
        // text id of -1, so messages also gets one entry for each such box.
        return ShowMessage(type, -1, secondTextId);
    }
    std::u16string Text(int id) override
    {
        // Id 2041 gives "Run "; every other id comes back as '#' and its number, so a test can
        // tell which text the controller used without real strings.
        if (id == 2041)
            return u"Run ";
        return u"#" + platform::AsciiToUtf16(std::to_string(id));
    }
    // Restarting a timer overwrites its interval; timers holds only timers started and not yet
    // killed.
    void StartTimer(int id, int intervalMs) override { timers[id] = intervalMs; }
    void KillTimer(int id) override
    {
        timers.erase(id);
        // kills counts each call per id, including ids that were never started.
        ++kills[id];
    }
    // The generation waits in the queue until PumpUntil or NextWakeUp takes it on the test thread.
    void PostWakeUp(uint32_t generation) override { wakeUps_.Post(generation); }
    void Invalidate() override { ++invalidations; }
    void ControlsChanged() override { ++controlChanges; }
    void GoToSensorScreen() override { ++backToSensors; }

    // Waits up to `ms` for one posted wake-up.
    bool NextWakeUp(uint32_t& generation, int ms) { return wakeUps_.Next(generation, ms); }
    // Hands wake-ups to the controller until `done` or `timeoutMs` passed; true when done.
    bool PumpUntil(measure::MeasureController& controller, const std::function<bool()>& done, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // done is tested before the deadline, so a condition met on the last pass still returns
        // true. Each wait lasts at most 10 ms, so done is polled about every 10 ms even when no
        // wake-up arrives.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            uint32_t generation = 0;
            // Only a wake-up actually taken is handed over, with the generation that was posted,
            // so the controller's own check of generations runs as it would on the screen.
            if (NextWakeUp(generation, 10))
                controller.OnWakeUp(generation);
        }
        return true;
    }
    int PostCount() { return wakeUps_.PostCount(); }

    struct Message {
        int type, text, second;
    };
    std::vector<Message> messages;
    std::vector<std::u16string> questions;   // first texts of the boxes with texts of their own
    // The value every message box returns; 1 unless a test changes it.
    int answer = 1;
    std::map<int, int> timers;
    std::map<int, int> kills;
    int invalidations = 0;
    int controlChanges = 0;
    int backToSensors = 0;

private:
    WakeUpQueue wakeUps_;
};

// A chart that keeps what it is given, point for point.
class RecordingChart : public measure::RunChart {
public:
    struct Series {
        bool allocated = false;
        int capacity = 0;
        uint32_t colour = 0;
        bool shown = false;
        int state = -1;
        std::u16string xTitle, name, xUnit, yUnit;
        float yMin = 0, yMax = 0, xMax = 0;
        int decimals = 0;
        int xDecimals = 3;
        bool autoY = false;
        std::vector<float> values, times;
        int appends = 0;
    };

    void FreeAllSeries() override
    {
        ++frees;
        for (Series& s : series)
            s = Series{};
    }
    // Only records the capacity and clears the points; the vectors grow as data arrives, so
    // SeriesUsed counts points received, not capacity.
    bool AllocSeries(int s, int capacity, uint32_t colour) override
    {
        Series& r = At(s);
        r.allocated = true;
        r.capacity = capacity;
        r.colour = colour;
        r.values.clear();
        r.times.clear();
        return true;
    }
    void SetSeriesState(int s, int state) override { At(s).state = state; }
    void ShowSeries(int s, bool shown) override { At(s).shown = shown; }
    void SetSeriesName(int s, std::u16string_view xTitle, std::u16string_view name) override
    {
        At(s).xTitle = std::u16string(xTitle);
        At(s).name = std::u16string(name);
    }
    void SetSeriesDecimals(int s, int decimals) override { At(s).decimals = decimals; }
    void SetXAxis(int s, float, float maximum, std::u16string_view unit) override
    {
        At(s).xMax = maximum;
        At(s).xUnit = std::u16string(unit);
    }
    void SetXDecimals(int s, int decimals) override { At(s).xDecimals = decimals; }
    void SetYAxis(int s, float minimum, float maximum, std::u16string_view unit) override
    {
        At(s).yMin = minimum;
        At(s).yMax = maximum;
        At(s).yUnit = std::u16string(unit);
    }
    void SetAutoScale(int s, bool autoY) override { At(s).autoY = autoY; }
    void SetSeriesMargin(int, float, float, float) override {}
    void SetSeriesData(int s, int count, const float* values, const float* times) override
    {
        Series& r = At(s);
        // Replaces the series outright; a negative count is taken as zero and leaves it empty.
        r.values.assign(values, values + std::max(count, 0));
        r.times.assign(times, times + std::max(count, 0));
    }
    void AppendSeriesData(int s, int count, const float* values, const float* times, int position) override
    {
        Series& r = At(s);
        // appends counts every call, including the ones ignored just below.
        ++r.appends;
        if (position < 0 || count <= 0)
            return;
        // Writing past the end grows both vectors and zero-fills any gap: 3 points at position 5
        // on an empty series leave 8 entries, the first 5 zero. Writes inside the current size
        // overwrite in place.
        if (size_t(position) + size_t(count) > r.values.size()) {
            r.values.resize(size_t(position) + size_t(count));
            r.times.resize(size_t(position) + size_t(count));
        }
        std::copy(values, values + count, r.values.begin() + position);
        std::copy(times, times + count, r.times.begin() + position);
    }
    // Uses at(), so an index outside 0..15 throws std::out_of_range here instead of going to
    // spare.
    int SeriesUsed(int s) const override { return int(series.at(size_t(s)).values.size()); }
    void SetCurrentSeries(int s) override { current = s; }
    void SetAutoScalePad(float pad) override { autoScalePad = pad; }
    void SetMarkerSpacing(int spacing, bool enabled) override { markers = enabled ? spacing : 0; }
    void ResetView() override {}
    void SetCursor(bool on, int x) override { cursor = on ? x : -1; }
    // Returns what the test stored in cursorIndex for series 0..3, else -1.
    int CursorIndex(int s) const override { return s >= 0 && s < 4 ? cursorIndex[s] : -1; }
    void Redraw() override { ++redraws; }

    Series& At(int s)
    {
        // Any index outside the 16 series goes to spare and is counted in outOfRange, so a test
        // can assert the controller never used one.
        if (s < 0 || s >= 16) {
            ++outOfRange;
            return spare;
        }
        return series[size_t(s)];
    }

    std::vector<Series> series = std::vector<Series>(16);
    Series spare;
    int outOfRange = 0;
    int frees = 0;
    int redraws = 0;
    // Stays -2 until SetCurrentSeries is first called.
    int current = -2;
    float autoScalePad = 0;
    int markers = 0;
    int cursor = -1;
    int cursorIndex[4] = {-1, -1, -1, -1};
};

// The working copy, as far as the controller needs it.
class CountingStore : public project::RunStore {
public:
    // Each of the three calls counts itself and returns result, so setting result makes every save
    // and load report that outcome.
    project::ProjectResult SaveProject() override
    {
        ++saves;
        return result;
    }
    project::ProjectResult SaveProjectKeepRecord() override
    {
        ++keeps;
        return result;
    }
    project::ProjectResult LoadProject() override
    {
        ++loads;
        return result;
    }
    int saves = 0, keeps = 0, loads = 0;
    project::ProjectResult result = project::ProjectResult::Ok;
};

inline std::vector<uint8_t> BytesOf(const project::DataSetRecord& record)
{
    // Raw copy of all sizeof bytes of the record, for before-and-after comparisons.
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return {p, p + sizeof record};
}

}  // namespace measuretest
