// The program's start-up, navigation, PC-link mode and end, through the real root window and
// screens offscreen, against the simulated logger run in-process.
#include "ShellTestSupport.h"

#include "devicelink/sensor/CVRDPCSync.h"
#include "devicelink/sensor/PowerTimeouts.h"
#include "logger/analysis/CAnalyzeDlg.h"
#include "logger/monitor/CSensorDlg.h"
#include "logger/project/WorkingCopySession.h"
#include "logger/projectmgr/core/ProjectTexts.h"
#include "logger/projectmgr/CProjectMgrDlg.h"
#include "logger/shell/CHtmlViewDlg.h"
#include "logger/shell/core/ShellTexts.h"
#include "logger/shell/CProgramOptDlg.h"
#include "logger/shell/HelpPages.h"
#include "uikit/button/CButtonST.h"
#include "uikit/events/ScreenMessages.h"
#include "uikit/msgbox/MessageBoxRules.h"
#include "uikit/msgbox/MessageBoxRules.h"
#include "uikit/resources/DataFolder.h"

#include <QApplication>
#include <QChildEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

namespace fs = std::filesystem;
using shell::CVRDMainAppDlg;
using shelltest::CodeWatch;
namespace fs = std::filesystem;
using uikit::CVRDCommonBase;

class RootWindow : public shelltest::RootWindowTest {
protected:
    // The logger of the classroom scenario and the program up on it.
    void StartUp()
    {
        StartLogger("classroom.ini");
        StartProgram();
        ASSERT_TRUE(WaitForStartUp());
        // The streamed text is the first field of the last box shown, so a start that ended early
        // reports its reason; with no boxes it streams an empty string.
        ASSERT_FALSE(root->IsFinished()) << (shown.empty() ? "" : shown.back().first.toStdString());
    }
    // The five screens in the order the start-up test expects them to be made. Entries can be
    // null, as after a failed start.
    std::vector<QWidget*> Screens() const
    {
        const shell::ProgramScreens& s = root->Screens();
        return {s.help, s.sensors, s.measurement, s.analysis, s.projects};
    }
    int VisibleScreens() const
    {
        // Null screens count as hidden, so this works before the screens exist; with only the
        // monitor up it returns 1, which the navigation tests expect after every step.
        int n = 0;
        for (QWidget* screen : Screens())
            n += screen && screen->isVisible() ? 1 : 0;
        return n;
    }
    // The code is posted and is only handled once the event loop runs, which is why every test
    // spins after posting.
    static void Post(int code) { CVRDCommonBase::PostToScreen(uikit::kSlotRoot, code); }
};

// Keeps the root window's children in the order they were made.
class ChildWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Each ChildAdded is recorded in arrival order. Returning false lets the root window still
        // receive every event.
        if (event->type() == QEvent::ChildAdded)
            children.push_back(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    // QPointer turns null when a child is deleted, so the later loop skips children that are
    // already gone.
    std::vector<QPointer<QObject>> children;
};

TEST_F(RootWindow, StartUpPacesTheStepsLoadsTheCatalogueAndShowsTheMonitor)
{
    ChildWatch made;
    StartLogger("classroom.ini");
    StartProgram();
    // The filter goes on after StartProgram and before the wait, so it catches the children made
    // while start-up runs.
    root->installEventFilter(&made);
    ASSERT_TRUE(WaitForStartUp());
    ASSERT_FALSE(root->IsFinished());
    // The four steps, each first posted in this order.
    std::vector<int> firsts;
    // Keeps only the first posting of each code in the start-up range, in arrival order. For
    // example, BEGIN, CATALOGUE, CATALOGUE, SCREENS, SHOW gives four entries. The range test
    // relies on the four codes lying numerically between WM_STARTUP_SHOW and WM_STARTUP_BEGIN.
    for (int code : rootCodes->codes) {
        if (code >= uikit::WM_STARTUP_SHOW && code <= uikit::WM_STARTUP_BEGIN &&
            std::find(firsts.begin(), firsts.end(), code) == firsts.end())
            firsts.push_back(code);
    }
    EXPECT_EQ(firsts, (std::vector<int>{uikit::WM_STARTUP_BEGIN, uikit::WM_STARTUP_CATALOGUE,
                                        uikit::WM_STARTUP_SCREENS, uikit::WM_STARTUP_SHOW}));
    devicelink::CNI2CSensor* sensor = CVRDCommonBase::GetSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_FALSE(sensor->catalogue().accessRecords().empty()) << "the catalogue of the data folder";
    // A nonzero firmware version shows that the start-up read it from the simulated logger.
    EXPECT_NE(sensor->firmwareVersion(), 0u);

    // The five screens in the order they were made, with their window texts.
    std::vector<QWidget*> screens;
    for (const QPointer<QObject>& child : made.children) {
        // Only widget children count, so any other QObject the root makes during start-up is left
        // out of the comparison with the five screens.
        if (child && child->isWidgetType())
            screens.push_back(static_cast<QWidget*>(child.data()));
    }
    const shell::ProgramScreens& s = root->Screens();
    EXPECT_EQ(screens, (std::vector<QWidget*>{s.help, s.sensors, s.measurement, s.analysis, s.projects}));
    EXPECT_STREQ(s.help->metaObject()->className(), "shell::CHtmlViewDlg");
    EXPECT_STREQ(s.sensors->metaObject()->className(), "monitor::CSensorDlg");
    // The measurement screen is checked by pointer against its registered slot rather than by
    // class name.
    EXPECT_EQ(s.measurement, CVRDCommonBase::GetScreen(uikit::kSlotMeasurement));
    EXPECT_STREQ(s.analysis->metaObject()->className(), "analysis::CAnalyzeDlg");
    EXPECT_STREQ(s.projects->metaObject()->className(), "projectmgr::CProjectMgrDlg");
    EXPECT_EQ(s.sensors->windowTitle(), Text(shell::kTextSensors));
    EXPECT_EQ(s.measurement->windowTitle(), Text(shell::kTextMeasure));
    EXPECT_EQ(s.analysis->windowTitle(), Text(shell::kTextAnalyse));
    EXPECT_EQ(s.projects->windowTitle(), Text(shell::kTextProjects));

    // After start-up the monitor is in front and is the only screen shown.
    EXPECT_EQ(CVRDCommonBase::GetFrontScreen(), root->Screens().sensors);
    EXPECT_EQ(VisibleScreens(), 1);
    // Polling and redraw run, and the start-up timer has been stopped.
    EXPECT_TRUE(root->TimerRunning(CVRDMainAppDlg::kPollTimer));
    EXPECT_TRUE(root->TimerRunning(CVRDMainAppDlg::kRedrawTimer));
    EXPECT_FALSE(root->TimerRunning(CVRDMainAppDlg::kStartupTimer));
    EXPECT_TRUE(CVRDCommonBase::IsKeyFilterEnabled());
    // The start-up thread has either stopped or has reached Done.
    EXPECT_FALSE(root->StartupThreadRunning() && root->StartupStateNow() != shell::StartupState::Done);
}

TEST_F(RootWindow, AFolderWithoutTheCatalogueIsNoDataFolderAndTheProgramSaysWhereItLooked)
{
    StartLogger();
    StartProgram({"sensor_korean.xml"});
    ASSERT_TRUE(SpinUntil([&] { return root->IsFinished(); }, 8000));
    // Exactly one exit code, so the failure ends the program once.
    EXPECT_EQ(exitCodes, std::vector<int>{CVRDMainAppDlg::kExitStartFailed});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, uikit::kBoxTypeWaitingNotice) << "the reason stays until OK";
    EXPECT_EQ(shown[0].first, Text(uikit::kTextDataFolderMissing));
    // The reason names the missing file and each folder searched, including the data folder.
    EXPECT_TRUE(shown[0].second.contains(QStringLiteral("sensor_korean.xml"))) << shown[0].second.toStdString();
    EXPECT_TRUE(shown[0].second.contains(QString::fromStdString(dataFolder.string())));
    // The test program has no install or build folder beside it: those were looked in too.
    EXPECT_TRUE(shown[0].second.contains(QStringLiteral("/share/corvik")));
    // Nothing past the catalogue step happened: no screens were made, the base was not
    // initialised, and no working copy or lock exists.
    EXPECT_EQ(root->Screens().sensors, nullptr) << "no screen is made";
    EXPECT_FALSE(root->StartupThreadRunning());
    EXPECT_FALSE(CVRDCommonBase::IsInitialised());
    EXPECT_FALSE(fs::exists(dataFolder / "temp_project.vrd.lock")) << "no working copy is begun";
    EXPECT_FALSE(fs::exists(dataFolder / "temp_project.vrd"));
}

// A data folder whose catalogue is there but is no catalogue: the start goes as far as reading it.
void DamageCatalogue(const fs::path& data)
{
    // Mode "w" truncates, so the catalogue file exists but holds text that is not a catalogue.
    std::FILE* file = std::fopen((data / "sensor_korean.xml").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("this is no catalogue", file);
    std::fclose(file);
}

TEST_F(RootWindow, AnUnreadableCatalogueEndsTheProgramWithItsReasonAndLeavesNoLock)
{
    StartLogger();
    StartProgram({"sensor_korean.xml"}, DamageCatalogue);
    ASSERT_TRUE(SpinUntil([&] { return root->IsFinished(); }, 8000));
    EXPECT_EQ(exitCodes, std::vector<int>{CVRDMainAppDlg::kExitStartFailed});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, uikit::kBoxTypeWaitingNotice) << "the program closes once it is read";
    EXPECT_EQ(shown[0].first, Text(shell::kTextCatalogueUnreadable));
    // Where it looked, and where the recordings of earlier lessons stay.
    EXPECT_TRUE(shown[0].second.contains(QStringLiteral("/sensor_korean.xml\n"))) << shown[0].second.toStdString();
    // endsWith pins the tail exactly: the kept-recordings text, one space, then the full path of
    // temp_project.vrd in the data folder.
    EXPECT_TRUE(shown[0].second.endsWith(Text(shell::kTextEarlierRecordingsKept) + QLatin1Char(' ') +
                                         QString::fromStdString((dataFolder / "temp_project.vrd").string())));
    EXPECT_EQ(root->Screens().sensors, nullptr);
    // The lock is gone even though this start got as far as reading the catalogue.
    EXPECT_FALSE(fs::exists(dataFolder / "temp_project.vrd.lock")) << "the lock goes with the program";
}

// A start that goes no further than the catalogue still gives the machine back the suspend
// time-outs a killed session left held.
TEST_F(RootWindow, AFailedStartStillPutsBackAKilledSessionsSuspendTimeOuts)
{
    using platform::RegistryRoot;
    const auto write = [&](const char* name, uint32_t seconds) {
        // Both helpers work on the power time-out key under LocalMachine in the fixture's
        // registry.
        registry.WriteDword(RegistryRoot::LocalMachine, devicelink::kPowerTimeoutsKey, name, seconds);
    };
    const auto read = [&](const char* name) {
        // The checks below expect this start value back for the held names, which they take to
        // mean no value was found to read.
        uint32_t seconds = 0xDEAD;
        registry.ReadDword(RegistryRoot::LocalMachine, devicelink::kPowerTimeoutsKey, name, seconds);
        return seconds;
    };
    // What a killed session leaves: the live suspend values are zero, and the earlier values, 300
    // and 600 seconds, sit under the held names.
    write(devicelink::kBatterySuspendValue, 0);
    write(devicelink::kMainsSuspendValue, 0);
    write(devicelink::kHeldBatterySuspendValue, 300);
    write(devicelink::kHeldMainsSuspendValue, 600);
    StartLogger();
    StartProgram({"sensor_korean.xml"}, DamageCatalogue);
    ASSERT_TRUE(SpinUntil([&] { return root->IsFinished(); }, 8000));
    // The held values are back under the live names, and the held names are gone.
    EXPECT_EQ(read(devicelink::kBatterySuspendValue), 300u);
    EXPECT_EQ(read(devicelink::kMainsSuspendValue), 600u);
    EXPECT_EQ(read(devicelink::kHeldBatterySuspendValue), 0xDEADu);
    EXPECT_EQ(read(devicelink::kHeldMainsSuspendValue), 0xDEADu);
}

// The project a killed session left is kept and the notice naming it waits to be answered; with
// ten backups already there the oldest goes, and the notice says so.
TEST_F(RootWindow, AKeptProjectIsToldUntilAnsweredAndOldBackupsGo)
{
    // The folder name is built from the starts counter plus one, the folder the next start is
    // expected to use.
    const fs::path data = folder.Path() / ("data" + std::to_string(starts + 1));
    fs::create_directories(data);
    // Writes kKeptBackups one-byte backups. Backup i is named with the digit i and dated 24 × (20
    // − i) hours ago. So i = 0 is 20 days old and the oldest, and i = 9 is 11 days old.
    for (int i = 0; i < project::WorkingCopySession::kKeptBackups; ++i) {
        const fs::path old = data / ("temp_project-2026010" + std::to_string(i) + "-080000.vrd");
        projecttest::WriteBytes(old.string(), {1});
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * (20 - i)));
    }
    // A 4000-byte working copy, standing for the project a killed session left behind.
    projecttest::WriteBytes((data / "temp_project.vrd").string(), std::vector<uint8_t>(4000, 0x41));
    StartUp();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, uikit::kBoxTypeWaitingNotice);
    EXPECT_EQ(shown[0].first, Text(projectmgr::kTextBackupKeptOlderRemoved));
    // The notice's second field is a path, and the file it names exists.
    EXPECT_TRUE(fs::exists(shown[0].second.toStdString())) << shown[0].second.toStdString();
    // The backup with the oldest modification time is the one removed; the next oldest stays.
    EXPECT_FALSE(fs::exists(data / "temp_project-20260100-080000.vrd")) << "the oldest";
    EXPECT_TRUE(fs::exists(data / "temp_project-20260101-080000.vrd"));
}

TEST_F(RootWindow, EachNavigationCodeShowsItsTargetTellsItAndHidesThePrevious)
{
    StartUp();
    const shell::ProgramScreens& s = root->Screens();
    struct Step {
        int code;
        QWidget* target;
        // Decides whether WM_SCREEN_SHOW is expected once or not at all.
        bool told;  // the analysis screen is activated, not told
    };
    // The sensors code comes twice, so the last step targets the screen already in front. That
    // screen must still be told once and stay shown.
    const Step steps[] = {
        {uikit::WM_GOTO_PROJECTS, s.projects, true},
        {uikit::WM_GOTO_MEASUREMENT, s.measurement, true},
        {uikit::WM_GOTO_ANALYSIS, s.analysis, false},
        {uikit::WM_GOTO_SENSORS, s.sensors, true},
        {uikit::WM_GOTO_SENSORS, s.sensors, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        QWidget* before = CVRDCommonBase::GetFrontScreen();
        // The watch is made per step, so its count covers only this step's post.
        CodeWatch watch(step.target);
        Post(step.code);
        ASSERT_TRUE(SpinUntil([&] { return CVRDCommonBase::GetFrontScreen() == step.target; }));
        // The short spin lets late show or hide events arrive before the counts are checked.
        Spin(50);
        EXPECT_TRUE(step.target->isVisible());
        EXPECT_EQ(watch.Count(uikit::WM_SCREEN_SHOW), step.told ? 1 : 0);
        // before == target covers the repeated step, where the previous screen is also the target.
        EXPECT_TRUE(before == step.target || !before->isVisible());
        EXPECT_EQ(VisibleScreens(), 1);
    }
}

TEST_F(RootWindow, TwoQuickRequestsLeaveOnlyTheSecondScreen)
{
    StartUp();
    // Both codes are posted before the loop runs. The check is that the projects screen is not
    // left visible alongside measurement.
    Post(uikit::WM_GOTO_PROJECTS);
    Post(uikit::WM_GOTO_MEASUREMENT);
    ASSERT_TRUE(SpinUntil([&] { return CVRDCommonBase::GetFrontScreen() == root->Screens().measurement; }));
    Spin(100);
    EXPECT_EQ(VisibleScreens(), 1);
    EXPECT_TRUE(root->Screens().measurement->isVisible());
}

TEST_F(RootWindow, TheHelpRequestRemembersTheReturnScreenAndBackGoesThere)
{
    StartUp();
    Post(uikit::WM_GOTO_PROJECTS);
    ASSERT_TRUE(SpinUntil([&] { return CVRDCommonBase::GetFrontScreen() == root->Screens().projects; }));
    const QString page = shell::HelpPagePath(QString::fromLatin1(shell::kQuickStartGuidePage));
    // The help page is opened by a direct call, not a posted code; it returns 1 here.
    ASSERT_EQ(shell::OpenHelpPage(page), 1);
    auto* help = static_cast<shell::CHtmlViewDlg*>(root->Screens().help.data());
    ASSERT_TRUE(SpinUntil([&] { return help->isVisible() && !help->History().Empty(); }));
    // The help screen's history holds the opened page as its current address.
    EXPECT_EQ(QString::fromStdU16String(help->History().Current().address), page);
    EXPECT_FALSE(root->Screens().projects->isVisible());

    // Closing help goes back to the screen that was in front when help opened, here the projects
    // screen.
    help->Button(shell::CHtmlViewDlg::kCloseButtonId)->click();
    ASSERT_TRUE(SpinUntil([&] { return root->Screens().projects->isVisible(); }));
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(CVRDCommonBase::GetFrontScreen(), root->Screens().projects);
}

TEST_F(RootWindow, TheProjectManagersOptionsItemOpensTheOptionsDialog)
{
    StartUp();
    Post(uikit::WM_GOTO_PROJECTS);
    ASSERT_TRUE(SpinUntil([&] { return CVRDCommonBase::GetFrontScreen() == root->Screens().projects; }));
    QString opened;
    // RunCommand does not return while the dialog is open. So the timer, set first, records the
    // active modal dialog's class and rejects it, letting RunCommand return. If no modal dialog is
    // up after 100 ms, opened stays empty and the check fails.
    QTimer::singleShot(100, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    static_cast<projectmgr::CProjectMgrDlg*>(root->Screens().projects.data())
        ->RunCommand(projectmgr::CProjectMgrDlg::kOptions);
    EXPECT_EQ(opened, QStringLiteral("shell::CProgramOptDlg"));
}

// Whatever is deleted at the end, in the order it went.
class LoggedSensor : public devicelink::CNI2CSensor {
public:
    // Holds a reference to the test's log, which must outlive the sensor. The quit test keeps the
    // log alive until root and the simulator are reset.
    explicit LoggedSensor(std::vector<std::string>& log) : log_(log) {}
    ~LoggedSensor() override { log_.push_back("sensor"); }

private:
    std::vector<std::string>& log_;
};

TEST_F(RootWindow, QuitAndACloseRequestTakeEverythingDownInOrder)
{
    // Runs the whole ending twice: once through the quit code and once through closing the window.
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close request" : "WM_APP_QUIT");
        std::vector<std::string> log;
        // The fixture builds the program's sensor through makeSensor, so its deletion is logged as
        // "sensor".
        common.makeSensor = [&log] { return std::make_unique<LoggedSensor>(log); };
        // Cleared so each pass sees only its own exit code.
        exitCodes.clear();
        StartUp();
        const shell::ProgramScreens& s = root->Screens();
        const std::pair<QWidget*, const char*> screens[] = {
            {s.help, "help"}, {s.sensors, "sensors"}, {s.measurement, "measurement"},
            {s.analysis, "analysis"}, {s.projects, "projects"}};
        for (const auto& [screen, name] : screens)
            QObject::connect(screen, &QObject::destroyed, [&log, name = name] { log.push_back(name); });
        // The monitor runs its wait thread on the logger's live readings.
        ASSERT_TRUE(SpinUntil([&] {
            // A completed pass shows the wait thread is running, so the ending has a live thread
            // to stop.
            return static_cast<monitor::CSensorDlg*>(s.sensors.data())->Monitor().PassCount() > 0;
        }, 5000));

        if (byClose)
            root->close();
        else
            Post(uikit::WM_APP_QUIT);
        ASSERT_TRUE(SpinUntil([&] { return root->IsFinished(); }));
        EXPECT_EQ(exitCodes, std::vector<int>{CVRDMainAppDlg::kExitOk});
        // The screens go in the reverse of their making order, and the sensor goes after all of
        // them.
        EXPECT_EQ(log, (std::vector<std::string>{"projects", "analysis", "measurement", "sensors", "help", "sensor"}));
        EXPECT_FALSE(root->StartupThreadRunning());
        EXPECT_FALSE(CVRDCommonBase::IsInitialised());
        EXPECT_FALSE(CVRDCommonBase::IsKeyFilterEnabled());
        // The pass's root and simulator are torn down so the next StartUp begins from scratch.
        root.reset();
        sim->Stop();
        sim.reset();
    }
}

TEST_F(RootWindow, APlugAndAPullRunTheirBoxesAndTheMonitorIsRefreshed)
{
    // A short poll interval lets the plug and pull be noticed within the waits below.
    pollMs = 100;
    StartLogger();
    StartProgram();
    ASSERT_TRUE(WaitForStartUp());
    const size_t before = shown.size();
    CodeWatch monitor(root->Screens().sensors);
    // The simulator plugs R75 into channel 1. The poll then shows a box of type 0, and a pull
    // later shows type 1.
    sim->Command("plug 1 R75");
    ASSERT_TRUE(SpinUntil([&] { return shown.size() > before; }, 5000));
    EXPECT_EQ(shown[before].type, 0);
    // The monitor is told to refresh once per change: one count after the plug, two after the
    // pull.
    ASSERT_TRUE(SpinUntil([&] { return monitor.Count(uikit::WM_SCREEN_REFRESH) == 1; }, 5000));
    EXPECT_EQ(CVRDCommonBase::GetSensor()->connected(1), 1) << "the box ran detection";

    sim->Command("pull 1");
    ASSERT_TRUE(SpinUntil([&] { return shown.size() > before + 1; }, 5000));
    EXPECT_EQ(shown[before + 1].type, 1);
    ASSERT_TRUE(SpinUntil([&] { return monitor.Count(uikit::WM_SCREEN_REFRESH) == 2; }, 5000));
    EXPECT_EQ(CVRDCommonBase::GetSensor()->connected(1), 0);
    // Polling keeps running after both boxes.
    EXPECT_TRUE(root->TimerRunning(CVRDMainAppDlg::kPollTimer));
}

TEST_F(RootWindow, ALostLoggerEndsTheProgramWithTheMessageInOrder)
{
    pollMs = 50;
    StartUp();
    // AddFault returns true once the simulator has accepted the fault.
    ASSERT_TRUE(sim->AddFault("0x10000011 disconnect"));
    ASSERT_TRUE(SpinUntil([&] { return root->IsFinished(); }, 10000));
    EXPECT_EQ(exitCodes, std::vector<int>{CVRDMainAppDlg::kExitLoggerLost});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().type, uikit::kBoxTypeWaitingNotice);
    EXPECT_EQ(shown.back().first, Text(shell::kTextLoggerLost));
    // The second field is the recording text, one space, then the full path of temp_project.vrd.
    EXPECT_EQ(shown.back().second, Text(shell::kTextRecordingKeptIn) + QLatin1Char(' ') +
                                       QString::fromStdString((dataFolder / "temp_project.vrd").string()));
    // The ending reset the base even though the logger was lost.
    EXPECT_FALSE(CVRDCommonBase::IsInitialised());
}

TEST_F(RootWindow, PcLinkModeShowsItsTextsAndReturnsToTheMonitor)
{
    StartUp();
    Post(uikit::WM_GOTO_PROJECTS);
    ASSERT_TRUE(SpinUntil([&] { return CVRDCommonBase::GetFrontScreen() == root->Screens().projects; }));

    // Entered from the projects screen, so the return to the monitor below is not simply a return
    // to the previous screen.
    Post(uikit::WM_PCSYNC_ENTER);
    ASSERT_TRUE(SpinUntil([&] { return root->InPcSyncMode(); }));
    EXPECT_EQ(root->PcSyncText(), Text(shell::kTextPcSyncReceiving));
    // No screen is shown while the link mode is up.
    EXPECT_EQ(VisibleScreens(), 0);
    EXPECT_TRUE(root->PcSync().event().IsSet()) << "the link's own event";
    EXPECT_TRUE(root->TimerRunning(CVRDMainAppDlg::kPcSyncTimer));

    Post(uikit::WM_PCSYNC_DONE);
    ASSERT_TRUE(SpinUntil([&] { return root->PcSyncText() == Text(shell::kTextPcSyncDone); }));
    // After the done code, both the poll timer and the link timer are stopped.
    EXPECT_FALSE(root->TimerRunning(CVRDMainAppDlg::kPollTimer));
    EXPECT_FALSE(root->TimerRunning(CVRDMainAppDlg::kPcSyncTimer));

    Post(uikit::WM_PCSYNC_LEAVE);
    ASSERT_TRUE(SpinUntil([&] { return root->PcSyncText() == Text(shell::kTextPcSyncLeaving); }));
    // The leaving text is checked while the mode is still on, which is only possible because the
    // loop keeps running during that wait.
    EXPECT_TRUE(root->InPcSyncMode()) << "the leaving text stays a second, without blocking";
    ASSERT_TRUE(SpinUntil([&] { return !root->InPcSyncMode(); }, 3000));
    // Leaving always lands on the monitor, not on the projects screen that was in front before,
    // and polling resumes.
    EXPECT_EQ(CVRDCommonBase::GetFrontScreen(), root->Screens().sensors);
    EXPECT_TRUE(root->Screens().sensors->isVisible());
    EXPECT_TRUE(root->TimerRunning(CVRDMainAppDlg::kPollTimer));
}

TEST(PlovexLogger, ExportsFireEventAndFireEvent2)
{
    // nm -D --defined-only lists the dynamic symbols the library defines.
    const std::string command = "nm -D --defined-only '" PLOVEX_LOGGER_PATH "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string symbols;
    char buffer[4096];
    // Reads until fread returns 0, at the end of nm's output.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        symbols.append(buffer, n);
    // pclose returning 0 means nm exited with status 0.
    ASSERT_EQ(::pclose(pipe), 0) << command;
    // Each pattern needs a T (text) symbol and ends with a newline, so " T FireEvent" alone cannot
    // be matched by the line for FireEvent2.
    EXPECT_NE(symbols.find(" T FireEvent\n"), std::string::npos);
    EXPECT_NE(symbols.find(" T FireEvent2\n"), std::string::npos);
}

}  // namespace
