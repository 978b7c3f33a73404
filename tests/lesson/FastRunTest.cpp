// A fast run on every channel of the classroom, through the program's windows: the voltage probe
// asks 10 kHz, which the thermometer and the barometer cannot follow, so each channel samples at
// its own rate. Each channel's rows in the CSV file are its own: as many as its rate gives in the
// run's length, its own period apart, its values its sensor's.
#include "tests/lesson/Classroom.h"

#include "logger/measure/CMeasurmentDlg.h"
#include "logger/projectmgr/core/ProjectTexts.h"

namespace lesson {
namespace {

using measure::CMeasurmentDlg;

class FastRun : public Classroom {};

TEST_F(FastRun, EachChannelKeepsItsOwnRateTimesAndValues)
{
    constexpr int kSeconds = 2;
    StartProgram(kClassroomReady);
    GoTo(kMenuMeasurement);
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("Run 1")));
    SwitchOn({2});
    SetUpRun(kTextTimed, QStringLiteral("10000"), QString::number(kSeconds));
    SwitchOn({0, 1, 3});
    Click(CMeasurmentDlg::kStart);
    auto& measurement = *static_cast<CMeasurmentDlg*>(Screen(kMenuMeasurement));
    ASSERT_TRUE(LookUntil([&] { return measurement.Controller().IsIdle(); }, 30000));
    // The beaker warms on the simulator's own clock from 20.5 °C, so its last value depends on how
    // long the start took; what matters is that it is the beaker's, not the 0.00 of another rate.
    EXPECT_TRUE(Shows(Front(), QStringLiteral("20.")) || Shows(Front(), QStringLiteral("21.")));
    EXPECT_TRUE(Shows(Front(), QStringLiteral("1013.")));

    GoTo(kMenuProjects);
    FileCommand(projectmgr::kTextMenuCsv, documents / "fast.csv", projectmgr::kTextMenuSaveOther);
    const QStringList lines = CsvLines(documents / "fast_1.csv");
    ASSERT_GT(lines.size(), 3);
    const struct {
        int rate;
        double low, high;   // what the sensor's signal gives
    } want[4] = {{100, 20.0, 22.0}, {50, 1012.5, 1014.0}, {10000, -4.6, 4.6}, {10000, 0.0, 4.0}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // Per channel: sample number, time, values.
        const int time = int(lines[0].split(QLatin1Char(',')).indexOf(QStringLiteral("CH [%1]").arg(QChar('A' + c)))) - 1;
        ASSERT_GE(time, 1);
        int rows = 0;
        for (qsizetype i = 3; i < lines.size(); ++i) {
            const QStringList cells = lines[i].split(QLatin1Char(','));
            if (cells.size() <= time + 1 || cells[time].isEmpty())
                continue;
            ASSERT_NEAR(cells[time].toDouble(), double(rows) / want[c].rate, 0.5 / want[c].rate) << i;
            const double value = cells[time + 1].toDouble();
            ASSERT_TRUE(value >= want[c].low && value <= want[c].high) << value;
            ++rows;
        }
        EXPECT_EQ(rows, want[c].rate * kSeconds);
    }
}

}  // namespace
}  // namespace lesson
