// A fast run on every channel of the classroom, through the program's windows: the voltage probe
// asks 10 kHz, which the thermometer and the barometer cannot follow, so each channel samples at
// its own rate. Every channel's rows in the CSV file are its own: as many as its rate gives in the
// run's length, its times its own period apart and within the length, its values its sensor's.
#include "tests/lesson/Classroom.h"

#include "logger/measure/CMeasurmentDlg.h"
#include "logger/projectmgr/core/ProjectTexts.h"

#include <cmath>

namespace lesson {
namespace {

using measure::CMeasurmentDlg;

constexpr int kProbe = 2;

struct ChannelColumns {
    int time = -1;    // the time column; the first value column follows it
    int rows = 0;     // rows with a time
    double lastTime = 0.0;
    double largestStep = 0.0;
    double smallestStep = 1e9;
    double smallestValue = 1e30;
    double largestValue = -1e30;
};

class FastRun : public Classroom {
protected:
    CMeasurmentDlg& Measurement() { return *static_cast<CMeasurmentDlg*>(Screen(kMenuMeasurement)); }
};

TEST_F(FastRun, EachChannelKeepsItsOwnRateTimesAndValues)
{
    constexpr int kSeconds = 2;
    StartProgram(kClassroomReady);
    GoTo(kMenuMeasurement);
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("Run 1")));
    SwitchOn({kProbe});
    SetUpRun(kTextTimed, QStringLiteral("10000"), QString::number(kSeconds));
    SwitchOn({0, 1, 3});
    Click(CMeasurmentDlg::kStart);
    ASSERT_TRUE(LookUntil([&] { return Measurement().Controller().IsIdle(); }, 30000));
    // What the value boxes showed at the end: the thermometer near 20.5 degrees, the barometer
    // near 1013 hPa.
    EXPECT_TRUE(Shows(Front(), QStringLiteral("20.5"))) << ShownText(Front()).toStdString();
    EXPECT_TRUE(Shows(Front(), QStringLiteral("1013."))) << ShownText(Front()).toStdString();

    GoTo(kMenuProjects);
    FileCommand(projectmgr::kTextMenuCsv, documents / "fast.csv", projectmgr::kTextMenuSaveOther);
    const QStringList lines = CsvLines(documents / "fast_1.csv");
    ASSERT_GT(lines.size(), 3);
    // Per-channel rates: each channel's columns start with its sample number and its time.
    const QStringList head = lines[0].split(QLatin1Char(','));
    ChannelColumns channels[4];
    for (int c = 0; c < 4; ++c) {
        const int at = head.indexOf(QStringLiteral("CH [%1]").arg(QChar('A' + c)));
        ASSERT_GE(at, 2) << c << " in " << lines[0].toStdString();
        channels[c].time = at - 1;
    }
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char(','));
        for (ChannelColumns& ch : channels) {
            if (cells.size() <= ch.time + 1 || cells[ch.time].trimmed().isEmpty())
                continue;
            const double t = cells[ch.time].toDouble();
            const double v = cells[ch.time + 1].toDouble();
            if (ch.rows > 0) {
                ch.largestStep = std::max(ch.largestStep, t - ch.lastTime);
                ch.smallestStep = std::min(ch.smallestStep, t - ch.lastTime);
            }
            ch.lastTime = t;
            ch.smallestValue = std::min(ch.smallestValue, v);
            ch.largestValue = std::max(ch.largestValue, v);
            ++ch.rows;
        }
    }
    const struct {
        int rate;
        double low, high;   // what the sensor's signal gives
    } want[4] = {{100, 20.0, 21.0}, {50, 1012.5, 1014.0}, {10000, -4.6, 4.6}, {10000, 0.0, 4.0}};
    for (int c = 0; c < 4; ++c) {
        const ChannelColumns& ch = channels[c];
        const double period = 1.0 / want[c].rate;
        EXPECT_EQ(ch.rows, want[c].rate * kSeconds) << c;
        EXPECT_NEAR(ch.smallestStep, period, period / 100) << c;
        EXPECT_NEAR(ch.largestStep, period, period / 100) << c;
        EXPECT_LT(ch.lastTime, kSeconds) << c;
        EXPECT_GE(ch.smallestValue, want[c].low) << c;
        EXPECT_LE(ch.largestValue, want[c].high) << c;
    }
}

}  // namespace
}  // namespace lesson
