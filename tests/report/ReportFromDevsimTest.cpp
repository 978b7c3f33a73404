// A report of runs recorded from the simulated logger, as a user makes one: the sensors detected,
// two data sets recorded through the device API, an analysis of the first, the report written
// with real chart pictures. Its CSV files are read back by Python's csv module; the page is left
// in the build tree (test-output/report-from-devsim) to be looked at in a browser.
#include <QApplication>
#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "devicelink/sensor/CNI2CSensor.h"
#include "logger/analysis/ChartSeriesTable.h"
#include "logger/analysis/core/AnalysisEngine.h"
#include "logger/analysis/LanguageTexts.h"
#include "logger/export/ChartReportPictures.h"
#include "logger/export/ChartRunSeries.h"
#include "logger/export/core/HtmlReport.h"
#include "logger/export/core/SensorChannelUnits.h"
#include "logger/project/ProjectFile.h"
#include "logger/project/RunModel.h"
#include "MeasurementChartStandIn.h"
#include "tests/support/DevsimFixture.h"
#include "tests/support/ExportTestSupport.h"
#include "tests/support/LinkHelpers.h"
#include "uikit/resources/ResourceModule.h"

namespace {

namespace fs = std::filesystem;
using namespace project;
using namespace exporting;

// QApplication keeps references to argc and argv, so both are static and outlive the app. The app
// is built on the first call only; later calls find the instance and return.
void EnsureApp()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "report_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// The sensor object as the run model sees it.
class SensorSetup : public ChannelSetupSource {
public:
    explicit SensorSetup(devicelink::CNI2CSensor& sensor) : sensor_(sensor) {}
    // Converts the channel's live state into a per-channel cache slot on every call and returns
    // its address. That address stays valid until the same channel is asked again or the object
    // goes away.
    const ChannelStateImage* ChannelState(int channel) const override
    {
        image_[channel] = ToStateImage(sensor_.channel(channel));
        return &image_[channel];
    }
    // Only a connected() result of exactly 1 counts as connected.
    bool IsChannelConnected(int channel) const override { return sensor_.connected(channel) == 1; }
    // Every channel gets 10 as its default rate; RecordRun sets the rates it records with itself.
    int32_t DefaultChannelRate(int) const override { return 10; }

private:
    devicelink::CNI2CSensor& sensor_;
    mutable ChannelStateImage image_[kChannelCount];
};

// Swallows every analysis message, so the engine runs without any dialog.
class NoMessages : public analysis::MessageSink {
public:
    void ShowMessage(int, std::u16string_view, std::u16string_view) override {}
};

class ReportFromDevsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        std::string error;
        // The simulated logger is started and the driver pointed at it before the sensor object is
        // made, so loading and polling reach it.
        ASSERT_TRUE(sim.Start(error)) << error;
        sim.PointDriverHere();
        sensor = std::make_unique<devicelink::CNI2CSensor>();
        ASSERT_EQ(sensor->LoadSensorXml(std::string(CORVIK_SOURCE_DIR) + "/resources/sensor_korean.xml"), 1);
        ASSERT_EQ(sensor->LoadCatalogue(), 1);
        ASSERT_TRUE(language.Load());
        out = fs::path(CORVIK_BINARY_DIR) / "test-output" / "report-from-devsim";
        // The output folder is emptied on each run, so the file list check sees only this run's
        // files.
        fs::remove_all(out);
        fs::create_directories(out);
    }
    void TearDown() override
    {
        sensor.reset();
        sim.Stop();
    }

    // Acquire load of the host's sample-entry counter for channel c, which grows while acquisition
    // runs.
    int32_t Count(int c) { return sensor->acquisitionRequest().host.counts[c]->load(std::memory_order_acquire); }

    // A timed run of `channels` at `rate` Hz for `seconds`, stopped into a new data set.
    void RecordRun(RunModel& runs, ProjectFile& project, const std::vector<int>& channels, int32_t rate,
                   int32_t seconds)
    {
        // Opens a new run and fills it together with a matching plan. For 100 Hz over 3 s, the
        // period is 1000000 / 100 = 10000 and 300 samples are expected per channel.
        ASSERT_EQ(runs.NewRun(), kRunDone);
        DataSetRecord& record = *runs.GetCurrentRun();
        record.rate = rate;
        record.period = 1000000 / rate;
        record.length = seconds;
        const int32_t samples = rate * seconds;
        devicelink::AcquisitionPlan plan;
        plan.interval = record.period;
        plan.lengthSeconds = seconds;
        plan.count = samples;
        // Each recorded channel is marked in the record and selected in the plan, all with the
        // same rate and target.
        for (int c : channels) {
            record.channelRecorded[c] = 1;
            record.channelRate[c] = rate;
            record.targetCount[c] = samples;
            plan.selection[c] = plan.channelFlags[c] = 1;
        }
        record.totalTarget = samples;
        runs.CopyChannelSetup();
        sensor->StartAcquisition(plan);
        ASSERT_EQ(sensor->IsRunning(), 1);
        for (int c : channels) {
            // A sample spans registerCount entries, so the wait is for samples × registerCount
            // entries, up to 15000 ms per channel. On failure the message shows how far the count
            // got.
            const int32_t entries = samples * sensor->FindSensorRecord(&sensor->channel(c))->registerCount;
            ASSERT_TRUE(corviktest::WaitUntil([&] { return Count(c) >= entries; }, 15000)) << Count(c);
        }
        sensor->StopAcquisition();
        const auto& host = sensor->acquisitionRequest().host;
        for (int c : channels) {
            // At most kMaxSampleEntries entries are copied, 4 bytes each for values and times, and
            // sampleCount records what was copied.
            const int32_t entries = std::min(Count(c), kMaxSampleEntries);
            std::memcpy(samples_->rawValues[c], host.values[c], size_t(entries) * 4);
            std::memcpy(samples_->rawTimes[c], host.times[c], size_t(entries) * 4);
            record.sampleCount[c] = entries;
        }
        // The run is marked in use, its serial advanced and its first channel selected before the
        // save writes it to the working copy.
        record.inUse = 1;
        record.dataSetSerial += 1;
        record.selectedChannel = channels.front();
        record.elapsedMs = seconds * 1000;
        ASSERT_EQ(project.SaveProject(), ProjectResult::Ok);
    }

    devsim::testing::InProcessDevsim sim;
    std::unique_ptr<devicelink::CNI2CSensor> sensor;
    uikit::ResourceModule language{QString::fromStdString(std::string(CORVIK_BINARY_DIR) + "/share/" +
                                                          uikit::kLanguageModuleName)};
    std::unique_ptr<ExperimentBlock> block = std::make_unique<ExperimentBlock>();
    std::unique_ptr<SampleArrays> samples_ = std::make_unique<SampleArrays>();
    fs::path out;
};

TEST_F(ReportFromDevsim, ARecordedProjectBecomesAReportWithPicturesAndReadableCsv)
{
    // Channel 0 swings 24 ± 3 and channel 1 swings 0 ± 4.5; the CSV checks at the end rely on
    // these ranges.
    ASSERT_TRUE(sim.Plug(0, "N2H sine offset=24 amplitude=3 period=6"));
    ASSERT_TRUE(sim.Plug(1, "R75 sine offset=0 amplitude=4.5 period=2"));
    ASSERT_NE(sensor->PollSensorState(), devicelink::kPollLinkLost);
    std::u16string detected;
    sensor->DetectSensors(detected);
    ASSERT_EQ(sensor->connected(0), 1);
    ASSERT_EQ(sensor->connected(1), 1);

    analysis::LanguageTexts texts(language);
    QObject owner;
    uikit::CNIXYChart measurementChart;
    // Each chart takes its series table before Create and is sized as its pictures are checked
    // later: 800×415 for measurement and 800×492 for analysis.
    uikit::GetChartSeriesTable(measurementChart.SeriesTable());
    measurementChart.Create(&owner, 800, 415, 0xF0F0F0, QStringLiteral("tahoma"));
    measurementChart.SetColors(0xF0F0F0, 0, 0xC8C8C8, 0xC8C8C8);
    measurementChart.SetLineMode(1);
    uikit::CNIXYChart analysisChart;
    uikit::GetChartSeriesTable(analysisChart.SeriesTable());
    analysisChart.Create(&owner, 800, 492, 0xF0F0F0, QStringLiteral("tahoma"));
    analysisChart.SetColors(0xF0F0F0, 0, 0xC8C8C8, 0xC8C8C8);

    ProjectFile project(*block, *samples_, out.string());
    const std::u16string timeTitle = texts.String(2104, 32);
    // On every load, whichever set is current is drawn on the measurement chart.
    project.SetLoadedHandler([&] {
        if (const DataSetRecord* record = RecordAt(*block, block->currentIndex))
            reporttest::ShowRunOnChart(*sensor, *record, *samples_, measurementChart, timeTitle);
    });
    ASSERT_EQ(project.NewProject(u"물의 온도와 전압", {2026, 5, 14, 10, 30, 0}), ProjectResult::Ok);
    platform::CopyToField(project.Record().note.text, u"Group 3: the beaker warmed slowly.\nThe probe was stirred.");
    project.Record().note.textLength = 60;
    SensorSetup setup(*sensor);
    RunModel runs(*block, project, setup, {}, texts.String(2041, 32));

    // First set: channels 0 and 1 at 100 Hz for 3 s, 300 samples each, then drawn on the
    // measurement chart.
    RecordRun(runs, project, {0, 1}, 100, 3);
    reporttest::ShowRunOnChart(*sensor, block->records[0], *samples_, measurementChart, timeTitle);
    DataSetRecord& first = block->records[0];
    // The note holds "&" and "<...>", which the page must escape; 33 is its length in units.
    platform::CopyToField(first.note.text, u"Temperature & voltage, <stirred>.");
    first.note.textLength = 33;

    // An analysis on the first set: statistics of the temperature, then a quadratic fit of it.
    analysis::ChartSeriesTable table(analysisChart);
    NoMessages messages;
    analysis::AnalysisEngine engine(table, texts, messages);
    SensorChannelUnits units(*sensor);
    analysis::AnalysisScreenModel model(engine, table, texts, units);
    model.Bind(&first);
    ASSERT_NE(model.Activate(), analysis::EntryResult::NoData);
    // Slot 0 of graph 0 covers samples 0 to 99 of 300. AddSet opens slot 1, which is set to cover
    // 150 to 299.
    AnalysisSettings& stats = *SettingsAt(first, 0, 0);
    stats.analysisType = 1;
    stats.rangeStart = 0;
    stats.rangeEnd = 99;
    platform::CopyToField(stats.memo.text, u"Mean of the whole run.");
    stats.memo.textLength = 22;
    ASSERT_EQ(model.AddSet(), analysis::AddSetResult::Added);
    AnalysisSettings& fit = *SettingsAt(first, 0, 1);
    fit.analysisType = 3;
    fit.rangeStart = 150;
    fit.rangeEnd = 299;
    fit.showEquation = 1;
    ASSERT_EQ(project.SaveProject(), ProjectResult::Ok);

    // Second set: channel 1 alone at 50 Hz for 2 s, 100 samples, recorded last, so it ends up as
    // the current set.
    RecordRun(runs, project, {1}, 50, 2);
    reporttest::ShowRunOnChart(*sensor, block->records[1], *samples_, measurementChart, timeTitle);

    ChartRunSeries series(measurementChart);
    ChartReportPictures pictures(measurementChart, analysisChart, model, &owner);
    const ReportSources sources{*block, project, project.Record(), series, units, texts, model, pictures};
    const std::string chosen = (out / "온도실험.html").string();
    // The template is read from the source tree. The checks below find the page and its files in a
    // folder named after the chosen file's stem.
    const ReportResult result = WriteHtmlReport(
        sources, {std::string(CORVIK_SOURCE_DIR) + "/resources/report.html", chosen, u"김하나", u"한빛 중학교"});
    ASSERT_EQ(result.code, ReportResultCode::Written) << result.failedPath;
    EXPECT_EQ(result.restore, ProjectResult::Ok);
    // After writing, the current set is again index 1, the last one recorded, and restoring it
    // reported Ok.
    EXPECT_EQ(block->currentIndex, 1);

    const fs::path folder = out / "온도실험";
    // Sets give the _1 and _2 pictures and CSV files, and the first set's two analyses give the
    // _11 and _12 pictures.
    EXPECT_EQ(exporttest::FilesIn(folder),
              (std::vector<std::string>{"온도실험.html", "온도실험_1.bmp", "온도실험_1.csv", "온도실험_11.bmp",
                                        "온도실험_12.bmp", "온도실험_2.bmp", "온도실험_2.csv"}));
    const QImage picture((folder / "온도실험_11.bmp").string().c_str());
    EXPECT_EQ(picture.size(), QSize(800, 492));
    // Each analysis picture marks its own range and shows its own result alone: the mean (red)
    // over the first third, the fit (blue) over the second half.
    const QImage second((folder / "온도실험_12.bmp").string().c_str());
    // Returns the first and last column holding at least one pixel of `colour`, or -1 for both
    // when no column does.
    const auto columns = [](const QImage& image, QRgb colour) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) == colour) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return std::pair{first, last};
    };
    const QRgb box = qRgb(0xE6, 0xE6, 0x82);
    const auto [box1Left, box1Right] = columns(picture, box);
    const auto [box2Left, box2Right] = columns(second, box);
    ASSERT_GT(box1Left, 0);
    ASSERT_GT(box2Left, 0);
    // The mean covers samples 0–99 and the fit 150–299, 100 against 150 samples. The fit's box
    // must therefore be 1.5 times as wide, within 8 pixels, and start right of where the mean's
    // box ends.
    EXPECT_LT(box1Right, box2Left);
    EXPECT_NEAR(box2Right - box2Left, 1.5 * (box1Right - box1Left), 8.0);
    EXPECT_GT(columns(picture, qRgb(0xFF, 0, 0)).first, 0);
    EXPECT_LT(columns(picture, qRgb(0, 0, 0xFF)).first, 0);
    EXPECT_GT(columns(second, qRgb(0, 0, 0xFF)).first, 0);
    EXPECT_EQ(QImage((folder / "온도실험_1.bmp").string().c_str()).size(), QSize(800, 415));

    const std::string page = exporttest::ReadText((folder / "온도실험.html").string());
    // The page is searched as literal text for the encoded image reference, the escaped note and
    // the length cell of the 3 s run.
    EXPECT_NE(page.find("<img src=\"%EC%98%A8%EB%8F%84%EC%8B%A4%ED%97%98_11.bmp\""), std::string::npos);
    EXPECT_NE(page.find("Temperature &amp; voltage, &lt;stirred&gt;."), std::string::npos);
    EXPECT_NE(page.find("<td>3 Sec</td>"), std::string::npos);

    // The CSV of the first set as a spreadsheet would read it.
    const auto rows = exporttest::ParseWithPython((folder / "온도실험_1.csv").string());
    ASSERT_TRUE(rows.has_value());
    // Three heading rows plus one row per sample: 100 Hz × 3 s = 300.
    ASSERT_EQ(rows->size(), 3u + 300u);
    EXPECT_EQ((*rows)[0][2], "CH [A]");
    EXPECT_EQ((*rows)[0][3], "CH [B]");
    EXPECT_EQ((*rows)[2][1], platform::Utf16ToUtf8(timeTitle));
    for (size_t r = 3; r < rows->size(); ++r) {
        const auto& row = (*rows)[r];
        ASSERT_EQ(row.size(), 5u);
        // Column 0 counts from 1, and column 1 steps by 0.01, the 100 Hz period, so row 3 reads 1
        // and 0 and row 4 reads 2 and 0.01. Channel 0 must stay within 20 to 28, around 24 ± 3,
        // and channel 1 within 4.6 of 0.
        EXPECT_EQ(row[0], std::to_string(r - 2));
        EXPECT_NEAR(std::stod(row[1]), 0.01 * double(r - 3), 1e-6) << r;
        EXPECT_GT(std::stod(row[2]), 20.0);
        EXPECT_LT(std::stod(row[2]), 28.0);
        EXPECT_LE(std::abs(std::stod(row[3])), 4.6);
    }
}

}  // namespace
