/*
 * Exercises AnalysisScreenModel against fake series, text, message and unit tables, and checks the
 * curve-fit type lookup. The fixture zeroes a data set record, marks channels 1 and 2 as recorded,
 * fills their fake series with straight lines and binds the record to the model. Nearly every test
 * calls Activate first, because that call creates the first graph and set. Later calls such as
 * AddSet, SelectGraph, SelectSet, Run and DeleteSet then edit the same record, and the tests read
 * the outcome straight from its fields.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/AnalysisTestSupport.h"

using namespace analysis;
using namespace analysistest;

namespace {

// Stamped on the record; Activate compares it with selector.seenSerial, keeping state when they
// match and resetting when they differ.
constexpr int32_t kSerial = 0x12300002;

// Members initialise in declaration order, so the fakes must be declared before the engine and
// model that take references to them.
class ScreenModelTest : public ::testing::Test {
protected:
    FakeSeriesTable table;
    FakeTexts texts;
    FakeMessages messages;
    FakeUnits units;
    AnalysisEngine engine{table, texts, messages};
    AnalysisScreenModel model{engine, table, texts, units};
    std::unique_ptr<project::DataSetRecord> record = std::make_unique<project::DataSetRecord>();

    void SetUp() override
    {
        // Zeroing gives every count, flag and settings slot its empty value, which the tests treat
        // as a never-visited data set.
        std::memset(record.get(), 0, sizeof *record);
        record->inUse = 1;
        record->dataSetSerial = kSerial;
        record->length = 10;
        // Channels 1 and 2 recorded, 500 samples each.
        for (int c : {1, 2}) {
            record->channelRecorded[c] = 1;
            record->targetCount[c] = 500;
            // Each channel gets 500 samples at 0.02 spacing from the line c*3*x+1, so the two
            // channels hold different data.
            table.Fill(c, 500, 0.02, [c](double x) { return c * 3.0 * x + 1.0; });
        }
        model.Bind(record.get());
    }
    // Dereferences SettingsAt's result unchecked, so callers pass only graph and set indices that
    // exist.
    project::AnalysisSettings& Settings(int g, int s) { return *project::SettingsAt(*record, g, s); }
};

TEST_F(ScreenModelTest, AFreshDataSetGetsOneGraphWithOneSetOnItsFirstChannel)
{
    // seenSerial starts at zero after the memset, which differs from kSerial, so the first entry
    // resets.
    EXPECT_EQ(model.Activate(), EntryResult::Reset);
    EXPECT_EQ(record->graphCount, 1);
    EXPECT_EQ(record->selector.setCount, 1);
    EXPECT_EQ(record->selector.seenSerial, kSerial);
    const project::AnalysisSettings& s = Settings(0, 0);
    EXPECT_EQ(s.inUse, 1);
    EXPECT_EQ(s.ySlot, 1);
    EXPECT_EQ(s.ySeries, 1);
    // Across these tests the result series fits 16 + 4*graph + set: 16 here, 17 for graph 0 set 1,
    // and 27 for graph 2 set 3.
    EXPECT_EQ(s.resultSeries, 16);
    // Matches the channel's targetCount of 500 set in SetUp.
    EXPECT_EQ(s.resultCapacity, 500);
    EXPECT_EQ(s.colour, 0x0000FF);
    EXPECT_EQ(Utf8(project::SetNameText(s)), "[2033]1");
    EXPECT_EQ(Utf8(project::NoteTitle(s.memo)), "Note");
    EXPECT_EQ(record->graphs[0].seriesShown[1], 1);
    EXPECT_EQ(record->graphs[0].yMax, 11.0f);
    // The last of the 500 samples is index 499.
    EXPECT_FLOAT_EQ(record->graphs[0].xMax, table.series[1].times[499]);
    EXPECT_EQ(Utf8(platform::FieldView(record->graphs[0].xLabel)), "[2104]");
}

TEST_F(ScreenModelTest, AnUnchangedSerialKeepsSetsRangeAndNotesAndABumpedOneResets)
{
    model.Activate();
    ASSERT_EQ(model.AddSet(), AddSetResult::Added);
    // graphCount is written directly, so the check below shows that a kept entry leaves it alone.
    record->graphCount = 2;
    Settings(0, 1).rangeStart = 10;
    Settings(0, 1).rangeEnd = 90;
    Settings(0, 1).analysisType = kTypeLinear;
    model.AddFreeNote(0.5f, 0.5f, 1);

    EXPECT_EQ(model.Activate(), EntryResult::Kept);
    EXPECT_EQ(record->graphCount, 2);
    EXPECT_EQ(record->selector.setCount, 2);
    EXPECT_EQ(Settings(0, 1).rangeStart, 10);
    EXPECT_EQ(Settings(0, 1).rangeEnd, 90);
    EXPECT_EQ(record->graphs[0].noteCount, 1);

    record->dataSetSerial = kSerial + 1;   // recorded again
    // The bumped serial no longer matches seenSerial, so the graph count, the sets and the notes
    // return to their fresh state and slot 1 is emptied.
    EXPECT_EQ(model.Activate(), EntryResult::Reset);
    EXPECT_EQ(record->graphCount, 1);
    EXPECT_EQ(record->selector.setCount, 1);
    EXPECT_EQ(Settings(0, 1).inUse, 0);
    EXPECT_EQ(Settings(0, 0).ySlot, 1);
    EXPECT_EQ(record->graphs[0].noteCount, 0);
}

TEST_F(ScreenModelTest, AFifthSetIsRefusedAndASetNeedsARecordedChannel)
{
    model.Activate();
    // Activate already made set 0, so three adds fill the graph's four slots and a fifth is
    // refused.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(model.AddSet(), AddSetResult::Added);
    EXPECT_EQ(model.AddSet(), AddSetResult::Full);
    EXPECT_EQ(record->selector.setCount, 4);

    // With no channel recorded and the serial bumped, the reset finds nothing to bind, so even the
    // first set is not created.
    std::memset(record->channelRecorded, 0, sizeof record->channelRecorded);
    record->dataSetSerial = kSerial + 1;
    model.Activate();
    EXPECT_EQ(model.AddSet(), AddSetResult::NoChannel);
    EXPECT_EQ(record->selector.setCount, 0);
    // Nothing names recorded series 0 as a result.
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(record->settings[s].inUse, 0);
}

TEST_F(ScreenModelTest, ResultSeriesAndColourOfGraphTwoSetThree)
{
    model.Activate();
    record->graphCount = 3;
    model.AfterSetup(1, false);
    ASSERT_TRUE(model.SelectGraph(2));
    // A new graph starts with one set, so three adds make set 3 current: 16 + 4*2 + 3 = 27.
    for (int i = 0; i < 3; ++i)
        model.AddSet();
    EXPECT_EQ(model.CurrentSet(), 3);
    EXPECT_EQ(Settings(2, 3).resultSeries, 27);
    EXPECT_EQ(uint32_t(Settings(2, 3).colour), 0xFF00FFu);
    // Running the set passes its colour and its capacity of 500 to result series 27 in the table.
    model.Run(ErrorReport::Quiet);
    EXPECT_EQ(table.series[27].colour, 0xFF00FFu);
    EXPECT_EQ(table.series[27].capacity, 500);
}

TEST_F(ScreenModelTest, FourGraphsInSixHundredPixelsScroll)
{
    model.Activate();
    record->graphCount = 4;
    // Four graphs share the height at a quarter each, which enables resizing and a scroll bar.
    const GraphStack stack = model.Layout({800, 600}, false);
    EXPECT_FLOAT_EQ(record->heightFraction, 0.25f);
    EXPECT_EQ(record->graphsResizable, 1);
    EXPECT_TRUE(stack.scrollBarShown);
    // Each chart is 246 high and the visible area is 492, so the scroll range is 4*246 - 492 =
    // 492.
    EXPECT_EQ(stack.scrollRange, 4 * 246 - 492);
    const Rect chart = ChartRect(*record, {800, 600}, 0, stack.scrollBarShown);
    EXPECT_EQ(chart.Height(), 246);
    // The scroll bar takes 16 pixels off the 800-pixel width, which leaves the right edge at 784.
    EXPECT_EQ(chart.right, 784);

    record->graphCount = 1;
    const GraphStack one = model.Layout({800, 600}, false);
    EXPECT_FALSE(one.scrollBarShown);
    // With one graph and a left offset of 150, the chart is 800 - 150 = 650 wide and fills the
    // full 492.
    const Rect full = ChartRect(*record, {800, 600}, 150, false);
    EXPECT_EQ(full.Width(), 650);
    EXPECT_EQ(full.Height(), 492);
    // Pointer y 400 divided by the chart height of 246 gives graph index 1.
    EXPECT_EQ(GraphUnderPointer(400, 0, 246), 1);
}

TEST_F(ScreenModelTest, TheSetCountIsRecountedOnEveryGraphSwitch)
{
    model.Activate();
    model.AddSet();
    model.AddSet();   // graph 0: sets 0, 1, 2
    record->graphCount = 2;
    model.AfterSetup(1, false);
    ASSERT_TRUE(model.SelectGraph(1));
    // The new graph 1 holds one set; switching back recounts graph 0 to three.
    EXPECT_EQ(record->selector.setCount, 1);
    ASSERT_TRUE(model.SelectGraph(0));
    EXPECT_EQ(record->selector.setCount, 3);
    // A stale count from a file: the next set still goes into a free slot.
    record->selector.setCount = 0;
    Settings(0, 2).rangeEnd = 77;
    // Switching away and back recounts the in-use slots, so the stale zero becomes 3 again and
    // AddSet takes slot 3 instead of overwriting slot 2, which keeps its marker of 77.
    model.SelectGraph(1);
    model.SelectGraph(0);
    EXPECT_EQ(model.AddSet(), AddSetResult::Added);
    EXPECT_EQ(model.CurrentSet(), 3);
    EXPECT_EQ(Settings(0, 2).rangeEnd, 77);
}

TEST_F(ScreenModelTest, ChoosingASetBindsItsXSource)
{
    model.Activate();
    model.AddSet();
    // Only the stored x source is written here; the graph picks it up when the set is selected.
    Settings(0, 1).xSlot = 2;
    Settings(0, 1).xSub = 0;
    ASSERT_EQ(model.CurrentSet(), 1);
    EXPECT_TRUE(model.SelectSet(0));
    // Selecting set 1 turns on the graph's x-from-series and resolves the set's xSeries to 2.
    EXPECT_TRUE(model.SelectSet(1));
    EXPECT_EQ(record->graphs[0].xFromSeries, 1);
    EXPECT_EQ(Settings(0, 1).xSeries, 2);
    EXPECT_TRUE(model.SelectSet(0));
    EXPECT_EQ(record->graphs[0].xFromSeries, 0);
    // Reselecting the current set returns false, as does selecting an unused slot.
    EXPECT_FALSE(model.SelectSet(0));
    EXPECT_FALSE(model.SelectSet(3));   // not in use
}

TEST_F(ScreenModelTest, TheStoredViewAndTheDataScaleGoToEveryShownSeries)
{
    model.Activate();
    model.AddSet();
    Settings(0, 0).analysisType = kTypeLinear;
    Settings(0, 0).rangeEnd = 100;
    Settings(0, 1).analysisType = kTypeIntegral;
    Settings(0, 1).rangeStart = 5;
    Settings(0, 1).rangeEnd = 100;
    model.SelectSet(0);
    // Recomputing produces the fit in series 16 and the integral in series 17 before the
    // presentation is read.
    model.RecomputeShownSets();
    record->graphs[0].viewXOffset = 0.25f;
    record->graphs[0].viewXScale = 0.5f;

    const GraphPresentation p = model.Presentation(0);
    EXPECT_EQ(p.viewXOffset, 0.25f);
    EXPECT_EQ(p.viewXScale, 0.5f);
    ASSERT_EQ(p.shown.size(), 3u);
    EXPECT_EQ(p.shown[0].series, 1);
    // A yRangeSource of -1 means the series uses its own scale; the fit names series 1 and so
    // shares its data's axis.
    EXPECT_EQ(p.shown[0].yRangeSource, -1);
    EXPECT_EQ(p.shown[1].series, 16);   // the fit, on its data's scale
    EXPECT_EQ(p.shown[1].yRangeSource, 1);
    EXPECT_EQ(p.shown[2].series, 17);   // the integral, on its own
    EXPECT_EQ(p.shown[2].yRangeSource, -1);
}

TEST_F(ScreenModelTest, EnteringRecomputesEveryShownSetCurrentLast)
{
    model.Activate();
    model.AddSet();
    record->graphCount = 2;
    model.AfterSetup(1, false);
    model.SelectGraph(1);
    model.SelectGraph(0);
    model.SelectSet(0);
    for (int g = 0; g < 2; ++g) {
        for (int s = 0; s < 4; ++s) {
            Settings(g, s).analysisType = kTypeStatistics;
            Settings(g, s).rangeEnd = 100;
        }
    }
    // Three sets are in use across both graphs, and the current one, graph 0 set 0, comes last.
    const std::vector<SetRef> sets = model.SetsToRecompute();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].graph, 0);
    EXPECT_EQ(sets[0].set, 1);
    EXPECT_EQ(sets[1].graph, 1);
    EXPECT_EQ(sets[2].graph, 0);
    EXPECT_EQ(sets[2].set, 0);

    // Another data set's curve in series 17 is replaced by this one's.
    table.Allocate(17, 500);
    std::fill(table.series[17].values.get(), table.series[17].values.get() + 500, -99.0f);
    EXPECT_EQ(model.RecomputeShownSets(), 14);
    EXPECT_NE(table.series[17].values[0], -99.0f);
    EXPECT_EQ(Settings(0, 1).resultShown, 1);
    EXPECT_EQ(Settings(1, 0).resultShown, 1);
    // A quiet recompute of valid sets posts no message.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ScreenModelTest, DeletingASetTakesItsLegendNoteAlong)
{
    model.Activate();
    model.AddSet();
    Settings(0, 1).showEquation = 1;
    Settings(0, 1).analysisType = kTypeLinear;
    Settings(0, 1).rangeEnd = 100;
    model.Run(ErrorReport::Show);
    // Set 1 shows its equation, so the placed note is its legend, linked to result series 17.
    model.PlaceResultNote(0.1f, 0.2f);
    model.AddFreeNote(0.3f, 0.3f, 1);
    ASSERT_EQ(record->graphs[0].noteCount, 2);
    EXPECT_EQ(record->graphs[0].notes[0].resultLink, 17);
    EXPECT_GT(record->graphs[0].notes[0].textLength, 0);

    // Deleting set 1 drops its legend and hides series 17; the free note moves to index 0 with no
    // result link.
    EXPECT_EQ(model.DeleteSet(1), DeleteSetResult::Removed);
    ASSERT_EQ(record->graphs[0].noteCount, 1);
    EXPECT_EQ(record->graphs[0].notes[0].resultLink, 0);
    EXPECT_EQ(record->graphs[0].seriesShown[17], 0);
    // AddSet reuses the freed slot 1 and does not bring the legend back.
    model.AddSet();
    EXPECT_EQ(model.CurrentSet(), 1);
    EXPECT_EQ(record->graphs[0].noteCount, 1);

    // The only set is filled afresh, not removed.
    model.DeleteSet(1);
    // After set 1 is gone, set 0 is the only set; deleting it refills the slot so that the graph
    // keeps one set.
    EXPECT_EQ(model.DeleteSet(0), DeleteSetResult::Refilled);
    EXPECT_EQ(record->selector.setCount, 1);
    EXPECT_EQ(Settings(0, 0).inUse, 1);
}

TEST_F(ScreenModelTest, DeletingAResultNoteSwitchesItsLegendOff)
{
    model.Activate();
    Settings(0, 0).showEquation = 1;
    Settings(0, 0).showR2 = 1;
    model.PlaceResultNote(0.1f, 0.1f);
    // Removing the legend clears the set's equation and R2 flags; a second delete finds no note.
    ASSERT_TRUE(model.DeleteNote(0));
    EXPECT_EQ(Settings(0, 0).showEquation, 0);
    EXPECT_EQ(Settings(0, 0).showR2, 0);
    EXPECT_FALSE(model.DeleteNote(0));
}

TEST_F(ScreenModelTest, ADeletedNoteNamesItsSetByItsLinkAndLeavesNoCopyBehind)
{
    model.Activate();
    model.AddSet();
    Settings(0, 1).showEquation = 1;
    Settings(0, 1).showR2 = 1;
    model.PlaceResultNote(0.1f, 0.1f);
    model.AddFreeNote(0.5f, 0.5f, 1);
    ASSERT_EQ(record->graphs[0].noteCount, 2);
    // A damaged set number must not pick the set, nor index outside the graph's four.
    record->graphs[0].notes[0].set = 99;
    // The legend's resultLink of 17 still leads to set 1, so set 1's flags are cleared despite the
    // damaged set field.
    ASSERT_TRUE(model.DeleteNote(0));
    EXPECT_EQ(Settings(0, 1).showEquation, 0);
    EXPECT_EQ(Settings(0, 1).showR2, 0);
    ASSERT_EQ(record->graphs[0].noteCount, 1);
    EXPECT_EQ(record->graphs[0].notes[0].resultLink, 0);
    EXPECT_FLOAT_EQ(record->graphs[0].notes[0].x, 0.5f);
    // After the free note moves down, the vacated slot 1 must hold only zero bytes.
    const uint8_t* vacated = reinterpret_cast<const uint8_t*>(&record->graphs[0].notes[1]);
    for (size_t i = 0; i < sizeof(project::GraphNote); ++i)
        ASSERT_EQ(vacated[i], 0) << i;
}

// Faults: an integral's axis stayed on a graph without one; a stored range lost its last sample;
// a manual run's sample numbers were labelled with three decimals.
TEST_F(ScreenModelTest, TheGraphShowsWhatItsSetHolds)
{
    model.Activate();
    project::AnalysisSettings& set = Settings(0, 0);
    // A range of 100 to 199 spans 100 samples, so the integral runs and the graph needs a second
    // axis.
    set.rangeStart = 100;
    set.rangeEnd = 199;
    set.analysisType = kTypeIntegral;
    ASSERT_GT(model.Run(ErrorReport::Quiet), 0);
    EXPECT_TRUE(model.Presentation(0).secondAxis);
    EXPECT_EQ(Utf8(model.Lines().Line(5)), "[2163] : 100");
    set.rangeEnd = 100;   // one sample: no range
    // Run returns 0 and clears the graph's second axis.
    EXPECT_EQ(model.Run(ErrorReport::Quiet), 0);
    EXPECT_EQ(record->graphs[0].secondAxis, 0);
    record->graphs[0].secondAxis = 1;   // as a stored project may hold it
    set.analysisType = kTypeNone;
    // The presentation takes the second axis from the set's analysis type, not from the stored
    // flag.
    EXPECT_FALSE(model.Presentation(0).secondAxis);


    // The default mode labels x with three decimals, and manual mode labels it with none.
    EXPECT_EQ(model.Presentation(0).xDecimals, 3);
    record->mode = project::kRunManual;
    EXPECT_EQ(model.Presentation(0).xDecimals, 0);
}

TEST_F(ScreenModelTest, WithoutADataSetNothingHappens)
{
    model.Bind(nullptr);
    // With no record bound, each call returns its NoData, empty, false or zero result.
    EXPECT_EQ(model.Activate(), EntryResult::NoData);
    EXPECT_EQ(model.AddSet(), AddSetResult::NoData);
    EXPECT_EQ(model.DeleteSet(0), DeleteSetResult::NoData);
    EXPECT_FALSE(model.SelectSet(1));
    EXPECT_FALSE(model.SelectGraph(1));
    EXPECT_EQ(model.Run(ErrorReport::Show), 0);
    EXPECT_EQ(model.RecomputeShownSets(), 0);
    EXPECT_TRUE(model.SetChoices().empty());
    EXPECT_EQ(model.CurrentSettings(), nullptr);
    EXPECT_EQ(model.AddFreeNote(0, 0, 1), nullptr);
    model.PlaceResultNote(0, 0);
    model.AfterSetup(1, true);
    EXPECT_TRUE(model.Presentation(0).shown.empty());
}

TEST_F(ScreenModelTest, GarbageFromAFileStaysInsideTheRecord)
{
    // A span of the record's bytes is set to 0xFF, as a damaged file might leave it.
    std::memset(reinterpret_cast<uint8_t*>(record.get()) + 44400, 0xFF, 118128 - 44400);
    record->dataSetSerial = -1;   // equals the 0xFF bytes of seenSerial
    // Counts and indices no record can hold: the screen starts it afresh, and every later step
    // keeps to the one graph and the sets it made.
    EXPECT_EQ(model.Activate(), EntryResult::Reset);
    EXPECT_EQ(model.AddSet(), AddSetResult::Added);
    // After the reset only graph 0 exists, and set 2 was never created.
    EXPECT_FALSE(model.SelectGraph(3));
    EXPECT_FALSE(model.SelectSet(2));
    EXPECT_EQ(model.RecomputeShownSets(), 0);
    EXPECT_EQ(model.Run(ErrorReport::Quiet), 0);
    model.PlaceResultNote(0, 0);
    EXPECT_FALSE(model.DeleteNote(7));
    EXPECT_EQ(model.Presentation(0).shown.size(), 1u);
    // One graph fits in 600 pixels, so no scroll bar appears.
    EXPECT_FALSE(model.Layout({800, 600}, true).scrollBarShown);
    EXPECT_EQ(record->graphCount, 1);
    EXPECT_EQ(record->selector.setCount, 2);
    EXPECT_EQ(model.CurrentGraph(), 0);
    EXPECT_EQ(model.CurrentSet(), 1);
}

}  // namespace

namespace {

TEST(CurveFitChoiceTest, EveryModelAndFormGivesItsType)
{
    // Out-of-range models or forms give kTypeNone, and so does form 3 of model 2; model 0 gives a
    // polynomial for forms 0 and 2 alike.
    const struct {
        int model, variant, type;
    } cases[] = {
        {0, 0, kTypePolynomial}, {0, 2, kTypePolynomial}, {1, 0, kTypeLogarithmic}, {2, 0, kTypeExponential},
        {2, 1, kTypeExponentialOffset}, {2, 2, kTypeExponentialShift}, {2, 3, kTypeNone}, {2, -1, kTypeNone},
        {3, 0, kTypePower}, {4, 0, kTypeNone}, {-1, 0, kTypeNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurveFitAnalysisType(c.model, c.variant), c.type) << c.model << "," << c.variant;
}

}  // namespace
