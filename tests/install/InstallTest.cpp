// The suite installed into an empty prefix: what lands where, the menu entries, and the installed
// programs started from / (where a desktop menu or a terminal starts them) against the simulated
// logger, the firmware tool also as a user who may not write its data folder.
#include "tests/support/HttpFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kWindowWidth = 673;
constexpr int kWindowHeight = 405;

class InstalledSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A space in the prefix, as a technician may choose one: every path must survive it.
        prefix_ = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/corvik suite-XXXXXX"));
        ASSERT_TRUE(prefix_->isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CORVIK_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(CORVIK_BINARY_DIR), QStringLiteral("--prefix"),
                       prefix_->path()});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        prefix_ = nullptr;
    }
    static QString Installed(const QString& relative) { return QDir(prefix_->path()).filePath(relative); }

    // The environment of a program of the installed suite: the simulated logger over TCP, and the
    // user's settings and working folder in the test's own place.
    QProcessEnvironment Environment(int port) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVIK_TRANSPORT"), QStringLiteral("tcp"));
        env.insert(QStringLiteral("CORVIK_DEVICE_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("CORVIK_DEVICE_PORT"), QString::number(port));
        env.insert(QStringLiteral("CORVIK_REGISTRY_DIR"), user_.filePath(QStringLiteral("settings")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), user_.filePath(QStringLiteral("data")));
        return env;
    }
    // The installed simulated logger on a free port; its port.
    int StartLogger()
    {
        devsim_.setProgram(Installed(QStringLiteral("bin/corvik-devsim")));
        devsim_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scenario"),
                              Installed(QStringLiteral("share/corvik/devsim/classroom.ini")), QStringLiteral("-v")});
        devsim_.setWorkingDirectory(QStringLiteral("/"));
        devsim_.setProcessChannelMode(QProcess::MergedChannels);
        devsim_.start();
        if (!devsim_.waitForStarted(10000))
            return 0;
        for (int i = 0; i < 100 && !devsimOut_.contains("listening on"); ++i) {
            devsim_.waitForReadyRead(100);
            devsimOut_ += devsim_.readAllStandardOutput();
        }
        const int at = devsimOut_.indexOf("127.0.0.1:");
        return at < 0 ? 0 : devsimOut_.mid(at + 10).split('\n').front().trimmed().toInt();
    }
    // What the simulated logger logged so far (its -v log, merged into its output).
    QByteArray LoggerLog()
    {
        devsim_.waitForReadyRead(50);
        devsimLog_ += devsim_.readAllStandardOutput();
        return devsimLog_;
    }
    void TearDown() override
    {
        for (QProcess* process : {&program_, &devsim_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    static QTemporaryDir* prefix_;
    QTemporaryDir user_;
    QProcess devsim_;
    QProcess program_;
    QByteArray devsimOut_;
    QByteArray devsimLog_;
};

QTemporaryDir* InstalledSuite::prefix_ = nullptr;

TEST_F(InstalledSuite, HoldsTheProgramsTheLibraryTheDataAndTheRuleButNothingARunLeft)
{
    for (const char* program : {"bin/PlovexLogger", "bin/CorvikFirmwareUpgrade", "bin/corvik-devsim", "bin/xlhost"}) {
        const QFileInfo info(Installed(QString::fromLatin1(program)));
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
    }
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("lib/libVRDExcelAddInApp.so"))).isFile());
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("lib/udev/rules.d/60-corvik-logger.rules"))).isFile());
    for (const char* data : {"sensor_korean.xml", "CorvikUpgradeString.xml", "report.html",
                             "Corvik_Language_win32_korean.rcc", "bitmap_corvik_win32.rcc", "PlovexLogger_bitmaps.rcc",
                             "VRDExcelAddInApp_bitmaps.rcc", "CorvikFirmwareUpgrade_bitmaps.rcc",
                             "Sensors/Quick Start Guide.html"})
        EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("share/corvik/") + QString::fromLatin1(data))).isFile()) << data;

    QStringList leftovers;
    for (QDirIterator it(prefix_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QStringLiteral("temp_project")) || name.endsWith(QStringLiteral(".lock")) ||
            (name.endsWith(QStringLiteral(".ini")) && !it.filePath().contains(QStringLiteral("/devsim/"))) ||
            name.endsWith(QStringLiteral(".bin")) || name.endsWith(QStringLiteral(".csv")))
            leftovers << it.filePath();
    }
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

// The keys of a desktop entry's main group.
std::map<QString, QString> DesktopEntry(const QString& path)
{
    std::map<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMain = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inMain = line == QStringLiteral("[Desktop Entry]");
        else if (const qsizetype eq = line.indexOf(u'='); inMain && eq > 0)
            keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

// The menu's view of the install: an entry for each program a teacher starts, in the desktop's
// categories for school science, each running its installed program and showing an icon of ours.
TEST_F(InstalledSuite, TheMenuEntriesRunTheInstalledProgramsAndShowTheirIcons)
{
    for (const char* program : {"PlovexLogger", "CorvikFirmwareUpgrade"}) {
        SCOPED_TRACE(program);
        const QString path = Installed(QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(program)));
        auto keys = DesktopEntry(path);
        ASSERT_FALSE(keys.empty()) << path.toStdString();
        EXPECT_EQ(keys["Type"], QStringLiteral("Application"));
        EXPECT_FALSE(keys["Name"].isEmpty());
        EXPECT_FALSE(keys["Comment"].isEmpty());
        // The prefix's space makes the path a quoted one.
        const QString runs = Installed(QStringLiteral("bin/") + QLatin1String(program));
        EXPECT_EQ(keys["Exec"], u'"' + runs + u'"');
        EXPECT_TRUE(QFileInfo(runs).isExecutable());
        const QStringList categories = keys["Categories"].split(u';', Qt::SkipEmptyParts);
        EXPECT_TRUE(categories.contains(QStringLiteral("Education")) && categories.contains(QStringLiteral("Science")));
        const QString icon = Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(keys["Icon"]));
        QFile svg(icon);
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << icon.toStdString();
        EXPECT_TRUE(svg.readAll().contains("<svg"));
    }
}

TEST_F(InstalledSuite, TheMenuEntriesPassTheDesktopFileValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils; scripts/setup-deps installs it)";
    for (const char* program : {"PlovexLogger", "CorvikFirmwareUpgrade"}) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator,
                       {Installed(QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(program)))});
        ASSERT_TRUE(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll();
        EXPECT_EQ(validate.exitCode(), 0) << program << ": " << said.toStdString();
        EXPECT_FALSE(said.contains("error")) << program << ": " << said.toStdString();
    }
}

TEST_F(InstalledSuite, TheMeasurementProgramStartedFromTheRootFindsItsDataAndPollsTheLogger)
{
    const int port = StartLogger();
    ASSERT_GT(port, 0) << devsimOut_.toStdString();
    program_.setProcessEnvironment(Environment(port));
    program_.setWorkingDirectory(QStringLiteral("/"));
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(Installed(QStringLiteral("bin/PlovexLogger")), {});
    ASSERT_TRUE(program_.waitForStarted(10000));

    // Start-up asks the logger's version; then, with the monitor up, the program keeps asking the
    // state of the sensors once a second. Several more questions after a quiet spell: it polls.
    const auto commands = [this] { return LoggerLog().count("command "); };
    int settled = -1;
    for (int i = 0; i < 300 && program_.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        const int now = int(commands());
        if (now > 0 && i >= 50) {
            settled = now;
            break;
        }
    }
    ASSERT_EQ(program_.state(), QProcess::Running) << program_.readAll().toStdString();
    ASSERT_GT(settled, 0) << "the program never reached the logger";
    for (int i = 0; i < 60 && commands() < settled + 3; ++i)
        QThread::msleep(100);
    EXPECT_GE(commands(), settled + 3) << LoggerLog().right(2000).toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running) << program_.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/temp_project.vrd.lock")));
}

// The firmware tool's window, grabbed from an X display of its own after `steps` (shell commands
// run while the tool is up; by default a wait for its start-up to draw it); a null picture when
// there is no Xvfb on this machine. `command` starts the tool, from /. The display takes clients
// of any user, so that the tool may run as another one.
QImage FirmwareWindow(const QStringList& command, const QString& pictureName, const QProcessEnvironment& env,
                      const QString& steps = QStringLiteral("sleep 3"))
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        return {};
    QDir().mkpath(QStringLiteral(CORVIK_PICTURE_DIR));
    const QString picture = QDir(QStringLiteral(CORVIK_PICTURE_DIR)).filePath(pictureName);
    QFile::remove(picture);
    const QString script =
        QStringLiteral("grab=$1; picture=$2; shift 2; cd / && \"$@\" & tool=$!; ") + steps +
        QStringLiteral("; for i in 1 2 3 4 5 6 7; do \"$grab\" \"$picture\" && break; sleep 1; done; kill $tool");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment shown = env;
    shown.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.setProcessEnvironment(shown);
    run.start(xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                   QStringLiteral("-ac -screen 0 1024x768x24 -br"), QStringLiteral("sh"),
                                   QStringLiteral("-c"), script, QStringLiteral("sh"),
                                   QStringLiteral(CORVIK_SCREEN_GRAB), picture} + command);
    if (!run.waitForFinished(90000))
        run.kill();
    const QImage screen(picture);
    if (screen.isNull())
        return {};
    // The window on the black root: the box around what is not black.
    QRect window;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if ((screen.pixel(x, y) & 0xFFFFFF) != 0)
                window |= QRect(x, y, 1, 1);
        }
    }
    const QImage cropped = screen.copy(window);
    cropped.save(picture);
    return cropped;
}

// The environment of a firmware tool with no logger: nothing to wait for at start.
QProcessEnvironment WithoutLogger()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVIK_DEVICE_PORT"), QStringLiteral("1"));
    return env;
}

// The share of a button's area that is not white.
double NonWhite(const QImage& window, const QRect& button)
{
    int count = 0;
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x)
            count += (window.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    }
    return double(count) / double(button.width() * button.height());
}

const QRect kButtons[] = {QRect(31, 58, 160, 100), QRect(31, 175, 160, 100), QRect(31, 304, 160, 78)};

TEST_F(InstalledSuite, TheFirmwareToolStartedFromTheRootDrawsItsButtons)
{
    const QImage window = FirmwareWindow({Installed(QStringLiteral("bin/CorvikFirmwareUpgrade"))},
                                         QStringLiteral("install-firmware-from-root.png"), WithoutLogger());
    if (window.isNull())
        GTEST_SKIP() << "no X display to grab (xvfb-run)";
    ASSERT_EQ(window.size(), QSize(kWindowWidth, kWindowHeight));
    for (const QRect& button : kButtons)
        EXPECT_GT(NonWhite(window, button), 0.5) << button.y();
}

TEST_F(InstalledSuite, AFirmwareToolWithoutItsDataStillShowsItsButtonsAndSaysWhy)
{
    // The executable alone, far from any data folder.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(QStringLiteral("bin")));
    const QString lonely = QDir(elsewhere.path()).filePath(QStringLiteral("bin/CorvikFirmwareUpgrade"));
    ASSERT_TRUE(QFile::copy(Installed(QStringLiteral("bin/CorvikFirmwareUpgrade")), lonely));
    const QImage window =
        FirmwareWindow({lonely}, QStringLiteral("install-firmware-without-data.png"), WithoutLogger());
    if (window.isNull())
        GTEST_SKIP() << "no X display to grab (xvfb-run)";
    ASSERT_EQ(window.size(), QSize(kWindowWidth, kWindowHeight));
    for (const QRect& button : kButtons)
        EXPECT_GT(NonWhite(window, button), 0.5) << button.y();
    // The notice fills the text area.
    EXPECT_GT(NonWhite(window, QRect(250, 70, 390, 230)), 0.01);
}

// An image of one bank with its version, as the firmware server hands it out.
QByteArray FirmwareImage(char bank, uint32_t version)
{
    QByteArray image(3000, '\x11');
    const char head[] = {bank, bank, '\x5A', '\x5A', char(version), char(version >> 8), char(version >> 16),
                         char(version >> 24)};
    image.replace(16, 8, QByteArray(head, 8));
    return image;
}

// An installed copy whose data folder its user may not write (a package under /usr): the tool
// keeps the pair it downloads in the user's own folder. As root, which writes anywhere, the tool
// runs as an ordinary user; as anyone else, the data folder is made read-only.
TEST_F(InstalledSuite, TheFirmwareToolOfAReadOnlyInstallDownloadsIntoTheUsersFolder)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const bool root = ::geteuid() == 0;
    if (xdotool.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press the tool's download button";
    if (root && setpriv.isEmpty())
        GTEST_SKIP() << "as root, setpriv is needed to run the tool as an ordinary user";

    HttpFixture server;
    const QByteArray a = FirmwareImage('\xAA', 20240101), b = FirmwareImage('\xBB', 20240101);
    server.Serve("/corvik_upgrade/Corvik_Firmware_AppA.bin", {200, a.toStdString()});
    server.Serve("/corvik_upgrade/Corvik_Firmware_AppB.bin", {200, b.toStdString()});
    const int port = StartLogger();
    ASSERT_GT(port, 0) << devsimOut_.toStdString();

    QTemporaryDir home;
    const QString data = Installed(QStringLiteral("share/corvik"));
    QStringList command{Installed(QStringLiteral("bin/CorvikFirmwareUpgrade"))};
    constexpr uid_t kNobody = 65534;
    if (root) {
        // The user reaches the install as any user reaches /usr, and owns only its home.
        const auto open = QFile::permissions(prefix_->path()) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                          QFile::ExeGroup;
        ASSERT_TRUE(QFile::setPermissions(prefix_->path(), open));
        ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody), 0);
        command = QStringList{setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")} + command;
        // A temporary folder inside one that user may not enter (TMPDIR under /root) hides both.
        QProcess reach;
        reach.start(setpriv, command.mid(1, 3) + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                            QStringLiteral("test -x \"$1\" && test -w \"$2\""),
                                                            QStringLiteral("sh"), command.last(), home.path()});
        if (!reach.waitForFinished(10000) || reach.exitCode() != 0)
            GTEST_SKIP() << "an ordinary user cannot reach the temporary folders " << prefix_->path().toStdString();
    } else {
        ASSERT_TRUE(
            QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    }
    QProcessEnvironment env = Environment(port);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("CORVIK_FIRMWARE_SERVER"), QString::fromStdString(server.Server()));
    const QString kept = QDir(home.path()).filePath(QStringLiteral(".local/share/corvik"));
    // The download button takes clicks once the logger answered: pressed each second until the
    // pair is there (a press on a disabled button, or during the download, does nothing).
    const QString steps = QStringLiteral(
        "w=$(timeout 20 \"%1\" search --sync --name '^Corvik Upgrade$' | head -n 1); "
        "for i in $(seq 1 20); do \"%1\" mousemove --window \"$w\" 111 225 click 1; sleep 1; "
        "[ -f \"%2/Corvik_Firmware_AppB.bin\" ] && break; done; sleep 1")
                              .arg(xdotool, kept);
    const QImage window = FirmwareWindow(command, QStringLiteral("install-firmware-user-folder.png"), env, steps);
    if (!root)
        QFile::setPermissions(data, QFile::permissions(data) | QFile::WriteOwner);

    EXPECT_EQ(server.Requests().size(), 2u);
    QFile keptA(QDir(kept).filePath(QStringLiteral("Corvik_Firmware_AppA.bin")));
    QFile keptB(QDir(kept).filePath(QStringLiteral("Corvik_Firmware_AppB.bin")));
    ASSERT_TRUE(keptA.open(QIODevice::ReadOnly) && keptB.open(QIODevice::ReadOnly)) << kept.toStdString();
    EXPECT_EQ(keptA.readAll(), a);
    EXPECT_EQ(keptB.readAll(), b);
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("Corvik_Firmware_AppA.bin"))));
    EXPECT_EQ(window.size(), QSize(kWindowWidth, kWindowHeight));
}

}  // namespace
