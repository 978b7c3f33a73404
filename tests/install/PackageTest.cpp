// The Debian package cpack makes of the build: the install under /usr with the udev rule where
// Debian keeps it, menu entries that run /usr/bin's programs, and the dependencies read off the
// libraries the programs link.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What program said on stdout, with exit code 0; empty and a failure otherwise.
QByteArray Output(const QString& program, const QStringList& arguments, const QString& folder = {},
                  int timeoutMs = 60000)
{
    // Runs the program synchronously; stdout and stderr stay separate, so only stdout is returned
    // and stderr appears only in a failure message.
    QProcess run;
    if (!folder.isEmpty())
        run.setWorkingDirectory(folder);
    run.start(program, arguments);
    // waitForFinished is false on a time-out or a failed start; the expectation then fails but the
    // function still returns whatever stdout came, so callers go on with partial output.
    const bool ended = run.waitForFinished(timeoutMs);
    const QByteArray out = run.readAllStandardOutput();
    // Only the last 3000 bytes of stdout go into the message, which keeps a long cpack log from
    // burying stderr.
    EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        << program.toStdString() << ": " << out.right(3000).toStdString() << run.readAllStandardError().toStdString();
    return out;
}

TEST(DebianPackage, HoldsTheInstallUnderUsrAndDependsOnTheLinkedLibraries)
{
    // dpkg-deb reads the package below; without either tool the test is skipped, not failed.
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (dpkg-dev; scripts/setup-deps installs it)";
    }
    QTemporaryDir out;
    // cpack writes into the temporary folder, which is also its working folder; the limit is
    // 600000 ms, ten minutes, for the whole packaging run.
    Output(QStringLiteral(CORVIK_CPACK_COMMAND),
           {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
            QStringLiteral(CORVIK_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()},
           out.path(), 600000);
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one package is expected: with two, which one gets checked would be arbitrary.
    ASSERT_EQ(debs.size(), 1) << debs.join(u' ').toStdString();
    const QString deb = QDir(out.path()).filePath(debs.front());

    const QString files = QString::fromUtf8(Output(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}));
    // A path must be followed by a space or a newline, so "./usr/bin/xlhost" is not satisfied by a
    // longer name such as "./usr/bin/xlhost2".
    for (const char* file :
         {"./usr/bin/PlovexLogger", "./usr/bin/CorvikFirmwareUpgrade", "./usr/bin/corvik-devsim", "./usr/bin/xlhost",
          "./usr/lib/libVRDExcelAddInApp.so", "./usr/lib/udev/rules.d/60-corvik-logger.rules",
          "./usr/share/applications/PlovexLogger.desktop", "./usr/share/applications/CorvikFirmwareUpgrade.desktop",
          "./usr/share/icons/hicolor/scalable/apps/corvik-plovexlogger.svg",
          "./usr/share/icons/hicolor/scalable/apps/corvik-firmware-upgrade.svg", "./usr/share/corvik/sensor_korean.xml",
          "./usr/share/corvik/CorvikUpgradeString.xml", "./usr/share/corvik/CorvikFirmwareUpgrade_bitmaps.rcc"})
        EXPECT_TRUE(files.contains(QLatin1String(file) + u' ') || files.contains(QLatin1String(file) + u'\n')) << file;
    // Mode, owner, size, day and time, then the path (which may hold spaces).
    const QRegularExpression listed(QStringLiteral("^\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(.+)$"));
    for (const QString& line : files.split(u'\n', Qt::SkipEmptyParts)) {
        // A line the pattern does not match captures an empty string, which fails below, so an
        // unexpected listing format is reported rather than skipped.
        const QString path = listed.match(line).captured(1);
        // The archive root "./" is the only entry allowed outside ./usr/.
        EXPECT_TRUE(path == QStringLiteral("./") || path.startsWith(QStringLiteral("./usr/"))) << line.toStdString();
    }

    const QString depends = QString::fromUtf8(
        Output(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")}));
    // Substring checks, so a version or suffix after each name in Depends still matches.
    for (const char* package : {"libqt6core6", "libqt6widgets6", "libqt6network6", "libusb-1.0-0", "libpugixml",
                                "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.contains(QLatin1String(package))) << package << " not in " << depends.toStdString();
    // With several fields asked for, dpkg-deb prints each as "Name: value", hence the search for
    // "Maintainer: ".
    const QString fields = QString::fromUtf8(Output(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb,
                                                                                QStringLiteral("Maintainer"),
                                                                                QStringLiteral("Description")}));
    EXPECT_TRUE(fields.contains(QStringLiteral("Maintainer: ")) && fields.contains(QStringLiteral("Corvik logger")))
        << fields.toStdString();

    // The entries in the package run the programs where the package puts them.
    QTemporaryDir unpacked;
    Output(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, unpacked.path()});
    for (const char* program : {"PlovexLogger", "CorvikFirmwareUpgrade"}) {
        QFile entry(unpacked.filePath(QStringLiteral("usr/share/applications/%1.desktop").arg(QLatin1String(program))));
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << program;
        // Newlines on both sides require a whole Exec line naming exactly /usr/bin/<program> with
        // no arguments; an Exec on the file's first line would not match.
        EXPECT_TRUE(entry.readAll().contains("\nExec=/usr/bin/" + QByteArray(program) + "\n")) << program;
    }
}

}  // namespace
