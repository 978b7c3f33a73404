/*
 * Keeps the analysis area of a bound data set record consistent: which graph and set are current,
 * how many sets a graph holds, and which series each set reads and writes. Adding, selecting and
 * deleting sets recount the sets from their in-use flags and then bind the current set's series
 * into its settings and its graph record. When the record's data set serial differs from the one
 * the selector last saw, the area is reset and one fresh set is made. Runs go to the
 * AnalysisEngine only after the result series buffers are sized, and Presentation turns a graph
 * record and its sets into what the chart draws.
 */
#include "logger/analysis/core/AnalysisScreenModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "devicelink/sensor/ChannelState.h"
#include "logger/analysis/core/AnalysisText.h"
#include "logger/analysis/core/AnalysisTexts.h"
#include "platform/Text.h"

namespace analysis {

using project::AnalysisGraphRecord;
using project::AnalysisSettings;
using project::DataSetRecord;
using project::GraphNote;

namespace {

// Lengths passed to the text source for set names and axis labels, and the font size of a result
// legend note.
constexpr int kNameLength = 32;
constexpr int kLabelLength = 32;
constexpr int kResultNoteFontSize = 16;
// Entering the screen recomputes up to sixteen sets over series of a million points: a few
// threads keep that short without taking the whole machine.
constexpr int kRecomputeThreads = 4;

// Clamped to 0..3 because a channel's series index is channel + 4 * output, so an output outside
// that range would name another channel's series.
int SelectedOutputOf(const DataSetRecord& record, int channel)
{
    return std::clamp(project::ToDeviceState(record.channels[channel]).selectedOutput, 0, 3);
}

// Gives 0 for an index outside the channel range, such as the -1 FirstRecordedChannel returns with
// nothing recorded. Otherwise the target count is clamped to 0..kMaxSampleEntries, and it becomes
// a result series capacity.
int32_t TargetCountOf(const DataSetRecord& record, int channel)
{
    if (!project::IsChannelIndex(channel))
        return 0;
    return std::clamp(record.targetCount[channel], 0, project::kMaxSampleEntries);
}

// These two types draw their result on a second axis instead of on the data's scale.
bool IsRateOrDerivative(int type) { return type == kTypeIntegral || type == kTypeDerivative; }

}  // namespace

// Maps a curve model number, and for model 2 an exponential variant, to an analysis type. For
// example (2, 1) gives kTypeExponentialOffset, while (2, 3) or model 5 gives kTypeNone.
int CurveFitAnalysisType(int curveModel, int expVariant)
{
    switch (curveModel) {
    case 0: return kTypePolynomial;
    case 1: return kTypeLogarithmic;
    case 2:
        switch (expVariant) {
        case 0: return kTypeExponential;
        case 1: return kTypeExponentialOffset;
        case 2: return kTypeExponentialShift;
        default: return kTypeNone;
        }
    case 3: return kTypePower;
    default: return kTypeNone;
    }
}

AnalysisScreenModel::AnalysisScreenModel(AnalysisEngine& engine, SeriesTable& series, const TextSource& texts,
                                         const ChannelUnitSource& units)
    : engine_(engine), series_(series), texts_(texts), units_(units)
{
}

// Only stores the pointer: nothing is recounted until a later call. The helpers that skip the null
// check must not run before this.
void AnalysisScreenModel::Bind(DataSetRecord* record) { record_ = record; }

// Both fall back to graph 0 and set 0 while no record is bound.
int AnalysisScreenModel::CurrentGraph() const { return record_ ? project::CurrentGraphOf(*record_) : 0; }

int AnalysisScreenModel::CurrentSet() const { return record_ ? project::CurrentSetOf(record_->selector) : 0; }

AnalysisSettings* AnalysisScreenModel::CurrentSettings()
{
    return record_ ? project::SettingsAt(*record_, CurrentGraph(), CurrentSet()) : nullptr;
}

AnalysisGraphRecord* AnalysisScreenModel::CurrentGraphRecord()
{
    return record_ ? project::AnalysisGraphAt(*record_, CurrentGraph()) : nullptr;
}

// Only a recorded flag of exactly 1 counts. -1 means there is nothing to analyse, and callers
// check for it before forming a series index.
int AnalysisScreenModel::FirstRecordedChannel() const
{
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (record_->channelRecorded[c] == 1)
            return c;
    }
    return -1;
}

// The x of the last point a series holds; the run's length while it holds none.
float AnalysisScreenModel::SeriesEnd(int series) const
{
    const SeriesView view = series_.View(series);
    const int count = view.Readable();
    // The last time is used only when the view's used count does not exceed its capacity and that
    // time is finite.
    if (count > 0 && view.used <= view.capacity && std::isfinite(view.times[count - 1]))
        return view.times[count - 1];
    return float(record_->length);
}

// The set count describes the current graph; it is counted again from the in-use flags whenever
// the graph or its sets change, so a new set never lands on one in use.
void AnalysisScreenModel::RecountSets()
{
    project::AnalysisSetSelector& selector = record_->selector;
    const int graph = CurrentGraph();
    // Writes the graph CurrentGraph reports back into the record so that later reads agree with
    // the count taken here.
    record_->currentGraph = graph;
    selector.setCount = project::CountSetsInUse(*record_, graph);
    selector.currentSet = project::CurrentSetOf(selector);
    // A current set still in use is kept. Otherwise the first set in use becomes current, and with
    // none the normalised index stays.
    if (project::SettingsAt(*record_, graph, selector.currentSet)->inUse == 1)
        return;
    for (int s = 0; s < project::kSetsPerGraph; ++s) {
        if (project::SettingsAt(*record_, graph, s)->inUse == 1) {
            selector.currentSet = s;
            return;
        }
    }
}

// Returns false when no channel is recorded, leaving the set zeroed with a ySlot of -1 and inUse
// 0, so it does not count as a set.
bool AnalysisScreenModel::InitAnalysisSettings(int graph, int set)
{
    AnalysisSettings& settings = *project::SettingsAt(*record_, graph, set);
    std::memset(&settings, 0, sizeof settings);
    project::InitNoteRecord(settings.memo);
    // The name is the set name text followed by the one-based slot number, so slot 2 gets the
    // number 3.
    platform::CopyToField(settings.setName, texts_.String(text::kSetName, kNameLength) + Int(set + 1));
    const int channel = FirstRecordedChannel();
    settings.ySlot = channel;
    if (channel < 0)
        return false;
    settings.ySub = SelectedOutputOf(*record_, channel);
    settings.xSlot = -1;
    settings.xSub = 0;
    // Channel 2 with output 1, for example, gives series 6.
    settings.ySeries = channel + 4 * settings.ySub;
    settings.xSeries = -1;
    settings.colour = int32_t(kSetColours[set]);
    settings.analysisType = kTypeNone;
    settings.resultSeries = project::ResultSeriesFor(graph, set);
    settings.resultCapacity = TargetCountOf(*record_, channel);
    settings.inUse = 1;
    // Marks the current data as seen, so SelectData will not reset the area on its account.
    record_->selector.seenSerial = record_->dataSetSerial;
    return true;
}

bool AnalysisScreenModel::InitGraphRecord(int graph, const AnalysisSettings& settings)
{
    // Zeroes the whole graph record before the defaults, so notes, view offsets and shown flags
    // from earlier data are gone.
    AnalysisGraphRecord& g = *project::AnalysisGraphAt(*record_, graph);
    std::memset(&g, 0, sizeof g);
    g.inUse = 1;
    // The x label names samples unless the run is timed and no special sensor is attached.
    const bool sampled = record_->mode != project::kRunTimed || record_->specialSensor == 1;
    platform::CopyToField(g.xLabel, texts_.String(sampled ? text::kSampleAxis : text::kTimeAxis, kLabelLength));
    g.xScaleA = 1.0f;
    g.xOffsetB = 0.0f;
    g.autoScalePad = 0.05f;
    g.ySeries = settings.ySeries;
    g.autoX = 0;
    g.autoY = 1;
    g.lineMode = 1;
    g.gridX = 5;
    g.gridY = 5;
    g.xFactor = 1.0f;
    g.yFactor = 1.0f;
    g.viewXScale = 1.0f;
    g.viewYScale = 1.0f;
    // Returns false with the defaults kept but no series shown when the set has no valid data
    // series or channel.
    if (!project::IsDataSeries(settings.ySeries) || !project::IsChannelIndex(settings.ySlot))
        return false;
    g.seriesShown[settings.ySeries] = 1;
    if (project::IsSeriesIndex(settings.resultSeries))
        g.seriesShown[settings.resultSeries] = 1;
    const ChannelUnit unit = units_.Unit(*record_, settings.ySlot, settings.ySub);
    g.decimals = unit.decimals;
    g.yMin = unit.minimum;
    g.yMax = unit.maximum;
    const float end = SeriesEnd(settings.ySeries);
    // With scale 1 and offset 0, a series whose last time is 12.5 gives an x range of 0..12.5.
    g.xMax = g.xScaleA * end + g.xOffsetB;
    g.xMin = g.xOffsetB;
    return true;
}

// Dereferences both current records, so a record must be bound. Returns false without any change
// when the set's y slot is not a channel.
bool AnalysisScreenModel::BindSetData()
{
    AnalysisSettings& settings = *CurrentSettings();
    AnalysisGraphRecord& g = *CurrentGraphRecord();
    if (!project::IsChannelIndex(settings.ySlot))
        return false;
    settings.ySub = std::clamp(settings.ySub, 0, 3);
    settings.ySeries = settings.ySlot + 4 * settings.ySub;
    settings.resultSeries = project::ResultSeriesFor(CurrentGraph(), CurrentSet());
    g.inUse = 1;
    g.ySeries = settings.ySeries;
    g.seriesShown[settings.ySeries] = 1;
    g.seriesShown[settings.resultSeries] = 1;
    const ChannelUnit unit = units_.Unit(*record_, settings.ySlot, settings.ySub);
    g.decimals = unit.decimals;
    const float end = SeriesEnd(settings.ySeries);
    // With no X channel the x axis is the series' time, scaled and offset. With one, x comes from
    // that series' values and spans 0 up to the y series' end.
    if (!project::IsChannelIndex(settings.xSlot)) {
        settings.xSlot = -1;
        settings.xSeries = -1;
        g.xFromSeries = 0;
        g.xMin = g.xOffsetB;
        g.xMax = g.xScaleA * end + g.xOffsetB;
    } else {
        settings.xSub = std::clamp(settings.xSub, 0, 3);
        settings.xSeries = settings.xSlot + 4 * settings.xSub;
        g.xFromSeries = 1;
        g.xMin = 0.0f;
        g.xMax = end;
    }
    g.xFactor = 1.0f;
    g.yMin = unit.minimum;
    g.yMax = unit.maximum;
    g.yFactor = 1.0f;
    // The capacity follows the y channel's target count, which PrepareResultSeries later uses to
    // size the result buffer.
    settings.resultCapacity = TargetCountOf(*record_, settings.ySlot);
    settings.inUse = 1;
    record_->selector.seenSerial = record_->dataSetSerial;
    return true;
}

// Returns the AddSetResult as an int.
int AnalysisScreenModel::AddAnalysisSet()
{
    RecountSets();
    project::AnalysisSetSelector& selector = record_->selector;
    if (selector.setCount >= project::kSetsPerGraph)
        return int(AddSetResult::Full);
    // A set needs a recorded series to analyse; without one it would name series 0 as both its
    // data and its result.
    if (FirstRecordedChannel() < 0)
        return int(AddSetResult::NoChannel);
    const int graph = CurrentGraph();
    int set = 0;
    // RecountSets just counted the in-use flags, so with setCount below kSetsPerGraph this finds a
    // free slot.
    while (set < project::kSetsPerGraph && project::SettingsAt(*record_, graph, set)->inUse == 1)
        ++set;
    // Decided before the new set is marked in use, so the graph record is reset only for a graph's
    // first set.
    const bool firstSet = selector.setCount == 0;
    selector.currentSet = set;
    InitAnalysisSettings(graph, set);
    AnalysisSettings& settings = *project::SettingsAt(*record_, graph, set);
    if (firstSet)
        InitGraphRecord(graph, settings);
    // The new set has no result drawn until a run draws one.
    settings.resultShown = 0;
    settings.inUse = 1;
    selector.setCount = project::CountSetsInUse(*record_, graph);
    return int(AddSetResult::Added);
}

AddSetResult AnalysisScreenModel::AddSet()
{
    if (!record_)
        return AddSetResult::NoData;
    // The new set already marks the data as seen, so SelectData takes its rebind path and binds
    // the new set's series.
    const auto result = AddSetResult(AddAnalysisSet());
    if (result == AddSetResult::Added)
        SelectData(true);
    return result;
}

// Returns true only when the data changed and the analysis area was rebuilt around one new set.
bool AnalysisScreenModel::SelectData(bool rebind)
{
    if (!record_)
        return false;
    // New data makes every stored set stale, so the area is cleared and one set is started. It is
    // bound only if adding it succeeded.
    if (record_->dataSetSerial != record_->selector.seenSerial) {
        project::ResetAnalysisArea(*record_);
        if (AddSetResult(AddAnalysisSet()) == AddSetResult::Added)
            BindSetData();
        return true;
    }
    if (rebind)
        BindSetData();
    return false;
}

EntryResult AnalysisScreenModel::Activate()
{
    if (!record_)
        return EntryResult::NoData;
    RecountSets();
    // Sets are kept only when some exist and were made for the current data; otherwise the area
    // starts over with one set.
    if (record_->selector.setCount > 0 && record_->selector.seenSerial == record_->dataSetSerial) {
        SelectData(true);
        return EntryResult::Kept;
    }
    project::ResetAnalysisArea(*record_);
    AddSet();
    return EntryResult::Reset;
}

// The current set goes last because ComputeSets leaves the lines of the last set it runs, so the
// details window shows the current set's result.
std::vector<SetRef> AnalysisScreenModel::SetsToRecompute() const
{
    std::vector<SetRef> sets;
    if (!record_)
        return sets;
    const int current = CurrentGraph();
    const int currentSet = CurrentSet();
    for (int g = 0; g < project::GraphCountOf(*record_); ++g) {
        for (int s = 0; s < project::kSetsPerGraph; ++s) {
            if (project::SettingsAt(*record_, g, s)->inUse == 1 && !(g == current && s == currentSet))
                sets.push_back({g, s});
        }
    }
    // The current set is listed only when it is in use.
    if (project::SettingsAt(*record_, current, currentSet)->inUse == 1)
        sets.push_back({current, currentSet});
    return sets;
}

void AnalysisScreenModel::PrepareResultSeries(int graph, int set)
{
    const AnalysisSettings& settings = *project::SettingsAt(*record_, graph, set);
    const int result = project::ResultSeriesFor(graph, set);
    // The engine writes each set's curve into this series, so its buffer is sized to the clamped
    // capacity and given the set's colour first.
    series_.EnsureBuffers(result, std::clamp(settings.resultCapacity, 0, project::kMaxSampleEntries),
                          uint32_t(settings.colour));
}

int AnalysisScreenModel::RecomputeShownSets()
{
    if (!record_)
        return 0;
    const std::vector<SetRef> sets = SetsToRecompute();
    // All buffers are prepared on this thread before the engine runs the sets side by side.
    for (const SetRef& ref : sets)
        PrepareResultSeries(ref.graph, ref.set);
    return engine_.ComputeSets(*record_, sets, kRecomputeThreads);
}

int AnalysisScreenModel::Run(ErrorReport report)
{
    AnalysisSettings* settings = CurrentSettings();
    // Nothing runs when no record is bound or the current set is not in use.
    if (!settings || settings->inUse != 1)
        return 0;
    AnalysisGraphRecord& g = *CurrentGraphRecord();
    // Set before the run from the type alone, then kept only if the run drew a result.
    g.secondAxis = IsRateOrDerivative(settings->analysisType) ? 1 : 0;
    PrepareResultSeries(CurrentGraph(), CurrentSet());
    const int lines = engine_.ComputeSet(*record_, CurrentGraph(), CurrentSet(), report);
    // The second axis stands only beside a result that is drawn.
    g.secondAxis = g.secondAxis == 1 && settings->resultShown == 1 ? 1 : 0;
    return lines;
}

bool AnalysisScreenModel::CurrentRangeEnds(float& first, float& last) const
{
    if (!record_)
        return false;
    const AnalysisSettings& settings = *project::SettingsAt(*record_, CurrentGraph(), CurrentSet());
    const AnalysisGraphRecord& g = *project::AnalysisGraphAt(*record_, CurrentGraph());
    // A range needs a data series, a start of at least 0 and an end past the start.
    if (settings.inUse != 1 || !project::IsDataSeries(settings.ySeries) || settings.rangeStart < 0 ||
        settings.rangeEnd <= settings.rangeStart)
        return false;
    const SeriesView y = series_.View(settings.ySeries);
    // A series whose used count exceeds its capacity counts as empty, which makes the call return
    // false.
    int n = y.used > y.capacity ? 0 : y.Readable();
    const float* x = y.times;
    // When x is linked to a series, the x values come from that series and only points both series
    // hold count.
    if (g.xFromSeries != 0 && project::IsDataSeries(settings.xSeries)) {
        const SeriesView xs = series_.View(settings.xSeries);
        n = std::min(n, xs.Readable());
        x = xs.values;
    }
    if (n <= settings.rangeStart)
        return false;
    first = x[settings.rangeStart];
    // The end is clamped to the last readable point. A range of 10..500 over 300 points reads
    // x[10] and x[299].
    last = x[std::min(settings.rangeEnd, n - 1)];
    // Non-finite ends or a range whose x does not rise count as no range.
    return std::isfinite(first) && std::isfinite(last) && first < last;
}

bool AnalysisScreenModel::SelectSet(int set)
{
    // Returns false for the set already current, for an index out of range, and for a slot not in
    // use.
    if (!record_ || set < 0 || set >= project::kSetsPerGraph || set == CurrentSet())
        return false;
    if (project::SettingsAt(*record_, CurrentGraph(), set)->inUse != 1)
        return false;
    record_->selector.currentSet = set;
    CurrentGraphRecord()->ySeries = CurrentSettings()->ySeries;
    // A set carries its own X source: bind it, or the graph keeps the previous set's.
    SelectData(true);
    return true;
}

DeleteSetResult AnalysisScreenModel::DeleteSet(int set)
{
    if (!record_ || set < 0 || set >= project::kSetsPerGraph)
        return DeleteSetResult::NoData;
    // Recounted first so that the test below sees the graph's true number of sets.
    RecountSets();
    const int graph = CurrentGraph();
    AnalysisGraphRecord& g = *CurrentGraphRecord();
    // Its legend note would pass to the next set made in its slot.
    RemoveNotesOf(g, project::ResultSeriesFor(graph, set));
    project::AnalysisSetSelector& selector = record_->selector;
    // The graph's only set is not removed: its slot is reinitialised and rebound, so the graph
    // keeps one set.
    if (selector.setCount <= 1) {
        selector.currentSet = set;
        InitAnalysisSettings(graph, set);
        SelectData(true);
        return DeleteSetResult::Refilled;
    }
    // Hides its result and zeroes its settings. The recount then moves the current set to the
    // first one still in use if the deleted set was current.
    g.seriesShown[project::ResultSeriesFor(graph, set)] = 0;
    std::memset(project::SettingsAt(*record_, graph, set), 0, sizeof(AnalysisSettings));
    RecountSets();
    if (selector.setCount == 0)
        return DeleteSetResult::NoneLeft;
    SelectData(true);
    return DeleteSetResult::Removed;
}

bool AnalysisScreenModel::SelectGraph(int graph)
{
    if (!record_ || graph == CurrentGraph() || graph < 0 || graph >= project::GraphCountOf(*record_))
        return false;
    // currentGraph is written directly, so the recount below works on the new graph.
    record_->currentGraph = graph;
    // The graph's first set in use becomes current.
    record_->selector.currentSet = 0;
    RecountSets();
    // A graph with no sets gets a new one; otherwise the chosen set is bound.
    if (record_->selector.setCount == 0)
        AddSet();
    else
        SelectData(true);
    return true;
}

void AnalysisScreenModel::AfterSetup(int previousGraphCount, bool dataChanged)
{
    if (!record_)
        return;
    // Taken by value before the loop. Each new graph is set up from the current set's series, and
    // then its own sets are cleared.
    const AnalysisSettings current = *CurrentSettings();
    for (int g = std::max(previousGraphCount, 0); g < project::GraphCountOf(*record_); ++g) {
        InitGraphRecord(g, current);
        AnalysisGraphRecord& graph = *project::AnalysisGraphAt(*record_, g);
        // A new graph shows the data until it has sets of its own, never another graph's result.
        for (int s = project::kSeriesCount / 2; s < project::kSeriesCount; ++s)
            graph.seriesShown[s] = 0;
        for (int s = 0; s < project::kSetsPerGraph; ++s)
            std::memset(project::SettingsAt(*record_, g, s), 0, sizeof(AnalysisSettings));
    }
    RecountSets();
    AnalysisSettings& settings = *CurrentSettings();
    // When the data changed, the current set's analysis no longer fits, so its type is cleared and
    // its series are rebound.
    if (dataChanged && settings.inUse == 1) {
        settings.analysisType = kTypeNone;
        SelectData(true);
    }
}

std::vector<SetChoice> AnalysisScreenModel::SetChoices()
{
    std::vector<SetChoice> choices;
    if (!record_)
        return choices;
    project::AnalysisSetSelector& selector = record_->selector;
    // Also rebuilds the selector's compacted list of recorded channels. With channels 0 and 2
    // recorded, it holds 0 and 2 and the count is 2.
    selector.recordedChannelCount = 0;
    for (int c = 0; c < project::kChannelCount; ++c) {
        selector.recordedChannels[c] = 0;
        if (record_->channelRecorded[c] == 1)
            selector.recordedChannels[selector.recordedChannelCount++] = c;
    }
    // One choice for each set of the current graph that is in use, with its name and slot.
    for (int s = 0; s < project::kSetsPerGraph; ++s) {
        const AnalysisSettings& settings = *project::SettingsAt(*record_, CurrentGraph(), s);
        if (settings.inUse == 1)
            choices.push_back({std::u16string(project::SetNameText(settings)), s});
    }
    return choices;
}

// Shifts the later notes down one place, zeroes the freed last slot and lowers the count. An index
// out of range does nothing.
void AnalysisScreenModel::RemoveNote(AnalysisGraphRecord& graph, int index)
{
    const int count = project::NoteCountOf(graph);
    if (index < 0 || index >= count)
        return;
    for (int i = index; i + 1 < count; ++i)
        graph.notes[i] = graph.notes[i + 1];
    std::memset(&graph.notes[count - 1], 0, sizeof(GraphNote));
    graph.noteCount = count - 1;
}

void AnalysisScreenModel::RemoveNotesOf(AnalysisGraphRecord& graph, int resultSeries)
{
    // Walks backwards so that the shift after a removal never skips a note still to check.
    for (int i = project::NoteCountOf(graph) - 1; i >= 0; --i) {
        if (graph.notes[i].resultLink == resultSeries)
            RemoveNote(graph, i);
    }
}

// Only a set that shows its equation or R² gets a legend note.
void AnalysisScreenModel::PlaceResultNote(float x, float y)
{
    AnalysisSettings* settings = CurrentSettings();
    if (!settings || (settings->showEquation != 1 && settings->showR2 != 1))
        return;
    AnalysisGraphRecord& graph = *CurrentGraphRecord();
    const int count = project::NoteCountOf(graph);
    int index = -1;
    // A set has at most one legend note, found by its result series link. It is reused, or
    // appended while the graph has room, and otherwise nothing happens.
    for (int i = 0; i < count && index < 0; ++i) {
        if (graph.notes[i].resultLink == settings->resultSeries)
            index = i;
    }
    if (index < 0) {
        if (count >= project::kGraphNoteCount)
            return;
        index = count;
        graph.noteCount = count + 1;
    }
    GraphNote& note = graph.notes[index];
    // The note is rewritten whole, so a moved legend also takes the current legend text and
    // colour.
    std::memset(&note, 0, sizeof note);
    note.x = x;
    note.y = y;
    note.series = settings->ySeries;
    note.resultLink = settings->resultSeries;
    note.set = CurrentSet();
    platform::CopyToField(note.text, project::LegendText(*settings));
    note.textLength = int32_t(platform::FieldLength(note.text, uikit::kChartNoteTextLength));
    note.colour = uint32_t(settings->colour);
    note.fontSize = kResultNoteFontSize;
    note.bold = 0;
}

bool AnalysisScreenModel::DeleteNote(int index)
{
    AnalysisGraphRecord* graph = CurrentGraphRecord();
    if (!graph || index < 0 || index >= project::NoteCountOf(*graph))
        return false;
    const GraphNote& note = graph->notes[index];
    // The legend would come back with the next run. Its set is the one the link names: the
    // stored set number may be anything in a damaged file.
    const int link = note.resultLink;
    // A link in the upper half names a result series. Its offset from the half is graph *
    // kSetsPerGraph + set, so a link of half + 2 * kSetsPerGraph + 1 names set 1 of graph 2.
    if (link >= project::kSeriesCount / 2 && link < project::kSeriesCount) {
        const int first = link - project::kSeriesCount / 2;
        AnalysisSettings& settings = *project::SettingsAt(*record_, first / project::kSetsPerGraph,
                                                         first % project::kSetsPerGraph);
        settings.showEquation = 0;
        settings.showR2 = 0;
    }
    RemoveNote(*graph, index);
    return true;
}

// Returns the appended note so the caller can fill its text, or nullptr with no graph, an invalid
// series or no room.
GraphNote* AnalysisScreenModel::AddFreeNote(float x, float y, int series)
{
    AnalysisGraphRecord* graph = CurrentGraphRecord();
    if (!graph || !project::IsSeriesIndex(series))
        return nullptr;
    const int count = project::NoteCountOf(*graph);
    if (count >= project::kGraphNoteCount)
        return nullptr;
    GraphNote& note = graph->notes[count];
    std::memset(&note, 0, sizeof note);
    note.x = x;
    note.y = y;
    note.series = series;
    // Link 0 lies below the result half, so DeleteNote never treats a free note as a set's legend.
    note.resultLink = 0;
    note.set = CurrentSet();
    graph->noteCount = count + 1;
    return &note;
}

GraphPresentation AnalysisScreenModel::Presentation(int graph) const
{
    GraphPresentation p;
    p.graph = graph;
    // Without a record, or with a graph out of range, only the graph number is filled in.
    if (!record_ || graph < 0 || graph >= project::kGraphCount)
        return p;
    const AnalysisGraphRecord& g = record_->graphs[graph];
    // The set the graph's tools act on: the current one in the current graph, else its first in use.
    int set = graph == CurrentGraph() ? CurrentSet() : 0;
    // When that set is not in use, the graph's first set in use stands in; with none, slot 0 is
    // used as it is.
    if (project::SettingsAt(*record_, graph, set)->inUse != 1) {
        for (int s = 0; s < project::kSetsPerGraph; ++s) {
            if (project::SettingsAt(*record_, graph, s)->inUse == 1) {
                set = s;
                break;
            }
        }
    }
    const AnalysisSettings& settings = *project::SettingsAt(*record_, graph, set);
    // A stored y series that is not a data series falls back to series 0.
    p.ySeries = project::IsDataSeries(g.ySeries) ? g.ySeries : 0;
    p.resultSeries = project::ResultSeriesFor(graph, set);
    p.resultCapacity = std::clamp(settings.resultCapacity, 0, project::kMaxSampleEntries);
    p.colour = uint32_t(settings.colour);
    p.lineMode = g.lineMode;
    p.linkedXMode = g.xFromSeries;
    p.gridX = g.gridX;
    p.gridY = g.gridY;
    p.markerSpacing = g.markerSpacing;
    p.decimals = g.decimals;
    // The padding is clamped to 0.05..3, and a non-finite value gives 0.05.
    p.autoScalePad = std::isfinite(g.autoScalePad) ? std::clamp(g.autoScalePad, 0.05f, 3.0f) : 0.05f;
    p.xMin = g.xMin;
    p.xMax = g.xMax;
    p.xFactor = g.xFactor;
    p.yMin = g.yMin;
    p.yMax = g.yMax;
    p.yFactor = g.yFactor;
    p.xLabel = std::u16string(platform::FieldView(g.xLabel));
    // A manual run's x are the sample numbers it took.
    p.xDecimals = record_->mode == project::kRunManual && g.xFromSeries == 0 ? 0 : 3;
    if (project::IsChannelIndex(settings.ySlot))
        p.yUnit = units_.Unit(*record_, settings.ySlot, std::clamp(settings.ySub, 0, 3)).unit;
    // With linked X, the x label is built from the sensor name, the value name when the sensor
    // gives more than one value, and the unit.
    if (project::IsDataSeries(settings.xSeries) && project::IsChannelIndex(settings.xSlot)) {
        const ChannelUnit x = units_.Unit(*record_, settings.xSlot, std::clamp(settings.xSub, 0, 3));
        p.xUnit = x.unit;
        p.xLabel = x.valueCount > 1 ? x.sensorName + u"-" + x.valueName + u"(" + x.unit + u")"
                                    : x.sensorName + u"(" + x.unit + u")";
    }
    p.resultName = std::u16string(project::SetNameText(settings));
    p.viewXOffset = g.viewXOffset;
    p.viewYOffset = g.viewYOffset;
    p.viewXScale = g.viewXScale;
    p.viewYScale = g.viewYScale;
    // A derivative's or integral's own axis, only while its result is drawn.
    p.secondAxis = g.secondAxis == 1 && IsRateOrDerivative(settings.analysisType) && settings.resultShown == 1;
    if (p.secondAxis)
        p.selectedLabel = texts_.String(
            settings.analysisType == kTypeIntegral ? text::kIntegralAxis : text::kDerivativeAxis, kLabelLength);
    p.noteCount = project::NoteCountOf(g);

    for (int s = 0; s < project::kSeriesCount; ++s) {
        if (g.seriesShown[s] != 1)
            continue;
        SeriesPresentation shown;
        shown.series = s;
        shown.autoY = g.autoY;
        shown.autoX = g.autoX;
        if (!project::IsDataSeries(s)) {
            // A result is shown only while its set has one; a fit is drawn on its data's scale,
            // an integral or derivative on its own axis.
            const AnalysisSettings& owner = record_->settings[s - project::kSeriesCount / 2];
            // record_->settings is indexed by the result series' offset from the half, the same
            // mapping DeleteNote uses. A set not in use, or one with no drawn result, skips the
            // series.
            if (owner.inUse != 1 || owner.resultShown != 1)
                continue;
            // Only a fit takes its y range from its data series.
            if (!IsRateOrDerivative(owner.analysisType) && project::IsDataSeries(owner.ySeries))
                shown.yRangeSource = owner.ySeries;
            shown.result = true;
            shown.name = std::u16string(project::SetNameText(owner));
            shown.yMin = g.yMin;
            shown.yMax = g.yMax;
            shown.decimals = g.decimals;
            // A set whose y slot is a channel shows that channel's unit, range and decimals
            // instead of the graph's.
            if (project::IsChannelIndex(owner.ySlot)) {
                const ChannelUnit unit = units_.Unit(*record_, owner.ySlot, std::clamp(owner.ySub, 0, 3));
                shown.yUnit = unit.unit;
                shown.yMin = unit.minimum;
                shown.yMax = unit.maximum;
                shown.decimals = unit.decimals;
            }
        }
        p.shown.push_back(shown);
    }
    return p;
}

GraphStack AnalysisScreenModel::Layout(ClientSize client, bool keepFraction)
{
    // Without a record, the layout is an empty stack.
    if (!record_)
        return {};
    return LayoutGraphs(*record_, client, keepFraction);
}

}  // namespace analysis
