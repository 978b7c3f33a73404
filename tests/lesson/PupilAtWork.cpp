// A pupil's program for the test of a killed program: started in the data folder the test names
// (LESSON_DATA), against the test's simulated logger, it records a run of two seconds, says so on
// its standard output and goes on until it is killed or ended (and then says how it ended).
#include "tests/lesson/Classroom.h"

#include "logger/measure/CMeasurmentDlg.h"

#include <cstdio>
#include <cstdlib>

namespace lesson {
namespace {

TEST(PupilAtWork, RecordsARunAndGoesOnUntilKilled)
{
    const char* folder = std::getenv("LESSON_DATA");
    ASSERT_NE(folder, nullptr);
    EnsureWidgetApp();
    Pupil pupil;
    pupil.data = folder;
    pupil.StartProgram(kClassroomReady);
    pupil.GoTo(kMenuMeasurement);
    ASSERT_TRUE(pupil.WaitForText(pupil.Front(), QStringLiteral("Run 1")));
    pupil.SwitchOn({2});
    // LESSON_RUN_SECONDS: a run that long is still going when the program is told it is under way.
    const char* seconds = std::getenv("LESSON_RUN_SECONDS");
    pupil.SetUpRun(kTextTimed, QStringLiteral("50"), QString::fromLatin1(seconds ? seconds : "2"));
    pupil.Click(measure::CMeasurmentDlg::kStart);
    ASSERT_TRUE(pupil.WaitForText(pupil.Front(), QStringLiteral("00:00:02"), 10000));
    std::printf(seconds ? "running\n" : "recorded\n");
    std::fflush(stdout);
    // Until it is killed, or until it ends by itself (then with what it ended with).
    LookUntil([&] { return !pupil.Running(); }, 120000);
    std::printf("ended %d\n", pupil.exitCode);
    std::fflush(stdout);
}

}  // namespace
}  // namespace lesson
