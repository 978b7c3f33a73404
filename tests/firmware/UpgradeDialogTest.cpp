/*
 * Tests the firmware upgrade window offscreen against the simulated logger. A chooser stands in
 * for the file dialog, and mouse and key clicks go to the real buttons. Open builds a window,
 * shows it and waits for its flow's start-up; tests with special options build the window
 * themselves in the same way. The tests check geometry, which buttons are enabled, the status and
 * info texts, and the progress bar through writes, downloads, a pulled cable and a logger plugged
 * in late. Several save screenshots into the build folder.
 */
#include "firmware/CCorvikFirmwareUpgradeDlg.h"

#include "FlowTestSupport.h"
#include "tests/support/HttpFixture.h"

#include "uikit/button/CButtonST.h"

#include <QCloseEvent>
#include <QLabel>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace firmware;
using fwtest::FlowRig;
using fwtest::ImageFolder;
using fwtest::Logger;

namespace {

// The real window against the simulated logger, offscreen, with a chooser that answers for the
// user.
class UpgradeDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<CCorvikFirmwareUpgradeDlg> Open(QString chosen)
    {
        CCorvikFirmwareUpgradeDlg::Options o;
        o.flow = FlowRig::DefaultOptions();
        o.pictureSet = QStringLiteral(CORVIK_DATA_DIR "/") + QString::fromLatin1(uikit::kFirmwareBitmapsName);
        // Counts each call and returns the fixed answer; an empty answer is how a test cancels the
        // chooser.
        o.chooser = [this, chosen](QWidget*, const QString&) {
            ++chooserCalls_;
            return chosen;
        };
        auto dialog = std::make_unique<CCorvikFirmwareUpgradeDlg>(firmware::FlatUpgradeDevice(), o);
        dialog->show();
        EXPECT_TRUE(fwtest::WaitUntil([&] { return dialog->Flow().StartupDone(); }));
        return dialog;
    }

    // The window as it looks now, kept with the test's pictures.
    static void SavePicture(QWidget& window, const char* name)
    {
        const QString folder = QStringLiteral(CORVIK_BINARY_DIR "/pictures");
        // Creates the picture folder if it is missing; the ASSERT fails the test if the image
        // cannot be saved.
        QDir().mkpath(folder);
        ASSERT_TRUE(window.grab().save(folder + u'/' + QLatin1String(name)));
    }

    FlowRig rig_{Logger(0, 41)};
    int chooserCalls_ = 0;
};

}  // namespace

TEST_F(UpgradeDialogTest, ChosenPairIsWrittenOnTheTimerAndTheWindowWaitsForIt)
{
    ImageFolder images(5000);
    auto dialog = Open(images.PathA());
    EXPECT_EQ(dialog->size(), QSize(673, 405));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Corvik Upgrade"));
    uikit::CButtonST* open = dialog->Button(UpgradeFlow::kOpenButton);
    uikit::CButtonST* upgrade = dialog->Button(UpgradeFlow::kUpgradeButton);
    EXPECT_EQ(open->geometry(), QRect(31, 58, 160, 100));
    EXPECT_EQ(upgrade->geometry(), QRect(31, 304, 160, 78));
    EXPECT_EQ(dialog->Progress()->geometry(), QRect(240, 350, 400, 30));
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(dialog->Button(UpgradeFlow::kDownloadButton)->isEnabled());
    EXPECT_FALSE(upgrade->isEnabled());
    // The disabled button also shows its disabled picture, not just a greyed-out state.
    EXPECT_EQ(upgrade->CurrentSlot(), uikit::CButtonST::kSlotDisabled);

    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(chooserCalls_, 1);
    ASSERT_TRUE(upgrade->isEnabled());
    QTest::mouseClick(upgrade, Qt::LeftButton);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(upgrade->isEnabled());
    // Neither Escape nor closing ends the window in the middle of a write.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    QCloseEvent close;
    QCoreApplication::sendEvent(dialog.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(fwtest::WaitUntil([&] { return !dialog->Flow().Writing(); }, 5000));
    EXPECT_EQ(dialog->Flow().StatusText(), dialog->Flow().Text(7));
    EXPECT_EQ(rig_.Sim().Device().Verdict().image, images.a);
    // The bar ends at 3.
    EXPECT_EQ(dialog->Progress()->value(), 3);
    EXPECT_FALSE(upgrade->isEnabled());
    // After a finished write the same pair cannot be written again without a new choice.
    EXPECT_TRUE(open->isEnabled());

    const QImage picture = dialog->grab().toImage();
    EXPECT_EQ(picture.size(), QSize(673, 405));
    picture.save(QStringLiteral(CORVIK_BINARY_DIR "/firmware_upgrade_done.png"));

    // With the write over, Escape closes the window.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UpgradeDialogTest, ACancelledChooserChangesNothing)
{
    auto dialog = Open(QString());
    QTest::mouseClick(dialog->Button(UpgradeFlow::kOpenButton), Qt::LeftButton);
    EXPECT_EQ(chooserCalls_, 1);
    // A cancelled choice sets no info text and does not enable writing.
    EXPECT_TRUE(dialog->Flow().InfoText().isEmpty());
    EXPECT_FALSE(dialog->Button(UpgradeFlow::kUpgradeButton)->isEnabled());
}

TEST_F(UpgradeDialogTest, TheAboutBoxNamesTheToolAndItsVersion)
{
    auto dialog = Open(QString());
    QDialog* about = dialog->ShowAbout();
    ASSERT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About CorvikFirmwareUpgrade"));
    const auto labels = about->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("CorvikFirmwareUpgrade, Version 1.0"));
    about->accept();
    EXPECT_FALSE(about->isVisible());
}

// A cable pulled mid-write and a logger that stays away: the next press says what to do, and the
// progress bar of the failed write does not stay behind.
TEST_F(UpgradeDialogTest, APressAfterThePulledCableSaysToReconnectTheLogger)
{
    ImageFolder images(5000);
    auto dialog = Open(images.PathA());
    uikit::CButtonST* open = dialog->Button(UpgradeFlow::kOpenButton);
    uikit::CButtonST* upgrade = dialog->Button(UpgradeFlow::kUpgradeButton);
    QTest::mouseClick(open, Qt::LeftButton);
    // The fault makes the simulated logger drop the link during the write; the write ends with
    // message 6.
    ASSERT_TRUE(rig_.Sim().AddFault("0x1000001F disconnect"));
    QTest::mouseClick(upgrade, Qt::LeftButton);
    ASSERT_TRUE(fwtest::WaitUntil([&] { return !dialog->Flow().Writing(); }, 5000));
    EXPECT_EQ(dialog->Flow().StatusText(), dialog->Flow().Text(6));
    // The logger stays gone, so the next write cannot reach it.
    rig_.Sim().Stop();

    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(upgrade->isEnabled());
    QTest::mouseClick(upgrade, Qt::LeftButton);
    // The bar of the failed write is reset when the new write starts.
    EXPECT_EQ(dialog->Progress()->value(), 0);
    ASSERT_TRUE(fwtest::WaitUntil([&] { return dialog->Flow().StatusText() == dialog->Flow().Text(12); }, 5000));
    // Upgrade stays enabled so the user can try again once the logger is back.
    EXPECT_TRUE(upgrade->isEnabled());

    const QImage picture = dialog->grab().toImage();
    picture.save(QStringLiteral(CORVIK_BINARY_DIR "/firmware_reconnect_logger.png"));
}

// Started without a logger, the window keeps looking: the logger plugged in later turns the
// buttons on without a restart.
TEST_F(UpgradeDialogTest, ALoggerPluggedInAfterStartTurnsTheButtonsOn)
{
    // Stopped before the window opens, so its start-up finds no logger.
    rig_.Sim().Stop();
    auto dialog = Open(QString());
    uikit::CButtonST* open = dialog->Button(UpgradeFlow::kOpenButton);
    EXPECT_FALSE(open->isEnabled());
    devsim::testing::InProcessDevsim late(Logger(0, 41));
    std::string error;
    ASSERT_TRUE(late.Start(error)) << error;
    late.PointDriverHere();
    // Four look periods give the window's periodic search time to find the new logger.
    ASSERT_TRUE(fwtest::WaitUntil([&] { return open->isEnabled(); }, 4 * UpgradeFlow::kLoggerLookMs));
    EXPECT_TRUE(dialog->Button(UpgradeFlow::kDownloadButton)->isEnabled());
}

// After a good upgrade, a slow download says it is under way over a busy bar; when it fails, only
// its failure is shown.
TEST_F(UpgradeDialogTest, ADownloadAfterAnUpgradeShowsItselfAndThenOnlyItsOwnOutcome)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    HttpFixture http;
    const auto a = fwtest::MakeImage(6000, 0, 20240101, 100, 7);
    // A 2000-byte cut with the stall flag set on bank A; with the 1000 ms transfer timeout the
    // download fails after a noticeable delay.
    http.Serve("/corvik_upgrade/Corvik_Firmware_AppA.bin", {200, std::string(a.begin(), a.end()), 2000, true});
    QTemporaryDir downloads;
    ImageFolder images(5000);
    CCorvikFirmwareUpgradeDlg::Options o;
    o.flow = FlowRig::DefaultOptions();
    o.flow.server = QString::fromStdString(http.Server());
    o.flow.downloadFolder = downloads.path();
    o.flow.transferTimeoutMs = 1000;
    o.pictureSet = QStringLiteral(CORVIK_DATA_DIR "/") + QString::fromLatin1(uikit::kFirmwareBitmapsName);
    o.chooser = [&](QWidget*, const QString& folder) {
        // The chooser is handed the download folder as its starting folder.
        EXPECT_EQ(folder, downloads.path());
        return images.PathA();
    };
    CCorvikFirmwareUpgradeDlg dialog(firmware::FlatUpgradeDevice(), o);
    dialog.show();
    ASSERT_TRUE(fwtest::WaitUntil([&] { return dialog.Flow().StartupDone(); }));
    QTest::mouseClick(dialog.Button(UpgradeFlow::kOpenButton), Qt::LeftButton);
    QTest::mouseClick(dialog.Button(UpgradeFlow::kUpgradeButton), Qt::LeftButton);
    ASSERT_TRUE(fwtest::WaitUntil([&] { return !dialog.Flow().Writing(); }, 5000));
    ASSERT_EQ(dialog.Flow().StatusText(), dialog.Flow().Text(7));

    QTest::mouseClick(dialog.Button(UpgradeFlow::kDownloadButton), Qt::LeftButton);
    // While the download runs, the status shows message 14 and the bar is in busy mode, with a
    // maximum of 0.
    EXPECT_EQ(dialog.Flow().StatusText(), dialog.Flow().Text(14));
    EXPECT_EQ(dialog.Progress()->maximum(), 0);  // busy
    SavePicture(dialog, "firmware_downloading.png");
    ASSERT_TRUE(fwtest::WaitUntil([&] { return !dialog.Flow().Downloading(); }, 10000));
    EXPECT_EQ(dialog.Flow().InfoText(), dialog.Flow().Text(10));
    // The upgrade's message 7 is gone. The status is empty, the failure is shown as info, and the
    // bar is back to a normal range at 0.
    EXPECT_TRUE(dialog.Flow().StatusText().isEmpty());
    EXPECT_EQ(dialog.Progress()->value(), 0);
    EXPECT_GT(dialog.Progress()->maximum(), 0);
    SavePicture(dialog, "firmware_download_failed.png");

    // A new choice clears an outcome the same way.
    QTest::mouseClick(dialog.Button(UpgradeFlow::kOpenButton), Qt::LeftButton);
    QTest::mouseClick(dialog.Button(UpgradeFlow::kUpgradeButton), Qt::LeftButton);
    ASSERT_TRUE(fwtest::WaitUntil([&] { return !dialog.Flow().Writing(); }, 5000));
    QTest::mouseClick(dialog.Button(UpgradeFlow::kOpenButton), Qt::LeftButton);
    // Choosing a pair clears the earlier write's status and resets the bar.
    EXPECT_TRUE(dialog.Flow().StatusText().isEmpty());
    EXPECT_EQ(dialog.Progress()->value(), 0);
}

// Nowhere to keep a download: the window names the folder and blames no server.
TEST_F(UpgradeDialogTest, ADownloadWithNowhereToKeepItNamesTheFolder)
{
    QTemporaryDir scratch;
    fwtest::WriteFile(scratch.filePath("plain_file"), {1});
    CCorvikFirmwareUpgradeDlg::Options o;
    o.flow = FlowRig::DefaultOptions();
    o.flow.downloadFolder = scratch.filePath("no_such_folder");
    // The user folder lies under a regular file, so it can be neither used nor created.
    o.flow.userFolder = scratch.filePath("plain_file/.local/share/corvik");
    o.pictureSet = QStringLiteral(CORVIK_DATA_DIR "/") + QString::fromLatin1(uikit::kFirmwareBitmapsName);
    CCorvikFirmwareUpgradeDlg dialog(firmware::FlatUpgradeDevice(), o);
    dialog.show();
    ASSERT_TRUE(fwtest::WaitUntil([&] { return dialog.Flow().StartupDone(); }));
    QTest::mouseClick(dialog.Button(UpgradeFlow::kDownloadButton), Qt::LeftButton);
    // Message 13 is followed by the user folder's path on a new line, so the user sees which
    // folder to fix.
    EXPECT_EQ(dialog.Flow().InfoText(), dialog.Flow().Text(13) + u'\n' + o.flow.userFolder);
    EXPECT_TRUE(dialog.Button(UpgradeFlow::kDownloadButton)->isEnabled());
    SavePicture(dialog, "firmware_download_nowhere.png");
}
