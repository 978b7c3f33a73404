// The add-in's windows through the stand-in host and the real library, against the simulated
// logger: the measurement window, the snapshot window and the analysis dialogs, as a user
// drives them.
#include "AddInHostFixture.h"
#include "DialogDriver.h"

#include "tools/xlhost/Script.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace addintest;

// Control and window ids of the add-in's windows. Ids repeat across windows: kStartStop and
// kSnapshotWindow are both 5001, kRate and kDetailWindow 5006, kCopy and kCancel 5017.
constexpr int kMeasureDialog = 5004;
constexpr int kStartStop = 5001;
constexpr int kRate = 5006;
constexpr int kDuration = 5007;
constexpr int kChannelA = 5009;
constexpr int kElapsed = 5013;
constexpr int kSnapshotWindow = 5001;
constexpr int kDetailWindow = 5006;
constexpr int kCopy = 5017;
constexpr int kResultList = 5015;
constexpr int kCurveDialog = 5014;
constexpr int kOk = 5016;
constexpr int kCancel = 5017;

// Also false when the window has no such button.
bool Checked(QWidget& window, int id)
{
    auto* button = Control<QAbstractButton>(window, id);
    return button && button->isChecked();
}

// Also false when no control has that id.
bool Enabled(QWidget& window, int id)
{
    auto* control = Control(window, id);
    return control && control->isEnabled();
}

class MeasureWindow : public AddInDeviceTest {
protected:
    // Opens the window and waits until the sensors are found.
    void WhenChannelsFound(std::function<void(QDialog&)> script)
    {
        // The script runs inside the modal measurement window, once channel A's control is enabled
        // within 10 seconds.
        WhenModal(kMeasureDialog, [script](QDialog& dialog) {
            ASSERT_TRUE(SpinUntil([&] { return Enabled(dialog, kChannelA); }, 10000));
            script(dialog);
        });
    }
    // Types the rate and duration, chooses channel A and presses the start button.
    static void StartOnChannelA(QDialog& dialog, const QString& rate, const QString& duration)
    {
        Type(dialog, kRate, rate);
        Type(dialog, kDuration, duration);
        Click(dialog, kChannelA);
        Click(dialog, kStartStop);
    }
    // Rows of samples written from row 3 down.
    int SampleRows() const
    {
        // Counts rows down from row 3 until column 0 holds no number; an empty sheet gives 0.
        int rows = 0;
        while (Number(3 + rows, 0))
            ++rows;
        return rows;
    }
};

TEST_F(MeasureWindow, NoRateDurationOrChannelStartsNothing)
{
    // `explained` marks the cases the window answers with an alert; the others only decline to
    // start.
    struct Case {
        const char* rate;
        const char* duration;
        bool channelA;
        bool explained;
    };
    // The cases are a zero rate, a zero duration, no channel, and a rate of 1001, one above the
    // range the alert names.
    const Case cases[] = {
        {"0", "2", true, false}, {"5", "0", true, false}, {"5", "2", false, false}, {"1001", "2", true, true}};
    WhenChannelsFound([&](QDialog& dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.rate << "/s for " << c.duration << " s, channel A " << c.channelA);
            const size_t alerts = host_->Alerts().size();
            Type(dialog, kRate, QString::fromLatin1(c.rate));
            Type(dialog, kDuration, QString::fromLatin1(c.duration));
            // A click toggles the channel, so it is clicked only when its state differs from the
            // case's.
            if (Checked(dialog, kChannelA) != c.channelA)
                Click(dialog, kChannelA);
            Click(dialog, kStartStop);
            // A short spin gives any start time to show in the button, the device and the sheet.
            Spin(300);
            EXPECT_FALSE(Checked(dialog, kStartStop));
            EXPECT_TRUE(Enabled(dialog, kRate));
            EXPECT_FALSE(sim_.Device().Measuring());
            EXPECT_EQ(host_->Cells().Count(), 0u);
            ASSERT_EQ(host_->Alerts().size(), alerts + (c.explained ? 1 : 0));
            if (c.explained) {
                EXPECT_NE(Alerts().back().find("1 to 1000"), std::string::npos) << Alerts().back();
            }
        }
        dialog.close();
    });
    EXPECT_EQ(Call("PVMeasureDialog", {0}), 0);  // nothing measured: Cancel
}

TEST_F(MeasureWindow, FiveASecondForTwoSecondsFillsTheSheet)
{
    WhenChannelsFound([&](QDialog& dialog) {
        StartOnChannelA(dialog, "5", "2");
        // While measuring, the start button stays pressed and the rate cannot be edited.
        ASSERT_TRUE(Checked(dialog, kStartStop));
        EXPECT_FALSE(Enabled(dialog, kRate));
        // It ends by itself once the two seconds are in.
        ASSERT_TRUE(SpinUntil([&] { return !Checked(dialog, kStartStop); }, 8000));
        EXPECT_TRUE(Enabled(dialog, kRate));
        dialog.close();
    });
    EXPECT_EQ(Call("PVMeasureDialog", {0}), 1);
    // Row 2 holds the column headings, the third of them the sensor's quantity and unit.
    EXPECT_EQ(Text(2, 0), "번호");
    EXPECT_EQ(Text(2, 1), "시간(초)");
    EXPECT_EQ(Text(2, 2), "Temperature(°C)");
    const int rows = SampleRows();
    // Five a second for two seconds gives about ten rows, and at least ten are required.
    EXPECT_GE(rows, 10);
    double lastTime = -1.0;
    for (int k = 0; k < rows; ++k) {
        SCOPED_TRACE(k);
        // Column 0 numbers the samples from 1, column 1 rises strictly, and column 2 holds the
        // simulated 21.5.
        EXPECT_EQ(*Number(3 + k, 0), double(k + 1));
        ASSERT_TRUE(Number(3 + k, 1));
        EXPECT_GT(*Number(3 + k, 1), lastTime);
        lastTime = *Number(3 + k, 1);
        ASSERT_TRUE(Number(3 + k, 2));
        EXPECT_NEAR(*Number(3 + k, 2), 21.5, 0.01);
    }
}

// A sensor of four quantities: each sample fills its four columns, a sample a row.
TEST_F(MeasureWindow, EverySampleOfASensorOfSeveralQuantitiesIsOneRow)
{
    // An N50 is plugged into channel 0 before the window opens.
    ASSERT_TRUE(sim_.Plug(0, "N50"));
    WhenChannelsFound([&](QDialog& dialog) {
        StartOnChannelA(dialog, "5", "2");
        ASSERT_TRUE(SpinUntil([&] { return !Checked(dialog, kStartStop); }, 8000));
        dialog.close();
    });
    EXPECT_EQ(Call("PVMeasureDialog", {0}), 1);
    // The fourth quantity's heading lands in column 5, so columns 2 to 5 take one sample's four
    // values.
    EXPECT_EQ(Text(2, 5), "Colour-Clear(%)");
    ASSERT_GE(SampleRows(), 10);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        // At five a second the times run 0, 0.2, 0.4 and so on.
        EXPECT_NEAR(*Number(3 + k, 1), 0.2 * k, 1e-6);
        for (int column = 2; column <= 5; ++column)
            EXPECT_TRUE(Number(3 + k, column)) << column;
    }
}

TEST_F(MeasureWindow, ACableShowsNotAvailableAndCannotBeChosen)
{
    // With a CABL on channel 1, channel 1 must read N/A while channel 0 still shows its reading.
    ASSERT_TRUE(sim_.Plug(1, "CABL"));
    WhenChannelsFound([&](QDialog& dialog) {
        EXPECT_TRUE(SpinUntil([&] { return ChannelText(dialog, 1).contains(QStringLiteral("N/A")); }, 5000))
            << ChannelText(dialog, 1).toStdString();
        EXPECT_TRUE(SpinUntil([&] { return ChannelText(dialog, 0).contains(QStringLiteral("21.5")); }, 5000))
            << ChannelText(dialog, 0).toStdString();
        // kChannelA + 1 is the next channel's control; a click on it while disabled leaves it
        // unchecked.
        EXPECT_FALSE(Enabled(dialog, kChannelA + 1));
        Click(dialog, kChannelA + 1);
        EXPECT_FALSE(Checked(dialog, kChannelA + 1));
        dialog.close();
    });
    // Nothing was measured, so the call gives 0.
    EXPECT_EQ(Call("PVMeasureDialog", {0}), 0);
}

// Times in seconds and the elapsed clock in seconds, whether the logger stamps the samples in
// microseconds (fast) or milliseconds.
TEST_F(MeasureWindow, TimesAreSecondsAtEveryRate)
{
    // Each rate gets a two-second run into a cleared sheet.
    for (const int rate : {1, 100, 500, 1000}) {
        SCOPED_TRACE(testing::Message() << rate << " a second");
        host_->Cells().ClearAll();
        QString clock;
        WhenChannelsFound([&](QDialog& dialog) {
            StartOnChannelA(dialog, QString::number(rate), "2");
            ASSERT_TRUE(SpinUntil([&] { return !Checked(dialog, kStartStop); }, 10000));
            clock = Control<QLabel>(dialog, kElapsed)->text();
            dialog.close();
        });
        EXPECT_EQ(Call("PVMeasureDialog", {0}), 1);
        EXPECT_EQ(clock, QStringLiteral("00:00:01"));
        // Exactly 2·rate rows, row 3 + k at k/rate seconds: at 500 a second, row 253 is at 0.5 s.
        ASSERT_EQ(SampleRows(), 2 * rate);
        for (int k = 0; k < 2 * rate; ++k)
            ASSERT_NEAR(*Number(3 + k, 1), double(k) / rate, 1e-3) << k;
    }
}

// A sensor pulled during a run: the run stops with its last real sample, and the user is told
// which channel lost its sensor.
TEST_F(MeasureWindow, APulledSensorEndsTheRunAndIsNamed)
{
    WhenChannelsFound([&](QDialog& dialog) {
        // Ten a second for thirty seconds, so the pull comes mid-run.
        StartOnChannelA(dialog, "10", "30");
        // Past the first second, so that the window counts as having measured.
        ASSERT_TRUE(SpinUntil([&] { return Number(15, 2).has_value(); }, 8000));
        ASSERT_TRUE(sim_.Device().Pull(0));
        ASSERT_TRUE(SpinUntil([&] { return !Checked(dialog, kStartStop); }, 8000));
        // A short spin after the stop lets any further alert arrive before the count below.
        Spin(300);
        dialog.close();
    });
    EXPECT_EQ(Call("PVMeasureDialog", {0}), 1);
    const int rows = SampleRows();
    EXPECT_GE(rows, 10);
    // Every row written holds a real reading.
    for (int k = 0; k < rows; ++k)
        ASSERT_NEAR(*Number(3 + k, 2), 21.5, 0.01) << k;
    const std::vector<std::string> alerts = Alerts();
    // The pulled channel is named in exactly one alert.
    EXPECT_EQ(std::count_if(alerts.begin(), alerts.end(),
                            [](const std::string& a) { return a.find("unplugged from channel A.") != std::string::npos; }),
              1);
}

TEST_F(MeasureWindow, LosingTheLoggerSaysSoAndWhatWasWritten)
{
    bool gone = false;
    WhenChannelsFound([&](QDialog& dialog) {
        StartOnChannelA(dialog, "5", "30");
        // Waits for the first row, then stops the simulator so the logger goes away mid-run.
        ASSERT_TRUE(SpinUntil([&] { return Number(3, 0).has_value(); }, 5000));
        sim_.Stop();
        // The window must close by itself within 20 seconds; `gone` records that the script got
        // that far.
        ASSERT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }, 20000));
        gone = true;
    });
    EXPECT_EQ(Call("PVMeasureDialog", {0}), 0);
    EXPECT_TRUE(gone);
    ASSERT_FALSE(Alerts().empty());
    // The last alert ends with the number of rows the sheet holds.
    EXPECT_EQ(Alerts().back(), "The connection to the logger was lost, so the measurement window closes. Rows written "
                               "to the sheet: " + std::to_string(SampleRows()));
}

class SnapshotWindow : public AddInDeviceTest {};

TEST_F(SnapshotWindow, GoesWithTheLoggerAtItsNextTick)
{
    // The snapshot call returns 1 while its window stays shown.
    ASSERT_EQ(Call("PVSnapshotDialog", {0}), 1);
    // A QPointer turns null once the window is deleted, which the wait below relies on.
    QPointer<QWidget> window = ShownWindow(kSnapshotWindow);
    ASSERT_TRUE(window);
    ASSERT_TRUE(SpinUntil([&] { return ChannelText(*window, 0).contains(QStringLiteral("21.5")); }, 8000))
        << ChannelText(*window, 0).toStdString();
    sim_.Stop();
    // The window must be deleted within 20 seconds of the simulator stopping.
    ASSERT_TRUE(SpinWithDeletes([&] { return window.isNull(); }, 20000));
}

// A host that unloads the add-in without closing it first: the window and its thread go with it.
TEST_F(SnapshotWindow, GoesWhenTheLibraryIsUnloaded)
{
    ASSERT_EQ(Call("PVSnapshotDialog", {0}), 1);
    ASSERT_TRUE(ShownWindow(kSnapshotWindow));
    // Spins briefly with the window shown, then the host unloads the add-in.
    Spin(300);
    host_->UnloadAddIn();
    EXPECT_EQ(ShownWindow(kSnapshotWindow), nullptr);
}

class AnalysisWindows : public AddInHostTest {
protected:
    void SetUp() override
    {
        AddInHostTest::SetUp();
        // 40 points at x = 1 to 10.75, with y = 5e^(−0.3x) + 1.
        for (int i = 0; i < 40; ++i) {
            x_.push_back(1.0 + 0.25 * i);
            y_.push_back(5.0 * std::exp(-0.3 * x_.back()) + 1.0);
        }
    }
    // The analysis of all 40 points into column 4; the lines as the result window lists them.
    int Analyze(int kind, QStringList* lines = nullptr)
    {
        std::vector<char> out(8192, 0);
        const int result =
            host_->AddIn()->AnalyzeData(0, 39, 40, kind, 4, x_.data(), y_.data(), out.data()).value_or(-999);
        // With `lines`, the result window is opened through PVAnalyzeDialog and its list read
        // back; without, only the return value counts.
        if (lines) {
            EXPECT_EQ(Call("PVAnalyzeDialog", {0}), 1);
            QWidget* detail = ShownWindow(kDetailWindow);
            EXPECT_NE(detail, nullptr);
            lines->clear();
            if (auto* list = detail ? Control<QListWidget>(*detail, kResultList) : nullptr) {
                for (int i = 0; i < list->count(); ++i)
                    *lines << list->item(i)->text();
            }
        }
        return result;
    }
    std::vector<double> x_, y_;
};

TEST_F(AnalysisWindows, CopyPutsEveryLineOnTheClipboard)
{
    QStringList lines;
    // Kind 2 is the linear fit.
    ASSERT_EQ(Analyze(2, &lines), 1);
    ASSERT_GT(lines.size(), 5);
    QGuiApplication::clipboard()->clear();
    Click(*ShownWindow(kDetailWindow), kCopy);
    // The clipboard holds the lines joined by newlines, with one more after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(AnalysisWindows, TheCurveDialogChoosesTheFit)
{
    // Order index 8: a polynomial of order 11.
    QStringList lines;
    // The curve dialog is answered when Analyze(4) opens it: list 5020 is set to index 8, then OK
    // is pressed.
    WhenModal(kCurveDialog, [](QDialog& dialog) {
        Choose(dialog, 5020, 8);
        Click(dialog, kOk);
    });
    ASSERT_EQ(Analyze(4, &lines), 1);
    const std::string shown = lines.join(QLatin1Char('|')).toStdString();
    // One line ends in " : 11", the coefficients run to C11, and none is C12.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral(" : 11$"))).size(), 1) << shown;
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^C11 : "))).size(), 1) << shown;
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^C12 : "))).isEmpty()) << shown;

    // The exponential with its added constant: the fit of kind 6, with A, B and C.
    WhenModal(kCurveDialog, [](QDialog& dialog) {
        // Control 5022 is clicked and list 5024 set to index 1 before OK.
        Click(dialog, 5022);
        Choose(dialog, 5024, 1);
        Click(dialog, kOk);
    });
    ASSERT_EQ(Analyze(4, &lines), 1);
    // Exactly three lines start with A, B or C.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^[ABC] : "))).size(), 3)
        << lines.join(QLatin1Char('|')).toStdString();

    // Cancel in any option dialog: 0, and nothing written.
    for (const auto& [kind, dialogId] : {std::pair{4, kCurveDialog}, std::pair{9, 5015}, std::pair{10, 5016}}) {
        SCOPED_TRACE(kind);
        host_->Cells().ClearAll();
        WhenModal(dialogId, [](QDialog& dialog) { Click(dialog, kCancel); });
        EXPECT_EQ(Analyze(kind), 0);
        EXPECT_EQ(host_->Cells().Count(), 0u);
    }
}

// A fit that fails after its option window's OK says why and leaves the last good lines.
TEST_F(AnalysisWindows, AFitFailingAfterOkKeepsTheLastLines)
{
    QStringList good;
    // A good linear analysis first, whose lines the result window must still show afterwards.
    ASSERT_EQ(Analyze(2, &good), 1);
    const size_t alerts = host_->Alerts().size();
    // An integral reads a point before its range and two after it: none from the first point.
    x_.resize(10);
    y_.resize(10);
    // Kind 9 opens dialog 5015, where list 5020 is set to index 4 before OK.
    WhenModal(5015, [](QDialog& dialog) {
        Choose(dialog, 5020, 4);
        Click(dialog, kOk);
    });
    std::vector<char> out(8192, 0);
    // The failure comes after OK: the call gives 0, and one alert names the missing point and the
    // analysis still shown.
    EXPECT_EQ(host_->AddIn()->AnalyzeData(0, 9, 10, 9, 4, x_.data(), y_.data(), out.data()).value_or(-999), 0);
    ASSERT_EQ(host_->Alerts().size(), alerts + 1);
    EXPECT_NE(Alerts().back().find("one point before"), std::string::npos) << Alerts().back();
    EXPECT_NE(Alerts().back().find("still shows the last analysis"), std::string::npos) << Alerts().back();
    ASSERT_EQ(Call("PVAnalyzeDialog", {0}), 1);
    QStringList shown;
    if (auto* list = Control<QListWidget>(*ShownWindow(kDetailWindow), kResultList)) {
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
    }
    // The result window still lists the linear analysis' lines unchanged.
    EXPECT_EQ(shown, good);
}

// Pictures of the windows for the documentation, written only when CORVIK_PICTURES_DIR names a
// folder: the measurement window during a run, the snapshot window, the analysis windows.
class DialogPictures : public AddInDeviceTest {};

TEST_F(DialogPictures, Grab)
{
    // Without the variable the test is skipped and no picture is written.
    const char* folder = std::getenv("CORVIK_PICTURES_DIR");
    if (!folder)
        GTEST_SKIP() << "CORVIK_PICTURES_DIR is not set";
    const QDir dir(QString::fromLocal8Bit(folder));
    // Channel 1 gets a cable, channel 2 a sensor fixed at 2.5, and channel 3 the N11 card.
    ASSERT_TRUE(sim_.Plug(1, "CABL"));
    ASSERT_TRUE(sim_.Plug(2, "R75 constant value=2.5"));
    // A card of three values, the widest of them four digits before the point.
    ASSERT_TRUE(sim_.Plug(3, "N11"));
    ASSERT_EQ(Call("PVSnapshotDialog", {0}), 1);
    QWidget* snapshot = ShownWindow(kSnapshotWindow);
    ASSERT_TRUE(snapshot);
    // Waits until channels 2 and 3 show their values, then spins briefly before the grab.
    ASSERT_TRUE(SpinUntil([&] { return ChannelText(*snapshot, 2).contains(QStringLiteral("2.5")); }, 8000));
    ASSERT_TRUE(SpinUntil([&] { return ChannelText(*snapshot, 3).contains(QStringLiteral("hPa")); }, 8000));
    Spin(300);
    EXPECT_TRUE(snapshot->grab().save(dir.filePath(QStringLiteral("addin_snapshot.png"))));

    WhenModal(kMeasureDialog, [&](QDialog& dialog) {
        ASSERT_TRUE(SpinUntil([&] { return Enabled(dialog, kChannelA); }, 10000));
        ASSERT_TRUE(SpinUntil([&] { return ChannelText(dialog, 1).contains(QStringLiteral("N/A")); }, 5000));
        ASSERT_TRUE(SpinUntil([&] { return ChannelText(dialog, 3).contains(QStringLiteral("hPa")); }, 5000));
        // A ten-second run on channels A and C, grabbed 3.5 seconds in and then stopped by the
        // start button.
        Type(dialog, kDuration, "10");
        Click(dialog, kChannelA);
        Click(dialog, kChannelA + 2);
        Click(dialog, kStartStop);
        Spin(3500);
        EXPECT_TRUE(dialog.grab().save(dir.filePath(QStringLiteral("addin_measure.png"))));
        Click(dialog, kStartStop);
        dialog.close();
    });
    Call("PVMeasureDialog", {0});

    WhenModal(kCurveDialog, [&](QDialog& dialog) {
        // The curve dialog is grabbed as it opens, then accepted as it stands.
        Spin(100);
        EXPECT_TRUE(dialog.grab().save(dir.filePath(QStringLiteral("addin_curve.png"))));
        Click(dialog, kOk);
    });
    // 20 points of y = 3e^(0.2x) + 1 at x = 0 to 9.5, analysed with kind 4 into column 4.
    std::vector<double> x, y;
    for (int i = 0; i < 20; ++i) {
        x.push_back(0.5 * i);
        y.push_back(3.0 * std::exp(0.2 * x.back()) + 1.0);
    }
    std::vector<char> out(8192, 0);
    host_->AddIn()->AnalyzeData(0, 19, 20, 4, 4, x.data(), y.data(), out.data());
    ASSERT_EQ(Call("PVAnalyzeDialog", {0}), 1);
    QWidget* detail = ShownWindow(kDetailWindow);
    ASSERT_TRUE(detail);
    Spin(100);
    EXPECT_TRUE(detail->grab().save(dir.filePath(QStringLiteral("addin_analysis.png"))));
}

}  // namespace
