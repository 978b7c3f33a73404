/*
 * Backs the graph set-up dialog for the record's current graph and set. Open must run first: it
 * lists the recorded channels into recorded_, which every channel combo position maps through, and
 * copies the stored graph and set values into working fields. The Choose, Select, Add and Remove
 * calls change only those fields and recompute the proposed axis ranges, with one exception: a
 * time X axis writes autoX = 0 into the graph at once. Commit runs Check on the edits, and only
 * when nothing is refused writes the name, the shown series, both view ranges, the X source and
 * the graph count back into the record.
 */
#include "logger/analysis/core/GraphSetupModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "devicelink/sensor/ChannelState.h"
#include "logger/analysis/core/AnalysisTexts.h"
#include "platform/Text.h"

namespace analysis {

namespace {

// Output groups per sensor; a series index is channel + kChannelCount * output, so each channel
// has up to four series.
constexpr int kOutputGroups = 4;
// The loops over seriesShown and manualRange cover only the series below this index.
constexpr int kDataSeries = project::kSeriesCount / 2;
// Length limit passed to TextSource::String for the fixed texts of the X combos.
constexpr int kLabelLength = 32;

devicelink::ChannelState StateOf(const project::DataSetRecord& record, int channel)
{
    return project::ToDeviceState(record.channels[channel]);
}

// False for NaN and both infinities, so a single test refuses every value that cannot be drawn.
bool Finite(float value) { return std::isfinite(value); }

// A stored view fraction from a damaged file is taken as the full view.
float ViewOr(float value, float fallback) { return Finite(value) ? value : fallback; }

// Channel 0 gives "A" and channel 2 gives "C".
std::u16string ChannelLetter(int channel) { return std::u16string(1, char16_t(u'A' + channel)); }

}  // namespace

GraphSetupModel::GraphSetupModel(project::DataSetRecord& record, const ChannelUnitSource& units,
                                 const SeriesAxisSource& axes, const TextSource& texts)
    : record_(record), units_(units), axes_(axes), texts_(texts)
{
}

// Looks up the current graph and set on every call instead of keeping a reference, and
// dereferences the result, so the record must hold settings for them.
project::AnalysisSettings& GraphSetupModel::Settings() const
{
    return *project::SettingsAt(record_, project::CurrentGraphOf(record_), project::CurrentSetOf(record_.selector));
}

project::AnalysisGraphRecord& GraphSetupModel::Graph() const
{
    return *project::AnalysisGraphAt(record_, project::CurrentGraphOf(record_));
}

// Positions in the channel combos count the recorded channels only. A stored channel that was not
// recorded (or -1) is taken as the first one.
int GraphSetupModel::ChannelAt(int position) const
{
    // With nothing recorded there is no channel, and -1 tells the callers so.
    if (recorded_.empty())
        return -1;
    // A position past the end maps to the last recorded channel: position 5 with three recorded
    // gives recorded_[2].
    return recorded_[size_t(std::clamp(position, 0, int(recorded_.size()) - 1))];
}

int GraphSetupModel::PositionOf(int channel) const
{
    const auto found = std::find(recorded_.begin(), recorded_.end(), channel);
    return found == recorded_.end() ? 0 : int(found - recorded_.begin());
}

int GraphSetupModel::SelectedOutputOf(int channel) const
{
    if (!project::IsChannelIndex(channel))
        return 0;
    // A stored selection outside 0..3 is clamped into range.
    return std::clamp(StateOf(record_, channel).selectedOutput, 0, kOutputGroups - 1);
}

std::vector<std::u16string> GraphSetupModel::OutputNames(int channel) const
{
    std::vector<std::u16string> names;
    if (!project::IsChannelIndex(channel))
        return names;
    const devicelink::ChannelState state = StateOf(record_, channel);
    // An output count outside 0..4 is clamped, so names are read only from the four fields.
    const int count = std::clamp(state.outputCount, 0, kOutputGroups);
    bool named = false;
    for (int k = 0; k < count; ++k) {
        names.emplace_back(platform::FieldView(state.outputNames[k]));
        named = named || !names.back().empty();
    }
    // When every output name is blank the sensor counts as unnamed, and the empty list makes
    // OutputCombo disable the combo.
    if (!named)
        names.clear();
    return names;
}

// A sensor without output names has one output: the disabled combo shows its unit's name.
ComboContent GraphSetupModel::OutputCombo(int channel, int selected) const
{
    ComboContent combo;
    combo.items = OutputNames(channel);
    combo.enabled = !combo.items.empty();
    if (combo.enabled) {
        // Keeps a stale selection inside the list, so it never indexes past the last name.
        combo.selected = std::clamp(selected, 0, int(combo.items.size()) - 1);
    } else if (project::IsChannelIndex(channel)) {
        const ChannelUnit unit = units_.Unit(record_, channel, 0);
        combo.items.push_back(unit.valueName.empty() ? unit.unit : unit.valueName);
        combo.selected = 0;
    }
    return combo;
}

void GraphSetupModel::Open()
{
    // Channels with channelRecorded == 1, in channel order: if only channels 0 and 2 were
    // recorded, recorded_ is {0, 2} and position 1 means channel C.
    recorded_.clear();
    for (int c = 0; c < project::kChannelCount; ++c) {
        if (record_.channelRecorded[c] == 1)
            recorded_.push_back(c);
    }
    const project::AnalysisSettings& settings = Settings();
    const project::AnalysisGraphRecord& graph = Graph();
    page_ = 0;
    // The stored count minus one, because choice 0 stands for one graph.
    graphChoice_ = project::GraphCountOf(record_) - 1;
    source_ = graph.xFromSeries == 1 ? XSource::Series : XSource::Time;
    setName_ = std::u16string(project::SetNameText(settings));
    // Any stored autoY other than 1 counts as a manual range, and the same holds for autoX below.
    yMode_ = graph.autoY != 1 ? RangeMode::Manual : RangeMode::Automatic;
    xMode_ = graph.autoX != 1 ? RangeMode::Manual : RangeMode::Automatic;
    markerSpacing_ = std::max(graph.markerSpacing, 0);
    // A time graph stores xSlot -1, which starts the X channel combo at position 0.
    xChannelPosition_ = project::IsChannelIndex(settings.xSlot) ? PositionOf(settings.xSlot) : 0;
    xOutput_ = std::clamp(settings.xSub, 0, kOutputGroups - 1);
    yChannelPosition_ = PositionOf(settings.ySlot);
    // The stored output is kept only when the stored channel was found. Otherwise PositionOf fell
    // back to position 0, and the output is taken from that channel's selected output.
    yOutput_ = ChannelAt(yChannelPosition_) == settings.ySlot ? std::clamp(settings.ySub, 0, kOutputGroups - 1)
                                                              : SelectedOutputOf(ChannelAt(yChannelPosition_));
    // The stored ends are multiplied by the factor: factor 2 with ends 1..3 gives {2, 2, 6}.
    xRange_ = {graph.xFactor, graph.xFactor * graph.xMin, graph.xFactor * graph.xMax};
    xLabel_ = std::u16string(platform::FieldView(graph.xLabel));
    scaleA_ = graph.xScaleA;
    offsetB_ = graph.xOffsetB;

    // The set's own series first, then the others the graph shows, four at most: the list has
    // room for no more.
    entries_.clear();
    selected_ = -1;
    // The set's own series leads the list, and is selected, only when its channel was recorded and
    // the graph shows it.
    const bool ownListed = project::IsChannelIndex(settings.ySlot) && settings.ySub >= 0 &&
                           settings.ySub < kOutputGroups && record_.channelRecorded[settings.ySlot] == 1 &&
                           graph.seriesShown[settings.ySlot + project::kChannelCount * settings.ySub] == 1;
    if (ownListed) {
        entries_.push_back({settings.ySlot, settings.ySub});
        selected_ = 0;
    }
    // s runs through the channels of output group 0 first, then group 1, and so on. The find skips
    // the set's own entry, which may already have been listed.
    for (int s = 0; s < kDataSeries && int(entries_.size()) < kMaxEntries; ++s) {
        const PlottedEntry entry{s % project::kChannelCount, s / project::kChannelCount};
        if (graph.seriesShown[s] != 1 || record_.channelRecorded[entry.channel] != 1)
            continue;
        if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end())
            entries_.push_back(entry);
    }

    showEquation_ = settings.showEquation == 1;
    showR2_ = settings.showR2 == 1;
    extraOption_ = settings.extraOption == 1;
    // A time source writes autoX = 0 into the graph here, so simply opening the dialog on a time
    // graph turns its X auto-scaling off.
    RefreshXSource();
    // With an entry selected, its stored range is shown; without one, the visible part of the Y
    // unit's range is shown.
    if (selected_ >= 0)
        LoadEntryRange();
    else
        AutomaticYRange();
}

void GraphSetupModel::ShowPage(int page) { page_ = std::clamp(page, 0, kPageCount - 1); }

void GraphSetupModel::ChooseGraphCount(int choice) { graphChoice_ = std::clamp(choice, 0, project::kGraphCount - 1); }

ComboContent GraphSetupModel::YChannels() const
{
    ComboContent combo;
    for (const int c : recorded_)
        combo.items.push_back(ChannelLetter(c) + u" : " + std::u16string(platform::FieldView(StateOf(record_, c).name)));
    combo.selected = combo.items.empty() ? -1 : std::clamp(yChannelPosition_, 0, int(combo.items.size()) - 1);
    combo.enabled = !combo.items.empty();
    return combo;
}

void GraphSetupModel::ChooseYChannel(int position)
{
    // Choosing the current position again does nothing, so the chosen output is kept.
    if (recorded_.empty() || position < 0 || position >= int(recorded_.size()) || position == yChannelPosition_)
        return;
    yChannelPosition_ = position;
    // A new channel starts on its sensor's selected output. The X axis is refreshed because a time
    // axis reads the Y channel's time.
    yOutput_ = SelectedOutputOf(ChannelAt(position));
    RefreshXSource();
}

ComboContent GraphSetupModel::YOutputs() const { return OutputCombo(ChannelAt(yChannelPosition_), yOutput_); }

void GraphSetupModel::ChooseYOutput(int index)
{
    // Only a named output is accepted, so an unnamed sensor stays on output 0.
    if (index >= 0 && index < int(OutputNames(ChannelAt(yChannelPosition_)).size()))
        yOutput_ = index;
}

void GraphSetupModel::ChooseYMode(RangeMode mode)
{
    yMode_ = mode;
    if (mode == RangeMode::Automatic)
        AutomaticYRange();
}

// What the graph's view shows of the unit's range.
void GraphSetupModel::AutomaticYRange()
{
    const int channel = ChannelAt(yChannelPosition_);
    // A missing channel (-1) is read as channel 0, and the output counts only while the output
    // combo is enabled.
    const ChannelUnit unit = units_.Unit(record_, std::max(channel, 0), YOutputs().enabled ? yOutput_ : 0);
    const project::AnalysisGraphRecord& graph = Graph();
    const float offset = ViewOr(graph.viewYOffset, 0.0f);
    const float scale = ViewOr(graph.viewYScale, 1.0f);
    const float d = unit.maximum - unit.minimum;
    unitMinimum_ = unit.minimum;
    unitMaximum_ = unit.maximum;
    // The offset is measured from the top. For a unit of 0..10 with offset 0.2 and scale 0.5: d =
    // 10, minimum = 0 + 10 * (1 - 0.7) = 3 and maximum = 10 - 2 = 8. WriteYRange turns 3..8 back
    // into the same 0.2 and 0.5.
    yRange_ = {1.0f, unit.minimum + d * (1.0f - (scale + offset)), unit.maximum - offset * d};
}

std::vector<std::u16string> GraphSetupModel::EntryItems() const
{
    std::vector<std::u16string> items;
    for (const PlottedEntry& entry : entries_) {
        // Prefers the chart's name for the series and falls back to the catalogue's sensor name
        // when the chart has none.
        std::u16string name = axes_.SeriesName(entry.Series());
        if (name.empty())
            name = units_.Unit(record_, entry.channel, entry.output).sensorName;
        items.push_back(ChannelLetter(entry.channel) + u": " + name);
    }
    return items;
}

void GraphSetupModel::SelectEntry(int index)
{
    if (index < 0 || index >= int(entries_.size()))
        return;
    selected_ = index;
    LoadEntryRange();
}

void GraphSetupModel::LoadEntryRange()
{
    // Needs selected_ to index entries_; Open, SelectEntry and Remove call this only after making
    // sure it does.
    const PlottedEntry& entry = entries_[size_t(selected_)];
    const int series = entry.Series();
    const ChannelUnit unit = units_.Unit(record_, entry.channel, entry.output);
    const project::AnalysisGraphRecord& graph = Graph();
    unitMinimum_ = unit.minimum;
    unitMaximum_ = unit.maximum;
    // A series with a stored manual range shows it; any other series shows its unit's full range
    // in automatic mode.
    if (graph.manualRange[series] == 1) {
        yMode_ = RangeMode::Manual;
        yRange_ = {1.0f, graph.manualYMin[series], graph.manualYMax[series]};
    } else {
        yMode_ = RangeMode::Automatic;
        yRange_ = {1.0f, unit.minimum, unit.maximum};
    }
}

bool GraphSetupModel::Add()
{
    const int channel = ChannelAt(yChannelPosition_);
    // Refused when no channel was recorded or the four entries are taken.
    if (channel < 0 || int(entries_.size()) >= kMaxEntries)
        return false;
    // An unnamed sensor, whose output combo is disabled, is listed with output 0.
    const PlottedEntry entry{channel, YOutputs().enabled ? yOutput_ : 0};
    if (std::find(entries_.begin(), entries_.end(), entry) != entries_.end())
        return false;
    entries_.push_back(entry);
    return true;
}

bool GraphSetupModel::Remove()
{
    // The list never becomes empty. After an entry is removed, the first entry is selected and its
    // range is loaded.
    if (entries_.size() <= 1 || selected_ < 0 || selected_ >= int(entries_.size()))
        return false;
    entries_.erase(entries_.begin() + selected_);
    selected_ = 0;
    LoadEntryRange();
    return true;
}

void GraphSetupModel::ChooseXSource(XSource source)
{
    source_ = source;
    RefreshXSource();
}

ComboContent GraphSetupModel::XChannels() const
{
    // Over time the channel combo is disabled and holds only the time text.
    if (source_ == XSource::Time)
        return {{texts_.String(text::kTimeAxis, kLabelLength)}, 0, false};
    ComboContent combo = YChannels();
    // Uses the same item list as the Y combo, but the selection comes from the X position.
    combo.selected = combo.items.empty() ? -1 : std::clamp(xChannelPosition_, 0, int(combo.items.size()) - 1);
    return combo;
}

void GraphSetupModel::ChooseXChannel(int position)
{
    if (source_ != XSource::Series || recorded_.empty() || position < 0 || position >= int(recorded_.size()))
        return;
    // The output is reset only when the channel really changes; choosing the same channel keeps
    // it.
    if (position != xChannelPosition_)
        xOutput_ = SelectedOutputOf(ChannelAt(position));
    xChannelPosition_ = position;
    RefreshXSource();
}

ComboContent GraphSetupModel::XOutputs() const
{
    if (source_ == XSource::Time)
        return {{texts_.String(text::kNone, kLabelLength)}, 0, false};
    return OutputCombo(ChannelAt(xChannelPosition_), xOutput_);
}

void GraphSetupModel::ChooseXOutput(int index)
{
    if (source_ != XSource::Series || index < 0 || index >= int(OutputNames(ChannelAt(xChannelPosition_)).size()))
        return;
    xOutput_ = index;
    // A new output proposes the graph's visible X range instead of reading the series' axis.
    AutomaticXRange();
}

void GraphSetupModel::ChooseXMode(RangeMode mode)
{
    xMode_ = mode;
    if (mode == RangeMode::Automatic)
        AutomaticXRange();
}

void GraphSetupModel::RefreshXSource()
{
    if (source_ == XSource::Series) {
        const int channel = ChannelAt(xChannelPosition_);
        if (channel >= 0) {
            // For an unnamed sensor the X output is read as 0, whatever xOutput_ holds.
            const int output = OutputNames(channel).empty() ? 0 : xOutput_;
            xRange_ = axes_.ValueAxis(channel + project::kChannelCount * output);
        }
        return;
    }
    // A time axis shows the time of the Y channel, proposed as a fixed range; the graph stops
    // scaling X by itself at once, whether or not the dialog ends with OK.
    const int yChannel = ChannelAt(yChannelPosition_);
    xRange_ = axes_.TimeAxis(std::max(yChannel, 0));
    Graph().autoX = 0;
    xMode_ = RangeMode::Manual;
}

// What the graph's view shows of its X range.
void GraphSetupModel::AutomaticXRange()
{
    const project::AnalysisGraphRecord& graph = Graph();
    const float d = graph.xMax - graph.xMin;
    const float offset = ViewOr(graph.viewXOffset, 0.0f);
    const float scale = ViewOr(graph.viewXScale, 1.0f);
    // Here the offset is measured from the left. For stored ends 0..100, offset 0.1 and scale 0.5:
    // minimum = 10 and maximum = 100 - 100 * (1 - 0.6) = 60. WriteXRange turns 10..60 back into
    // 0.1 and 0.5.
    xRange_ = {1.0f, graph.xMin + d * offset, graph.xMax - d * (1.0f - (scale + offset))};
}

int PageOfField(SetupField field)
{
    // Lets the dialog open the page that holds a refused field.
    switch (field) {
    case SetupField::YMinimum:
    case SetupField::YMaximum: return 0;
    case SetupField::XMinimum:
    case SetupField::XMaximum:
    case SetupField::ScaleA:
    case SetupField::OffsetB: return 1;
    case SetupField::MarkerSpacing: return 2;
    case SetupField::None: break;
    }
    return -1;
}

SetupRefusal GraphSetupModel::Check(const SetupEdits& edits, SetupField& field) const
{
    // A field's own problem: no number, or one too large to draw.
    auto number = [&field](const std::optional<float>& value, SetupField which) {
        // The field is named before it is tested, so the caller learns which field failed. A
        // missing value or NaN means no number, and an infinity means too large.
        field = which;
        if (!value || std::isnan(*value))
            return SetupRefusal::NotANumber;
        return Finite(*value) ? SetupRefusal::None : SetupRefusal::TooLarge;
    };
    auto range = [&](const std::optional<float>& low, const std::optional<float>& high, SetupField lowField,
                     SetupField highField) {
        // The low field is checked before the high one. An inverted range is reported on the low
        // field, and equal ends (5..5) are refused as well.
        if (const SetupRefusal r = number(low, lowField); r != SetupRefusal::None)
            return r;
        if (const SetupRefusal r = number(high, highField); r != SetupRefusal::None)
            return r;
        field = lowField;
        return *low < *high ? SetupRefusal::None : SetupRefusal::InvertedRange;
    };
    field = SetupField::None;
    // With no entry selected nothing is checked, and Commit then writes only the set's name.
    if (selected_ < 0 || selected_ >= int(entries_.size()))
        return SetupRefusal::None;
    if (yMode_ == RangeMode::Manual) {
        if (const SetupRefusal r = range(edits.yMinimum, edits.yMaximum, SetupField::YMinimum, SetupField::YMaximum);
            r != SetupRefusal::None)
            return r;
    }
    if (xMode_ == RangeMode::Manual) {
        if (const SetupRefusal r = range(edits.xMinimum, edits.xMaximum, SetupField::XMinimum, SetupField::XMaximum);
            r != SetupRefusal::None)
            return r;
    }
    // The time factor and offset are checked only for a time X axis.
    if (source_ == XSource::Time) {
        if (const SetupRefusal r = number(edits.scaleA, SetupField::ScaleA); r != SetupRefusal::None)
            return r;
        if (const SetupRefusal r = number(edits.offsetB, SetupField::OffsetB); r != SetupRefusal::None)
            return r;
        // x' = a x t + b with a of 0 or below would flatten or turn the axis round.
        field = SetupField::ScaleA;
        if (*edits.scaleA <= 0.0f)
            return SetupRefusal::FactorNotPositive;
    }
    field = SetupField::MarkerSpacing;
    // A missing or negative marker step is refused.
    if (!edits.markerSpacing || *edits.markerSpacing < 0)
        return SetupRefusal::MarkerOutOfRange;
    field = SetupField::None;
    return SetupRefusal::None;
}

// A manual Y range is kept as the part of the unit's range it shows. A unit without a range to
// take parts of (a sensor no longer in the catalogue) keeps the graph scaling by itself.
void GraphSetupModel::WriteYRange(const SetupEdits& edits, const PlottedEntry& entry)
{
    project::AnalysisGraphRecord& graph = Graph();
    const float d = unitMaximum_ - unitMinimum_;
    // Kept manual only while the unit has a finite, positive range; otherwise the code below falls
    // back to automatic with the full view.
    if (yMode_ == RangeMode::Manual && Finite(d) && d > 0.0f) {
        const float low = *edits.yMinimum;
        const float high = *edits.yMaximum;
        // For a unit of 0..10 with the edits 3..8: offset = (10 - 8) / 10 = 0.2 and scale = 5 / 10
        // = 0.5.
        const float offset = (unitMaximum_ - high) / d;
        const float scale = (high - low) / d;
        if (Finite(offset) && Finite(scale) && scale > 0.0f) {
            graph.autoY = 0;
            graph.viewYOffset = offset;
            graph.viewYScale = scale;
            // The manual range is stored against the set's own series only.
            graph.manualRange[entry.Series()] = 1;
            graph.manualYMin[entry.Series()] = low;
            graph.manualYMax[entry.Series()] = high;
            return;
        }
    }
    // On any fallback the view is reset to the whole range, so no stale pan or zoom stays behind.
    graph.autoY = 1;
    graph.viewYOffset = 0.0f;
    graph.viewYScale = 1.0f;
}

void GraphSetupModel::WriteXRange(const SetupEdits& edits)
{
    project::AnalysisGraphRecord& graph = Graph();
    const float d = graph.xMax - graph.xMin;
    if (xMode_ == RangeMode::Manual && Finite(d) && d > 0.0f) {
        // The offset is counted from the stored minimum: stored ends 0..100 with edits 10..60 give
        // offset 0.1 and scale 0.5.
        const float offset = (*edits.xMinimum - graph.xMin) / d;
        const float scale = (*edits.xMaximum - *edits.xMinimum) / d;
        if (Finite(offset) && Finite(scale) && scale > 0.0f) {
            graph.autoX = 0;
            graph.viewXOffset = offset;
            graph.viewXScale = scale;
            return;
        }
    }
    graph.autoX = 1;
    graph.viewXOffset = 0.0f;
    graph.viewXScale = 1.0f;
}

// The axis shows x' = a x t + b: its ends follow a new a and b at once, over the same times.
void GraphSetupModel::RescaleTime(float a, float b)
{
    project::AnalysisGraphRecord& graph = Graph();
    const float oldA = graph.xScaleA;
    const float oldB = graph.xOffsetB;
    // Times are recovered as t = (x - oldB) / oldA, which needs a finite, positive old factor. For
    // a = 1 and b = 0 with ends 0..10, a new a = 2 and b = 5 moves the ends to 5..25.
    if (Finite(oldA) && oldA > 0.0f && Finite(oldB) && (a != oldA || b != oldB)) {
        const float first = (graph.xMin - oldB) / oldA;
        const float last = (graph.xMax - oldB) / oldA;
        const float xMin = a * first + b;
        const float xMax = a * last + b;
        if (Finite(xMin) && Finite(xMax)) {
            graph.xMin = xMin;
            graph.xMax = xMax;
        }
    }
    // The new factor and offset are stored even when the ends could not be moved.
    graph.xScaleA = a;
    graph.xOffsetB = b;
}

SetupResult GraphSetupModel::Commit(const SetupEdits& edits)
{
    SetupResult result;
    result.refusal = Check(edits, result.field);
    // A refused OK returns here, before anything is written.
    if (result.refusal != SetupRefusal::None)
        return result;
    result.accepted = true;

    project::AnalysisSettings& settings = Settings();
    project::AnalysisGraphRecord& graph = Graph();
    // Hides the set's stored series; the shown flags are then rebuilt from the list further down.
    if (project::IsDataSeries(settings.ySeries))
        graph.seriesShown[settings.ySeries] = 0;
    // The field is zeroed first so that no characters of a longer old name stay behind the new
    // one.
    std::memset(settings.setName, 0, sizeof settings.setName);
    platform::CopyToField(settings.setName, edits.setName);
    if (selected_ < 0 || selected_ >= int(entries_.size()))
        return result;

    const PlottedEntry entry = entries_[size_t(selected_)];
    const int fromSeries = source_ == XSource::Series ? 1 : 0;
    // The analysis has to start again when the Y channel, the Y output or the X source changes;
    // for a series X axis, a new X channel or output counts as well.
    bool changed = entry.channel != settings.ySlot || entry.output != settings.ySub || fromSeries != graph.xFromSeries;
    graph.xFromSeries = fromSeries;
    settings.ySlot = entry.channel;
    settings.ySub = entry.output;

    // The shown flags are rebuilt from the list, and series no longer shown lose their manual
    // ranges.
    for (int s = 0; s < kDataSeries; ++s)
        graph.seriesShown[s] = 0;
    for (const PlottedEntry& e : entries_)
        graph.seriesShown[e.Series()] = 1;
    for (int s = 0; s < kDataSeries; ++s) {
        if (graph.seriesShown[s] != 1)
            graph.manualRange[s] = 0;
    }
    WriteYRange(edits, entry);
    WriteXRange(edits);

    if (source_ == XSource::Series && ChannelAt(xChannelPosition_) >= 0) {
        const int channel = ChannelAt(xChannelPosition_);
        const int output = XOutputs().enabled ? xOutput_ : 0;
        changed = changed || channel != settings.xSlot || output != settings.xSub;
        settings.xSlot = channel;
        settings.xSub = output;
    } else {
        settings.xSlot = -1;
        settings.xSub = 0;
        std::memset(graph.xLabel, 0, sizeof graph.xLabel);
        platform::CopyToField(graph.xLabel, edits.xLabel);
        RescaleTime(edits.scaleA.value_or(graph.xScaleA), edits.offsetB.value_or(graph.xOffsetB));
    }

    graph.markerSpacing = *edits.markerSpacing;
    settings.showEquation = edits.showEquation ? 1 : 0;
    settings.showR2 = edits.showR2 ? 1 : 0;
    settings.extraOption = edits.extraOption ? 1 : 0;
    // Read before graphCount is changed, so the test below can see whether the edited graph is
    // still shown.
    const int editedGraph = project::CurrentGraphOf(record_);
    record_.graphCount = graphChoice_ + 1;
    // With fewer graphs the edited one may be gone: the tools act on the last one shown, whose
    // own set keeps its analysis.
    if (editedGraph >= record_.graphCount) {
        record_.currentGraph = record_.graphCount - 1;
        changed = false;
    }
    result.selectionChanged = changed;
    return result;
}

}  // namespace analysis
