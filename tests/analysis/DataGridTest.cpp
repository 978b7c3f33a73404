// The analysis screen's data grid over the real chart records: which columns, their headers,
// counts and number formats.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QObject>

#include "logger/analysis/DataGrid.h"
#include "platform/Text.h"
#include "tests/support/AnalysisTestSupport.h"
#include "uikit/chart/CNIXYChart.h"

using namespace analysis;

namespace {

// Turns a column's fixed header field into a QString through platform::FieldView, so headers
// compare directly with QStringLiteral values.
QString Header(const uikit::TableInfo& info, int column)
{
    return QString::fromStdU16String(std::u16string(platform::FieldView(info.columnHeaders[column])));
}

class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only one QGuiApplication may exist per process, so it is created once and then reused.
        // argc and argv are static because Qt refers to them for the application's whole lifetime.
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "analysis_tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        uikit::GetChartSeriesTable(chart.SeriesTable());
        chart.FreeAllSeries();
        // Zeroing the record leaves every field the tests do not set at 0. Mode 0 and
        // perChannelRates 0 mean the single period of 20000 applies, and TimeColumnFormat maps
        // that period to 2 decimals.
        std::memset(record.get(), 0, sizeof *record);
        record->period = 20000;
        platform::CopyToField(record->graphs[0].xLabel, u"Time (s)");
        // Channel A with two outputs (series 0 and 4), channel C with one (series 2).
        for (const int s : {0, 4, 2})
            Load(s, s == 2 ? 30 : 50);
        graph.graph = 0;
    }
    void TearDown() override { chart.FreeAllSeries(); }
    // x steps 0.02 apart, and y starts at the series number and rises 0.5 per point, so each
    // series' buffers differ. Only series 4 gets a name, so the others are headed by sensor and
    // unit.
    void Load(int series, int count)
    {
        std::vector<float> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            x[size_t(k)] = 0.02f * float(k);
            y[size_t(k)] = float(series) + 0.5f * float(k);
        }
        chart.AllocSeries(series, count, 0);
        chart.SetSeriesData(series, count, y.data(), x.data(), 0, -1, series, -1);
        chart.SetSeriesName(series, u"", series == 4 ? u"Dew point(degC)" : u"");
    }
    // Replaces the graph's shown list; each entry gets autoY and nothing else.
    void Show(std::initializer_list<int> series)
    {
        graph.shown.clear();
        for (const int s : series) {
            analysis::SeriesPresentation shown;
            shown.series = s;
            shown.autoY = 1;
            graph.shown.push_back(shown);
        }
    }

    QObject owner;
    uikit::CNIXYChart chart;
    analysistest::FakeTexts texts;
    analysistest::FakeUnits units;
    GraphPresentation graph;
    std::unique_ptr<project::DataSetRecord> record = std::make_unique<project::DataSetRecord>();
};

// The columns are the row-number column, one shared time column, then series 0, 4 and 2. Series 16
// is shown but adds no column, giving 5 in all. Selected channel 2 holds 30 points, so the row
// count and the time buffer come from series 2, not from the 50-point series 0.
TEST_F(DataGridTest, SampleTimeAndEveryShownRecordedSeries)
{
    record->selectedChannel = 2;
    Show({0, 16, 2, 4});
    const uikit::TableInfo info = BuildDataGrid(*record, graph, chart, texts, units);
    ASSERT_EQ(info.columnCount, 5);
    EXPECT_TRUE(info.rowNumberColumn[0]);
    EXPECT_EQ(info.columnRowCounts[0], 30);   // the selected channel's points
    EXPECT_EQ(Header(info, 1), QStringLiteral("Time (s)"));
    EXPECT_EQ(info.columnData[1], chart.Series(2)->times.get());
    EXPECT_EQ(info.columnFormats[1], 2);
    // Channel by channel, output by output; a result series is no column.
    EXPECT_EQ(info.columnData[2], chart.Series(0)->values.get());
    EXPECT_EQ(info.columnData[3], chart.Series(4)->values.get());
    EXPECT_EQ(Header(info, 3), QStringLiteral("Dew point(degC)"));
    EXPECT_EQ(info.columnData[4], chart.Series(2)->values.get());
    EXPECT_EQ(info.columnRowCounts[4], 30);
    EXPECT_EQ(info.columnFormats[2], units.Unit(*record, 0, 0).decimals);
    // A series without a name is headed by its sensor and unit.
    EXPECT_FALSE(Header(info, 2).isEmpty());
}

TEST_F(DataGridTest, OwnRatesGiveEachChannelItsTimeColumn)
{
    // With own rates, each channel's values follow their own time column: times of 0, values of 0
    // and 4, times of 2, values of 2. With the row-number column that makes 6. Channel periods
    // 1000 and 2000000 give 3 and 0 decimals, as in TimeColumnFormat's table.
    record->perChannelRates = 1;
    record->channelPeriod[0] = 1000;
    record->channelPeriod[2] = 2000000;
    record->selectedChannel = -1;   // none: the first shown series counts
    Show({0, 4, 2});
    const uikit::TableInfo info = BuildDataGrid(*record, graph, chart, texts, units);
    ASSERT_EQ(info.columnCount, 6);
    EXPECT_EQ(info.columnRowCounts[0], 50);
    EXPECT_EQ(info.columnData[1], chart.Series(0)->times.get());
    EXPECT_EQ(info.columnFormats[1], 3);
    EXPECT_EQ(info.columnData[2], chart.Series(0)->values.get());
    EXPECT_EQ(info.columnData[3], chart.Series(4)->values.get());
    EXPECT_EQ(info.columnData[4], chart.Series(2)->times.get());
    EXPECT_EQ(info.columnFormats[4], 0);
    EXPECT_EQ(info.columnData[5], chart.Series(2)->values.get());
}

TEST(TimeColumnFormatTest, DecimalsFollowTheSamplingPeriod)
{
    auto record = std::make_unique<project::DataSetRecord>();
    std::memset(record.get(), 0, sizeof *record);
    // Each case holds mode, perChannelRates, shared period, channel 1's own period and the
    // expected decimals. In mode 0 a shared period of 20000 gives 2, 100000 gives 1, 1000000 gives
    // 0, 100 gives 4 and 3 gives 6. Zero or a negative period gives -1. With own rates, channel
    // 1's period decides instead: 1000 gives 3 and 0 gives -1. At the same period, mode 1 gives 0
    // and mode 2 gives -1.
    const struct {
        int mode, perChannel, period, channelPeriod, format;
    } cases[] = {
        {0, 0, 20000, 0, 2}, {0, 0, 100000, 0, 1}, {0, 0, 1000000, 0, 0}, {0, 0, 100, 0, 4},
        {0, 0, 3, 0, 6}, {0, 0, 0, 0, -1}, {0, 0, -5, 0, -1}, {0, 1, 20000, 1000, 3},
        {0, 1, 20000, 0, -1}, {1, 0, 20000, 0, 0}, {2, 0, 20000, 0, -1},
    };
    for (const auto& c : cases) {
        record->mode = c.mode;
        record->perChannelRates = c.perChannel;
        record->period = c.period;
        record->channelPeriod[1] = c.channelPeriod;
        EXPECT_EQ(TimeColumnFormat(*record, 1), c.format) << c.mode << " " << c.period << " " << c.channelPeriod;
    }
    // With own rates, channel index -1 or 4 has no period to read and yields -1.
    record->perChannelRates = 1;
    EXPECT_EQ(TimeColumnFormat(*record, -1), -1);
    EXPECT_EQ(TimeColumnFormat(*record, 4), -1);
}

}  // namespace
