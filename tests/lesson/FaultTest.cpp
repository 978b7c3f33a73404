// What goes wrong in a lesson, each through the program's windows: the logger unplugged during a
// run, a logger that falls silent for a while, a reply lost while a sensor is identified, a full
// disk, the program killed, a second program started. Nothing recorded may be lost, and the user
// is told what happened.
#include "tests/lesson/Classroom.h"

#include "devicelink/sensor/PowerTimeouts.h"
#include "logger/measure/CMeasurmentDlg.h"
#include "logger/measure/core/MeasureTexts.h"
#include "logger/project/FileIo.h"
#include "logger/project/ProjectFile.h"
#include "logger/projectmgr/core/ProjectTexts.h"
#include "logger/shell/core/ShellTexts.h"
#include "platform/RegistryStore.h"
#include "tests/support/UsbStandIn.h"
#include "uikit/resources/ResourceModule.h"

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace lesson {
namespace {

using measure::CMeasurmentDlg;

constexpr int kProbe = 2;
constexpr int kTextSensorRemoved = 2053;
constexpr int kTextCheckCables = 2067;
constexpr int kTextRunNotSaved = 2826;
constexpr int kTextDeleteQuestion = 2122;

// A program of the suite run as its own process in `folder`, its standard output and error read
// through a pipe; killed if it is still there when the object goes.
class Process {
public:
    Process(const std::string& program, const fs::path& folder)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(out[1], STDERR_FILENO);
            ::close(out[0]);
            if (::chdir(folder.c_str()) == 0)
                ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = out[0];
    }
    ~Process()
    {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            ::close(output_);
    }
    // Waits (running the event loop) until the output holds `text`; false when the process ended
    // or the time ran out first.
    bool WaitForOutput(const std::string& text, int timeoutMs)
    {
        return LookUntil([&] { return Read(), output.find(text) != std::string::npos || Ended(); }, timeoutMs) &&
               output.find(text) != std::string::npos;
    }
    // Waits for the end; the exit status, or -1.
    int WaitForExit(int timeoutMs)
    {
        LookUntil([&] { return Read(), Ended(); }, timeoutMs);
        Read();
        return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    void Kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    // What the desktop sends at a logout.
    void Terminate() { ::kill(pid_, SIGTERM); }

    std::string output;

private:
    void Read()
    {
        char buffer[4096];
        pollfd p{output_, POLLIN, 0};
        while (output_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, size_t(n));
        }
    }
    bool Ended() { return status_ >= 0 || (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_); }

    pid_t pid_ = -1;
    int output_ = -1;
    int status_ = -1;
};

class Faults : public Classroom {
protected:
    void TearDown() override
    {
        project::fileio::SetWriteFault(0);
        Classroom::TearDown();
    }
    // The first of the program's boxes that shows `text`, saved as `name` in CORVIK_PICTURES_DIR
    // when pictures are asked for, for as long as the timer lives.
    static std::unique_ptr<QTimer> PictureOfBox(const QString& text, const char* name)
    {
        auto timer = std::make_unique<QTimer>();
        const char* folder = std::getenv("CORVIK_PICTURES_DIR");
        if (!folder)
            return timer;
        QTimer* t = timer.get();
        const QString path = QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name);
        QObject::connect(t, &QTimer::timeout, [t, text, path] {
            QWidget* box = QApplication::activeModalWidget();
            if (box && box->isVisible() && Flat(ShownText(box)).contains(Flat(text))) {
                box->grab().save(path);
                t->stop();
            }
        });
        timer->start(1);
        return timer;
    }
    // The machine's suspend time-out `name` (seconds; 0xDEAD when there is none), and set.
    uint32_t Suspend(const char* name)
    {
        uint32_t seconds = 0xDEAD;
        platform::IniRegistryStore(folder / "settings")
            .ReadDword(platform::RegistryRoot::LocalMachine, devicelink::kPowerTimeoutsKey, name, seconds);
        return seconds;
    }
    bool SetSuspend(const char* name, uint32_t seconds)
    {
        return platform::IniRegistryStore(folder / "settings")
            .WriteDword(platform::RegistryRoot::LocalMachine, devicelink::kPowerTimeoutsKey, name, seconds);
    }
    // A timed run of the probe (at 50 Hz unless told), started.
    void StartRun(int seconds, const QString& rate = QStringLiteral("50"))
    {
        GoTo(kMenuMeasurement);
        ASSERT_TRUE(WaitForText(Front(), QStringLiteral("Run 1")));
        SwitchOn({kProbe});
        SetUpRun(kTextTimed, rate, QString::number(seconds));
        Click(CMeasurmentDlg::kStart);
    }
    // A two-second run that ends with the data folder's disk full (`room` bytes left): the
    // program says the working project could not take it; what it said.
    QString HoldARun(int64_t room = 0)
    {
        StartProgram(kClassroomReady);
        StartRun(2);
        project::fileio::SetWriteFault(ENOSPC, data.string(), room);
        const QString told = AnswerBox(Text(kTextRunNotSaved), {}, kOk, 10000);
        EXPECT_FALSE(told.isEmpty());
        EXPECT_TRUE(WaitForText(Front(), QStringLiteral("00:00:02")));
        return told;
    }
    // The samples of the first data set, as its CSV file holds them.
    int RecordedSamples(const std::string& name)
    {
        GoTo(kMenuProjects);
        fs::create_directories(documents / name);
        FileCommand(projectmgr::kTextMenuCsv, documents / name / "run.csv", projectmgr::kTextMenuSaveOther);
        return int(CsvLines(documents / name / "run_1.csv").size()) - 3;
    }
    // After a restart: the last session's project, kept in the file the start-up notice names,
    // opened; the file's name.
    QString OpenKeptProject()
    {
        const QRegularExpressionMatch kept =
            QRegularExpression(QStringLiteral("temp_project-\\d{8}-\\d{6}\\.vrd")).match(startNotices.join(QString()));
        EXPECT_TRUE(kept.hasMatch()) << startNotices.join(QString()).toStdString();
        if (!kept.hasMatch())
            return {};
        GoTo(kMenuProjects);
        FileCommand(projectmgr::kTextMenuOpen, data / kept.captured().toStdString());
        return kept.captured();
    }
};

TEST_F(Faults, EverySensorPulledDuringARunEndsItWithWhatItRecorded)
{
    StartProgram(kClassroomReady);
    StartRun(10);
    Spin(2000);
    for (int c = 0; c < 4; ++c)
        Console("pull " + std::to_string(c));
    EXPECT_FALSE(AnswerBox(Text(kTextSensorRemoved), {}, kOk, 8000).isEmpty());
    // The run stopped at the pull, kept, and saved.
    ASSERT_TRUE(LookUntil([&] { return !Shows(Front(), QStringLiteral("00:00:00")); }, 3000));
    EXPECT_FALSE(Shows(Front(), QStringLiteral("00:00:10")));
    const int samples = RecordedSamples("pulled");
    EXPECT_GE(samples, 50);
    EXPECT_LT(samples, 400);

    // Plugged in again, the sensors are back on the monitor.
    for (int c = 0; c < 4; ++c)
        Console("replug " + std::to_string(c));
    GoTo(kMenuSensors);
    EXPECT_TRUE(WaitForText(Front(), QStringLiteral("Photogate"), 8000));
}

// What the logger reads on a channel whose sensor was pulled, as the probe converts it.
constexpr double kEmptySocketVolts = -0.001;

// The probe's sine at 10 Hz, its sensor pulled after some 3.35 s: the run keeps the samples up to
// the pull and nothing the logger read from the empty socket after it.
TEST_F(Faults, ASensorPulledDuringARunLeavesNoSampleAfterThePull)
{
    StartProgram(kClassroomReady);
    StartRun(10, QStringLiteral("10"));
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("00:00:03"), 10000));
    Spin(350);
    Console("pull " + std::to_string(kProbe));
    EXPECT_FALSE(AnswerBox(Text(kTextSensorRemoved), {}, kOk, 8000).isEmpty());
    ASSERT_TRUE(LookUntil([&] { return !Shows(Front(), QStringLiteral("00:00:00")); }, 3000));

    // The CSV export reads the run back from the working project: both hold what it shows.
    const int samples = RecordedSamples("pulled");
    EXPECT_GE(samples, 30);
    EXPECT_LE(samples, 36) << "nothing of the second after the pull";
    const QStringList rows = CsvLines(documents / "pulled" / "run_1.csv").mid(3);
    for (const QString& row : rows.mid(std::max<int>(0, int(rows.size()) - 5)))
        EXPECT_GT(std::abs(row.section(QLatin1Char(','), 2, 2).toDouble() - kEmptySocketVolts), 0.0005)
            << row.toStdString();
}

// Start on a data set that holds a run asks first; No leaves the run, and its file, as they were.
TEST_F(Faults, StartingOverARecordedRunAsksAndNoKeepsIt)
{
    StartProgram(kClassroomReady);
    StartRun(2);
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("00:00:02"), 10000));
    const std::string working = Bytes(data / "temp_project.vrd");

    const auto picture = PictureOfBox(Text(measure::text::kRecordAgainQuestion), "measure_record_again.png");
    const QString asked = AnswerBox(Text(measure::text::kRecordAgainQuestion),
                                    [&] { Click(CMeasurmentDlg::kStart); }, kCancel);
    EXPECT_TRUE(Flat(asked).contains(QStringLiteral("Run1"))) << "names the run: " << asked.toStdString();
    EXPECT_TRUE(Flat(asked).contains(Flat(Text(measure::text::kRecordAgainWarning)))) << asked.toStdString();
    Spin(1500);
    EXPECT_TRUE(Shows(Front(), QStringLiteral("00:00:02"))) << "nothing started";
    EXPECT_EQ(Bytes(data / "temp_project.vrd"), working);
    EXPECT_EQ(RecordedSamples("kept"), 100);
}

TEST_F(Faults, TheLoggersCablePulledDuringARunEndsTheProgramAndTheRunComesBack)
{
    StartProgram(kClassroomReady);
    StartRun(10);
    Spin(2000);
    // Told at once, and the box waits for the teacher: the program closes only after OK. The box
    // runs its own loop, so it is watched from a timer.
    QElapsedTimer sincePull;
    qint64 shownAt = -1;
    bool upTenSecondsLater = false;
    QString told;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || !Flat(ShownText(box)).contains(Flat(Text(shell::kTextLoggerLost))))
            return;
        if (shownAt < 0) {
            shownAt = sincePull.elapsed();
            told = ShownText(box);
        } else if (sincePull.elapsed() - shownAt >= 10000) {
            if (const char* pictures = std::getenv("CORVIK_PICTURES_DIR"))
                box->grab().save(QString::fromLocal8Bit(pictures) + QStringLiteral("/logger_lost_notice.png"));
            upTenSecondsLater = Running();
            watch.stop();
            Click(kOk, box);
        }
    });
    watch.start(40);
    sincePull.start();
    Console("disconnect");
    EXPECT_EQ(WaitForEnd(30000), shell::CVRDMainAppDlg::kExitLoggerLost);
    EXPECT_GE(shownAt, 0);
    EXPECT_LE(shownAt, 2000) << "the lost logger is told within two seconds";
    EXPECT_TRUE(upTenSecondsLater) << "the box waits, and the program with it";
    EXPECT_TRUE(Flat(told).contains(Flat(Text(shell::kTextRecordingKeptIn)))) << told.toStdString();
    EXPECT_TRUE(Flat(told).contains(Flat(QString::fromStdString((data / "temp_project.vrd").string()))))
        << told.toStdString();

    // The cable back in, the program started again: the run is in the kept project.
    StartProgram(kClassroomReady);
    ASSERT_FALSE(OpenKeptProject().isEmpty());
    const int samples = RecordedSamples("kept");
    EXPECT_GE(samples, 50);
    EXPECT_LT(samples, 500);
}

TEST_F(Faults, ALoggerSilentForAFewSecondsLosesNothing)
{
    StartProgram(kClassroomReady);
    StartRun(6);
    Spin(1000);
    Console("fault 0x10000011 drop times 4");   // four polls unanswered
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("00:00:06"), 15000));
    EXPECT_TRUE(Running());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing to tell";
    EXPECT_EQ(RecordedSamples("silent"), 300);
    // Answering again, the logger is watched as before.
    Console("pull 1");
    EXPECT_FALSE(AnswerBox(Text(kTextSensorRemoved), {}, kOk, 8000).isEmpty());
}

// The barometer's recipe is the first one detection tries: its reply is the one lost.
TEST_F(Faults, AReplyLostWhileASensorIsIdentifiedIsToldAndPluggingAgainHelps)
{
    StartProgram(kClassroomReady);
    QWidget* monitor = Front();
    ASSERT_TRUE(WaitForText(monitor, QStringLiteral("Barometer")));
    Console("pull 1");
    ASSERT_TRUE(LookUntil([&] {
        return !Shows(monitor, QStringLiteral("Barometer")) && Shows(monitor, QStringLiteral("Photogate"));
    }, 8000));
    Console("fault 0x10000006 drop");
    Console("replug 1");
    EXPECT_FALSE(AnswerBox(Text(kTextCheckCables), {}, kOk, 15000).isEmpty());
    EXPECT_TRUE(Running());
    Console("pull 1");
    ASSERT_TRUE(LookUntil([&] { return Shows(monitor, QStringLiteral("Photogate")); }, 8000));
    Spin(1500);
    Console("replug 1");
    EXPECT_TRUE(WaitForText(monitor, QStringLiteral("Barometer"), 10000));
}

TEST_F(Faults, FullDisksAreToldAndTheRunIsSavedOnceThereIsRoom)
{
    StartProgram(kClassroomReady);
    // The run ends with the data folder's disk full: it stays in the program, which says so.
    project::fileio::SetWriteFault(ENOSPC, data.string());
    StartRun(2);
    EXPECT_FALSE(AnswerBox(Text(kTextRunNotSaved), {}, kOk, 10000).isEmpty());
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("00:00:02")));
    project::fileio::SetWriteFault(0);

    // Saved to a full memory stick: the save fails, says why and leaves no file behind.
    const fs::path project = documents / "lesson.vrd";
    project::fileio::SetWriteFault(ENOSPC, documents.string());
    GoTo(kMenuProjects);
    const QString told = AnswerBox(Text(projectmgr::OperationTextId(projectmgr::Operation::Save)),
                                   [&] { FileCommand(projectmgr::kTextMenuSave, project); });
    EXPECT_TRUE(Flat(told).contains(Flat(Text(projectmgr::ReasonTextId(project::ProjectResult::IoError)))))
        << told.toStdString();
    EXPECT_TRUE(fs::is_empty(documents)) << "no half-written file";

    // Room on the stick: the project is saved with the whole run.
    project::fileio::SetWriteFault(0);
    FileCommand(projectmgr::kTextMenuSave, project);
    ASSERT_TRUE(fs::exists(project));
    EXPECT_EQ(RecordedSamples("saved"), 100);
}

// A project file's set 0 as its head describes it: in use and its samples whole, with nothing
// behind the data. The size of those samples, or -1.
int64_t StoredFirstSet(const fs::path& file)
{
    const std::string bytes = Pupil::Bytes(file);
    if (bytes.size() < size_t(project::kDataAreaOffset))
        return -1;
    auto head = std::make_unique<project::ProjectRecord>();
    std::memcpy(head.get(), bytes.data() + project::kProjectRecordOffset, sizeof *head);
    int64_t end = project::kDataAreaOffset;
    for (int k = 0; k < project::kRunCount; ++k) {
        if (head->dataSize[k] > 0)
            end = std::max<int64_t>(end, int64_t(head->dataOffset[k]) + head->dataSize[k]);
    }
    if (int64_t(bytes.size()) != end || head->block.records[0].inUse == 0)
        return -1;
    return head->dataSize[0];
}

// The data folder's disk nearly full as a run ends: the run is held in memory, the working copy
// keeps nothing of the part that fitted, and the run is saved and exported elsewhere.
TEST_F(Faults, ARunTheWorkingCopyCannotTakeIsSavedAndExportedElsewhere)
{
    const QString told = HoldARun(300);
    EXPECT_TRUE(Flat(told).contains(Flat(Text(projectmgr::ReasonTextId(project::ProjectResult::IoError)))))
        << told.toStdString();
    EXPECT_EQ(StoredFirstSet(data / "temp_project.vrd"), -1) << "the run is not stored";
    const std::string working = Bytes(data / "temp_project.vrd");
    EXPECT_EQ(working.size(), size_t(project::kDataAreaOffset)) << "no partial tail";

    // Still full: the project is saved on another disk, and exported, from memory.
    const fs::path project = documents / "held.vrd";
    GoTo(kMenuProjects);
    FileCommand(projectmgr::kTextMenuSave, project);
    EXPECT_GT(StoredFirstSet(project), 0);
    EXPECT_EQ(RecordedSamples("held"), 100);
    // And the report, from memory too.
    fs::create_directories(documents / "report");
    FileCommand(projectmgr::kTextMenuHtml, documents / "report" / "held.html", projectmgr::kTextMenuSaveOther);
    EXPECT_TRUE(fs::exists(documents / "report" / "held" / "held.html"));
    EXPECT_TRUE(fs::exists(documents / "report" / "held" / "held_1.bmp"));
    EXPECT_EQ(Bytes(data / "temp_project.vrd"), working);

    // Room again: the working copy takes the run at the next save.
    project::fileio::SetWriteFault(0);
    GoTo(kMenuMeasurement);
    GoTo(kMenuProjects);
    EXPECT_EQ(StoredFirstSet(data / "temp_project.vrd"), StoredFirstSet(project));
}

// Quitting with a run held only in memory asks first: staying keeps it, and saving it elsewhere
// lets the program close.
TEST_F(Faults, QuittingWithARunHeldOnlyInMemoryAsksFirst)
{
    HoldARun();

    // The question as the user sees it, kept when pictures are asked for.
    const auto picture = PictureOfBox(Text(shell::kTextAskSaveHeldRun), "quit_with_held_run.png");
    // The second question comes while the first one's answer is still being taken: it is
    // looked for from the start.
    EXPECT_FALSE(AnswerBox(Text(shell::kTextAskDropHeldRun), [&] {
        EXPECT_FALSE(AnswerBox(Text(shell::kTextAskSaveHeldRun), [&] { GoTo(kMenuQuit); }, kCancel).isEmpty());
    }, kCancel).isEmpty());
    Spin(300);
    ASSERT_TRUE(Running()) << "the program stays with the run";

    const fs::path project = documents / "before-closing.vrd";
    EXPECT_TRUE(Answer("QFileDialog", [&] {
        EXPECT_FALSE(AnswerBox(Text(shell::kTextAskSaveHeldRun), [&] { GoTo(kMenuQuit); }, kOk).isEmpty());
    }, [&](QWidget& d) { ChooseFile(d, QString::fromStdString(project.string())); }));
    EXPECT_EQ(WaitForEnd(10000), shell::CVRDMainAppDlg::kExitOk);
    EXPECT_GT(StoredFirstSet(project), 0);
}

// The projects the program wrote into the user's own data folder as it ended.
std::vector<fs::path> KeptInUserFolder(const fs::path& testFolder)
{
    std::vector<fs::path> kept;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(testFolder / "user" / "corvik", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("temp_project-", 0) == 0 && entry.path().extension() == ".vrd")
            kept.push_back(entry.path());
    }
    return kept;
}

// A lost logger asks nothing: the held run goes to the user's data folder, and the box says where.
TEST_F(Faults, ALostLoggerWritesAHeldRunToTheUsersFolder)
{
    HoldARun();

    Console("disconnect");
    const QString told = AnswerBox(Text(shell::kTextLoggerLost), {}, kOk, 15000);
    EXPECT_TRUE(Flat(told).contains(Flat(Text(shell::kTextHeldRunSaved)))) << told.toStdString();
    EXPECT_EQ(WaitForEnd(5000), shell::CVRDMainAppDlg::kExitLoggerLost);
    const std::vector<fs::path> kept = KeptInUserFolder(folder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(Flat(told).contains(QString::fromStdString(kept[0].filename().string()))) << told.toStdString();
    EXPECT_GT(StoredFirstSet(kept[0]), 0);
}

// The run comes back, and so do the machine's suspend time-outs, which the killed program had
// switched off.
TEST_F(Faults, AKilledProgramsRunsComeBackWhenItStartsAgain)
{
    ASSERT_TRUE(SetSuspend(devicelink::kBatterySuspendValue, 300));
    ASSERT_TRUE(SetSuspend(devicelink::kMainsSuspendValue, 600));
    ::setenv("LESSON_DATA", data.c_str(), 1);
    Process pupil(LESSON_PUPIL_PATH, data);
    ASSERT_TRUE(pupil.WaitForOutput("recorded", 60000)) << pupil.output;
    pupil.Kill();
    EXPECT_EQ(Suspend(devicelink::kBatterySuspendValue), 0u) << "switched off while it ran";
    EXPECT_EQ(Suspend(devicelink::kHeldBatterySuspendValue), 300u);

    StartProgram(kClassroomReady);
    ASSERT_FALSE(OpenKeptProject().isEmpty());
    EXPECT_EQ(RecordedSamples("kept"), 100);
    EXPECT_EQ(Suspend(devicelink::kMainsSuspendValue), 0u) << "switched off again while this one runs";
    EXPECT_EQ(QuitProgram(), shell::CVRDMainAppDlg::kExitOk);
    EXPECT_EQ(Suspend(devicelink::kBatterySuspendValue), 300u);
    EXPECT_EQ(Suspend(devicelink::kMainsSuspendValue), 600u);
    EXPECT_EQ(Suspend(devicelink::kHeldBatterySuspendValue), 0xDEADu);
}

// A logout ends the program mid-run with SIGTERM: the run so far is in the working project, the
// suspend time-outs are back and the lock is gone, with nobody asked.
TEST_F(Faults, ALogoutDuringARunKeepsTheRunAndPutsTheMachineBack)
{
    ASSERT_TRUE(SetSuspend(devicelink::kBatterySuspendValue, 300));
    ::setenv("LESSON_DATA", data.c_str(), 1);
    ::setenv("LESSON_RUN_SECONDS", "30", 1);
    Process pupil(LESSON_PUPIL_PATH, data);
    ::unsetenv("LESSON_RUN_SECONDS");
    ASSERT_TRUE(pupil.WaitForOutput("running", 60000)) << pupil.output;
    EXPECT_EQ(Suspend(devicelink::kBatterySuspendValue), 0u) << "switched off while it runs";
    pupil.Terminate();
    ASSERT_TRUE(pupil.WaitForOutput("ended 0", 15000)) << pupil.output;
    EXPECT_EQ(pupil.WaitForExit(10000), 0) << pupil.output;

    EXPECT_EQ(Suspend(devicelink::kBatterySuspendValue), 300u);
    EXPECT_EQ(Suspend(devicelink::kHeldBatterySuspendValue), 0xDEADu);
    EXPECT_FALSE(fs::exists(data / "temp_project.vrd.lock"));
    const int64_t stored = StoredFirstSet(data / "temp_project.vrd");
    EXPECT_GT(stored, 0) << "the run under way is kept";
    EXPECT_LT(stored, 30 * 50 * 8) << "stopped at the logout";
}

// A logout while a question waits for its answer: the question goes unanswered, nothing more is
// asked, and the run held only in memory goes to the user's folder.
TEST_F(Faults, ALogoutWhileAQuestionIsOpenKeepsTheHeldRunWithoutAsking)
{
    HoldARun();
    QTimer logout;
    QObject::connect(&logout, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box && box->isVisible() && Flat(ShownText(box)).contains(Flat(Text(kTextDeleteQuestion)))) {
            logout.stop();
            ::raise(SIGTERM);
        }
    });
    logout.start(20);
    Click(CMeasurmentDlg::kDeleteRun);
    EXPECT_EQ(WaitForEnd(10000), shell::CVRDMainAppDlg::kExitOk);
    const std::vector<fs::path> kept = KeptInUserFolder(folder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GT(StoredFirstSet(kept[0]), 0) << "the run, not deleted";
    EXPECT_FALSE(fs::exists(data / "temp_project.vrd.lock"));
}

TEST_F(Faults, ASecondProgramIsRefusedAndLeavesTheFirstAlone)
{
    StartProgram(kClassroomReady);
    StartRun(2);
    ASSERT_TRUE(WaitForText(Front(), QStringLiteral("00:00:02"), 10000));
    const std::string workingCopy = Bytes(data / "temp_project.vrd");

    Process second(PLOVEX_LOGGER_PATH, data);
    // Its box waits for an OK nobody gives here; the session's end closes it.
    ASSERT_TRUE(second.WaitForOutput(Text(shell::kTextOtherCopyKeeps).toStdString(), 20000)) << second.output;
    second.Terminate();
    EXPECT_EQ(second.WaitForExit(10000), shell::CVRDMainAppDlg::kExitStartFailed);
    EXPECT_NE(second.output.find(Text(projectmgr::kTextSecondInstance).toStdString()), std::string::npos)
        << second.output;
    EXPECT_EQ(Bytes(data / "temp_project.vrd"), workingCopy);
    // The first goes on with its logger.
    Console("pull 1");
    EXPECT_FALSE(AnswerBox(Text(kTextSensorRemoved), {}, kOk, 8000).isEmpty());
    EXPECT_EQ(RecordedSamples("first"), 100);
}

TEST_F(Faults, ASecondCopyFromAnotherFolderIsToldTheLoggerIsInUse)
{
    StartProgram(kClassroomReady);
    const fs::path otherData = folder / "other-data";
    fs::create_directories(otherData);
    for (const fs::directory_entry& entry : fs::directory_iterator(data))
        if (entry.is_symlink())
            fs::create_symlink(fs::read_symlink(entry.path()), otherData / entry.path().filename());

    Process second(PLOVEX_LOGGER_PATH, otherData);
    ASSERT_TRUE(second.WaitForOutput(Text(shell::kTextLoggerInUse).toStdString(), 20000)) << second.output;
    second.Terminate();
    EXPECT_EQ(second.WaitForExit(10000), shell::CVRDMainAppDlg::kExitStartFailed);
    EXPECT_NE(second.output.find(Text(shell::kTextLoggerInUse).toStdString()), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find(Text(shell::kTextNoLogger).toStdString()), std::string::npos) << second.output;
    // The first keeps its logger.
    Console("pull 1");
    EXPECT_FALSE(AnswerBox(Text(kTextSensorRemoved), {}, kOk, 8000).isEmpty());
}

TEST_F(Faults, ALoggerWhoseStreamCannotBeSetUpIsToldSoNotThatThereIsNone)
{
    if (!corviktest::OverUsbStandIn())
        GTEST_SKIP() << "the logger's USB set-up fails only over the USB library's stand-in (ctest -L usb)";
    // No program runs in this process, so the texts come from the language module itself.
    uikit::ResourceModule language(QString::fromStdString((data / uikit::kLanguageModuleName).string()));
    const std::string streamSetup = language.String(shell::kTextLoggerStreamSetup, 256).toStdString();
    const std::string noLogger = language.String(shell::kTextNoLogger, 256).toStdString();
    ASSERT_FALSE(streamSetup.empty());
    ASSERT_FALSE(noLogger.empty());
    // A logger whose interface has no setting with the stream's endpoint.
    ::setenv("CORVIK_USB_STANDIN_FAULTS", "no-iso-alt", 1);
    Process program(PLOVEX_LOGGER_PATH, data);
    ::unsetenv("CORVIK_USB_STANDIN_FAULTS");
    // The notice waits for its OK; a logout ends it as the start failure it is.
    ASSERT_TRUE(program.WaitForOutput(streamSetup, 20000)) << program.output;
    program.Terminate();
    EXPECT_EQ(program.WaitForExit(10000), shell::CVRDMainAppDlg::kExitStartFailed) << program.output;
    EXPECT_EQ(program.output.find(noLogger), std::string::npos) << program.output;
}

}  // namespace
}  // namespace lesson
