/*
 * Drives the real message box modally through CVRDCommonBase and checks each type's texts,
 * buttons, result codes and timers. HeldDetection stands in for detection and blocks until the
 * test releases it or the sensor asks it to abort. Script runs steps on a 5 ms timer inside the
 * box's own event loop, each once its condition holds and in the order added. BoxTimers filters
 * the box's timer events, so a test can tell whether the box ended by its own timer. Each test
 * queues steps, then calls RunMessageBox or ShowMessageBox, and checks the returned code and
 * Script::Done once it returns.
 */
#include "ToolkitTestSupport.h"

#include "platform/Event.h"
#include "uikit/button/CButtonST.h"
#include "uikit/events/ScreenEvent.h"
#include "uikit/events/ScreenMessages.h"
#include "uikit/msgbox/MessageBoxRules.h"
#include "uikit/resources/DataFolder.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

using uikit::CMessageBoxDlg;
using uikit::CVRDCommonBase;

// Detection that waits for the test's word, giving up when asked to stop.
struct HeldDetection {
    // Manual reset: once set, the event stays set, so this detection and any later one in the same
    // test pass straight through.
    platform::Event release{platform::Event::Kind::ManualReset};
    std::atomic<bool> started{false};
    std::atomic<bool> aborted{false};
    // The result and text are handed back once detection is released. If effect is set, it changes
    // the sensor first.
    int32_t result = 1;
    std::u16string text;
    std::function<void(devicelink::CNI2CSensor&)> effect;

    uikit::MessageBoxServices::Detection Make()
    {
        return [this](devicelink::CNI2CSensor& sensor, std::u16string& out) -> int32_t {
            started = true;
            // The wait runs in 5 ms slices, so an abort request is seen within one slice. It then
            // returns −1 and records that it aborted.
            while (!release.Wait(5)) {
                if (sensor.DetectionAbortRequested()) {
                    aborted = true;
                    return -1;
                }
            }
            if (effect)
                effect(sensor);
            out = text;
            return result;
        };
    }
};

// Steps run on the event loop while a modal box is up, each once its condition holds.
class Script {
public:
    Script()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Steps run strictly in order: a later step waits, even if its condition holds, until
            // every earlier one has run. The action is copied and the index advanced before it
            // runs. An action that adds steps or spins a nested event loop therefore neither
            // invalidates the reference nor runs its own step again.
            while (next_ < steps_.size() && steps_[next_].first()) {
                auto action = steps_[next_].second;
                ++next_;
                action();
            }
        });
        // The timer fires inside whichever event loop is running, including the modal box's, so
        // steps run while RunMessageBox is blocked.
        timer_.start(5);
    }
    void When(std::function<bool()> condition, std::function<void()> action)
    {
        steps_.emplace_back(std::move(condition), std::move(action));
    }
    bool Done() const { return next_ == steps_.size(); }

private:
    QTimer timer_;
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
    size_t next_ = 0;
};

// The box's window timers as the event loop knows them: which one of a period runs, and which have
// fired since the watch began. A box that ends by itself ends on its timer, whatever the time.
class BoxTimers : public QObject {
public:
    // Watches `box` from now on; the id of its running timer of `periodMs`, 0 when none runs.
    int Watch(QObject* box, int periodMs)
    {
        // The filter goes in before the lookup, so every timer event from here on is recorded. The
        // first registered timer with the asked period is taken.
        box->installEventFilter(this);
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(box)) {
            if (timer.interval == periodMs)
                return timer.timerId;
        }
        return 0;
    }
    // Id 0 means no timer of that period was found, and it never counts as fired.
    bool Fired(int id) const { return id != 0 && std::find(fired_.begin(), fired_.end(), id) != fired_.end(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            fired_.push_back(static_cast<QTimerEvent*>(event)->timerId());
        // Returning false passes every event on, so the box still gets its own timers.
        return false;
    }

private:
    std::vector<int> fired_;
};

class MessageBoxTest : public toolkittest::CommonServicesTest {
protected:
    // Every box built with the common services detects through held_.
    void AddServices(uikit::CommonServices& services) override { services.messageBox.detect = held_.Make(); }
    void SetUp() override
    {
        CommonServicesTest::SetUp();
    }
    void TearDown() override
    {
        // Releasing here lets a worker still blocked after a failed test finish before the base
        // tears the services down.
        held_.release.Set();
        CommonServicesTest::TearDown();
    }
    // The box currently up, or null when none is.
    static CMessageBoxDlg* Box() { return CVRDCommonBase::GetMessageBox(); }
    std::function<bool()> Started()
    {
        // True once the box exists and its worker has entered detection.
        return [this] { return Box() && held_.started; };
    }
    static std::function<bool()> TypeIs(int type)
    {
        return [type] { return Box() && Box()->Type() == type; };
    }

    HeldDetection held_;
    Script script_;
};

// The effect marks channels 0 and 2 connected and names them. The list then shows four lines, A to
// D, with names only on the connected ones.
TEST_F(MessageBoxTest, SensorsFoundListTheChannelsAndCloseAfterASecond)
{
    held_.effect = [](devicelink::CNI2CSensor& sensor) {
        sensor.connected(0) = 1;
        platform::CopyToField(sensor.channel(0).name, u"Pressure");
        sensor.connected(2) = 1;
        platform::CopyToField(sensor.channel(2).name, u"Humidity");
    };
    QString list, under;
    BoxTimers timers;
    int closing = 0;
    script_.When(Started(), [&] {
        EXPECT_EQ(Box()->Type(), uikit::kBoxTypeDeviceAttached);
        EXPECT_EQ(Box()->PictureIndex(), 2);
        EXPECT_TRUE(Box()->DetectionRunning());
        // The sensor is held while detection runs and let go once the list is shown.
        EXPECT_TRUE(CVRDCommonBase::IsSensorHeld());
        EXPECT_FALSE(Box()->OkButton().isVisible());
        EXPECT_FALSE(Box()->CancelButton().isVisible());
        EXPECT_EQ(Box()->BodyText(), CVRDCommonBase::LoadText(2081));
        held_.release.Set();
    });
    script_.When(TypeIs(uikit::kBoxTypeSensorsIdentified), [&] {
        // This finds the one-second timer that closes the list. The later Fired check shows the
        // box ended by that timer, however long the wall clock took.
        closing = timers.Watch(Box(), 1000);
        list = Box()->BodyText();
        under = Box()->LowerText();
        EXPECT_FALSE(CVRDCommonBase::IsSensorHeld());
    });
    // 2 is the code of a box that ends without OK, here by its own timer.
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 2);
    EXPECT_TRUE(script_.Done());
    // Only A and C carry names, matching channels 0 and 2 from the effect.
    EXPECT_EQ(list, QStringLiteral("A - Pressure\nB\nC - Humidity\nD\n"));
    EXPECT_EQ(under, CVRDCommonBase::LoadText(2118));
    EXPECT_NE(closing, 0) << "no one-second timer ran once the list was shown";
    EXPECT_TRUE(timers.Fired(closing));
    EXPECT_EQ(CVRDCommonBase::GetMessageBox(), nullptr);
}

TEST_F(MessageBoxTest, NothingFoundShowsTheDetectionText)
{
    // Released before the box even opens, so detection returns at once with 0 and its text.
    held_.result = 0;
    held_.text = u"Pressure";
    held_.release.Set();
    script_.When(TypeIs(uikit::kBoxTypeNothingDetected), [&] {
        EXPECT_EQ(Box()->BodyText(), QStringLiteral("Pressure"));
        EXPECT_EQ(Box()->LowerText(), CVRDCommonBase::LoadText(2053));
        EXPECT_EQ(Box()->PictureIndex(), 3);
        EXPECT_FALSE(Box()->OkButton().isVisible());
    });
    // From the removal type, result 0 leads to the nothing-detected type, whose body is the
    // detection text.
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceRemoved), 2);
    EXPECT_TRUE(script_.Done());
}

// The buttons of every kind sit in the bottom band of the box, inside it and clear of the
// picture and the texts; the failed check's OK among them, answered before its time-out.
TEST_F(MessageBoxTest, EveryKindKeepsItsButtonsBelowPictureAndText)
{
    // The picture area that no button may overlap. The bottom band starts at 252 in the 500×300
    // box.
    const QRect picture(30, 50, 160, 150);
    const auto expectBottomBand = [&](CMessageBoxDlg& box) {
        for (uikit::CButtonST* button : {&box.OkButton(), &box.CancelButton()}) {
            if (!button->isVisibleTo(&box))
                continue;
            const QRect place = button->geometry();
            EXPECT_TRUE(QRect(0, 0, 500, 300).contains(place)) << "type " << box.Type();
            EXPECT_FALSE(place.intersects(picture)) << "type " << box.Type();
            EXPECT_GE(place.top(), 252) << "type " << box.Type();
        }
    };
    // Every type from sensors-identified upward is built directly and never shown. isVisibleTo
    // judges visibility relative to the box, so its buttons count even though the box itself is
    // hidden.
    for (int type = uikit::kBoxTypeSensorsIdentified; type < uikit::kBoxTypeCount; ++type) {
        CMessageBoxDlg box(nullptr, type, QStringLiteral("first"), QStringLiteral("second"));
        expectBottomBand(box);
    }
    // Result −1 turns the attached box into the check-cables type, which offers OK.
    held_.result = -1;
    held_.release.Set();
    script_.When(TypeIs(uikit::kBoxTypeCheckCables), [&] {
        EXPECT_TRUE(Box()->OkButton().isVisible());
        expectBottomBand(*Box());
        EXPECT_EQ(Box()->BodyText(), CVRDCommonBase::LoadText(2067));
        QTest::mouseClick(&Box()->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 1);  // OK, not the five-second time-out
    EXPECT_TRUE(script_.Done());
}

TEST_F(MessageBoxTest, NothingEndsTheBoxWhileDetectionRuns)
{
    bool handled = false;
    script_.When(Started(), [&] {
        // Escape, close, reject, a posted close event and a device code posted from outside must
        // all leave the box up and detecting.
        QTest::keyClick(Box(), Qt::Key_Escape);
        Box()->close();
        Box()->reject();
        QCoreApplication::postEvent(Box(), new QCloseEvent);
        // A device code from anywhere but the box's own worker is no report.
        uikit::PostScreenMessage(Box(), uikit::WM_DEVICE_FOUND);
        // Posted after them, so handled after them.
        QMetaObject::invokeMethod(Box(), [&] { handled = true; }, Qt::QueuedConnection);
    });
    // This becomes true only after the queued call has run, that is, after every event posted
    // before it.
    script_.When([&] { return handled; }, [&] {
        ASSERT_TRUE(Box());
        EXPECT_TRUE(Box()->isVisible());
        EXPECT_EQ(Box()->Type(), uikit::kBoxTypeDeviceAttached);
        EXPECT_TRUE(Box()->DetectionRunning());
        held_.release.Set();
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 2);
    EXPECT_TRUE(script_.Done());
    EXPECT_FALSE(CVRDCommonBase::IsSensorHeld());
}

// A front screen is set because ShowMessageBox refuses with 0 without one, as the last check
// shows.
TEST_F(MessageBoxTest, OnlyOneBoxAtATime)
{
    QWidget front;
    CVRDCommonBase::SetFrontScreen(&front);
    int nested = -1, shown = -1;
    script_.When(Started(), [&] {
        // While a box is up, both a nested RunMessageBox and a ShowMessageBox return 0 at once
        // instead of opening a second box.
        nested = CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached);
        shown = CVRDCommonBase::ShowMessageBox(nullptr, uikit::kBoxTypeQuestion, QStringLiteral("Delete?"), QString());
        held_.release.Set();
    });
    EXPECT_EQ(CVRDCommonBase::ShowMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 2);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(shown, 0);
    CVRDCommonBase::SetFrontScreen(nullptr);
    EXPECT_EQ(CVRDCommonBase::ShowMessageBox(nullptr, uikit::kBoxTypeQuestion), 0);  // no front screen
}

TEST_F(MessageBoxTest, AQuestionLeftAloneIsNotAYes)
{
    BoxTimers timers;
    int closing = 0;
    script_.When(TypeIs(uikit::kBoxTypeQuestion), [&] {
        // The question's five-second timer must fire for the box to end with 2, the same code as
        // Cancel. Left alone, the question is never answered 1.
        closing = timers.Watch(Box(), 5000);
        EXPECT_TRUE(Box()->OkButton().isVisible());
        EXPECT_TRUE(Box()->CancelButton().isVisible());
        EXPECT_EQ(Box()->BodyText(), QStringLiteral("Delete the run?"));
        EXPECT_EQ(Box()->LowerText(), QStringLiteral("It cannot be undone."));
        // A stray device code does not turn the question into a notice.
        uikit::PostScreenMessage(Box(), uikit::WM_DEVICE_FOUND);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeQuestion, QStringLiteral("Delete the run?"),
                                            QStringLiteral("It cannot be undone.")),
              2);
    EXPECT_TRUE(script_.Done());
    EXPECT_NE(closing, 0) << "no five-second timer ran";
    EXPECT_TRUE(timers.Fired(closing));
}

// Where a project was kept is read and written down: the notice outlasts the five seconds after
// which the plain notice goes, and ends only by its OK.
TEST_F(MessageBoxTest, ANoticeUntilAnsweredWaitsForItsOk)
{
    const QString kept = CVRDCommonBase::LoadText(3240);  // the start-up's notice of a kept project
    // Only shown as the lower text; nothing reads this file.
    const QString path = QStringLiteral("/home/teacher/.local/share/corvik/temp_project-20261209-054007.vrd");
    ASSERT_FALSE(kept.isEmpty());
    QElapsedTimer shown;
    script_.When(TypeIs(uikit::kBoxTypeWaitingNotice), [&] {
        shown.start();
        EXPECT_TRUE(Box()->OkButton().isVisible());
        EXPECT_FALSE(Box()->CancelButton().isVisible());
        EXPECT_EQ(Box()->BodyText(), kept);
        EXPECT_EQ(Box()->LowerText(), path);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(CORVIK_PICTURE_DIR)));
        EXPECT_TRUE(Box()->grab().save(QStringLiteral(CORVIK_PICTURE_DIR "/notice_backup_kept.png")));
    });
    // OK is clicked after 6.5 s, past the five seconds of the plain notice. Result 1 therefore
    // shows this box was still up and waiting.
    script_.When([&] { return Box() && shown.isValid() && shown.elapsed() > 6500; },
                 [&] { QTest::mouseClick(&Box()->OkButton(), Qt::LeftButton); });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeWaitingNotice, kept, path), 1);
    EXPECT_TRUE(script_.Done());
}

// The start-up's notice for a logger that is there but whose stream could not be set up fits the
// box whole.
TEST_F(MessageBoxTest, TheStreamSetUpNoticeFitsTheBox)
{
    // The text must be non-empty, so an empty text id cannot pass by matching an empty body.
    const QString text = CVRDCommonBase::LoadText(2950);
    ASSERT_FALSE(text.isEmpty());
    script_.When(TypeIs(uikit::kBoxTypeNotice), [&] {
        EXPECT_EQ(Box()->BodyText(), text);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(CORVIK_PICTURE_DIR)));
        EXPECT_TRUE(Box()->grab().save(QStringLiteral(CORVIK_PICTURE_DIR "/startup_stream_setup_failed.png")));
        QTest::mouseClick(&Box()->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeNotice, text), 1);
    EXPECT_TRUE(script_.Done());
}

TEST_F(MessageBoxTest, ButtonsGiveTheirResults)
{
    // OK gives 1 and Cancel gives 2.
    script_.When(TypeIs(uikit::kBoxTypeTwoButtons), [&] { QTest::mouseClick(&Box()->OkButton(), Qt::LeftButton); });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeTwoButtons), 1);
    // Each further run gets its own Script, since script_ has already run its one step and a fresh
    // Script starts its own timer.
    Script second;
    second.When(TypeIs(uikit::kBoxTypeTwoButtons), [&] { QTest::mouseClick(&Box()->CancelButton(), Qt::LeftButton); });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeTwoButtons), 2);
    Script third;
    BoxTimers timers;
    int closing = 0;
    third.When(TypeIs(uikit::kBoxTypeNotice), [&] {
        EXPECT_FALSE(Box()->CancelButton().isVisible());
        closing = timers.Watch(Box(), 5000);
        QTest::keyClick(Box(), Qt::Key_Escape);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeNotice, QStringLiteral("Saved.")), 2);
    EXPECT_TRUE(third.Done());
    EXPECT_NE(closing, 0);
    // Escape on a notice also gives 2. The unfired five-second timer shows that Escape, not the
    // time-out, ended it.
    EXPECT_FALSE(timers.Fired(closing)) << "ended by its timer, not by Escape";
}

TEST_F(MessageBoxTest, WithoutASensorObjectTheBoxSaysSoAndCanBeClosed)
{
    // Restart rebuilds the services with a sensor factory that yields null. The box then goes
    // straight to check-cables without ever starting detection.
    Restart([](uikit::CommonServices& services) {
        services.makeSensor = [] { return std::unique_ptr<devicelink::CNI2CSensor>(); };
    });
    script_.When(TypeIs(uikit::kBoxTypeCheckCables), [&] {
        EXPECT_TRUE(Box()->OkButton().isVisible());
        EXPECT_FALSE(held_.started);
        QTest::mouseClick(&Box()->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 1);
    EXPECT_TRUE(script_.Done());
}

TEST_F(MessageBoxTest, ALateCancelStopsDetectionAndWaitsForIt)
{
    // lateCancelMs of 200 sets when Cancel becomes available. Watching a 200 ms timer from the
    // box's first appearance lets the test confirm that Cancel appeared only after that timer
    // fired.
    Restart([](uikit::CommonServices& services) { services.messageBox.lateCancelMs = 200; });
    BoxTimers timers;
    int late = 0;
    script_.When([] { return Box() != nullptr; }, [&] { late = timers.Watch(Box(), 200); });
    script_.When(Started(), [&] { EXPECT_FALSE(Box()->CancelButton().isVisible()); });
    script_.When([] { return Box() && Box()->CancelButton().isVisible(); }, [&] {
        EXPECT_TRUE(timers.Fired(late)) << "Cancel came before its timer";
        QTest::mouseClick(&Box()->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 2);
    EXPECT_TRUE(script_.Done());
    // Cancel raised the abort request that the held detection polls, so the detection returned −1.
    EXPECT_TRUE(held_.aborted);
    // The request is taken back once the worker has ended: a later detection runs in full.
    EXPECT_FALSE(Sensor().DetectionAbortRequested());
    EXPECT_FALSE(CVRDCommonBase::IsSensorHeld());
}

TEST_F(MessageBoxTest, ShutdownDuringDetectionStopsAndJoinsTheWorker)
{
    // Shutdown is called from inside the modal loop. The box must still return 2, with its worker
    // aborted and no box left.
    script_.When(Started(), [] { CVRDCommonBase::Shutdown(); });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeDeviceAttached), 2);
    EXPECT_TRUE(held_.aborted);
    EXPECT_EQ(CVRDCommonBase::GetMessageBox(), nullptr);
    // InitGlobals with fresh services must give 1 again, so the globals can be brought back up
    // after a shutdown.
    ASSERT_EQ(CVRDCommonBase::InitGlobals(StartServices()), 1);
}

}  // namespace

namespace {

// Where the language module and skins are missing (a start outside any data folder), the box
// that says why the program cannot start is still readable English with a usable OK, and it
// waits for OK instead of closing by itself.
TEST_F(MessageBoxTest, TheWaitingNoticeWithoutModulesIsPlainEnglishWithAnOkButton)
{
    // The test changes into an empty temporary folder so the modules and skins are missing there,
    // and it restores the old folder after the run.
    const QString dataDir = QDir::currentPath();
    QTemporaryDir empty;
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    // The waiting notice has no auto-close time, checked on the rule table before any box is
    // built.
    EXPECT_EQ(uikit::RuleOfBoxType(uikit::kBoxTypeWaitingNotice).autoCloseMs, 0);
    QImage picture;
    QRect ok;
    Script script;
    script.When(TypeIs(uikit::kBoxTypeWaitingNotice), [&] {
        EXPECT_TRUE(Box()->OkButton().isVisible());
        ok = Box()->OkButton().geometry();
        EXPECT_FALSE(Box()->CancelButton().isVisible());
        EXPECT_EQ(Box()->OkButton().text(), QStringLiteral("OK"));
        // The literal "OK" caption and the plain panel are what the box falls back to without
        // skins.
        EXPECT_TRUE(Box()->OkButton().DrawsPlainPanel());
        EXPECT_EQ(Box()->BodyText(), CVRDCommonBase::LoadText(uikit::kTextDataFolderMissing));
        EXPECT_FALSE(Box()->BodyText().isEmpty());
        picture = Box()->grab().toImage();
        QTest::mouseClick(&Box()->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(CVRDCommonBase::RunMessageBox(nullptr, uikit::kBoxTypeWaitingNotice,
                                            CVRDCommonBase::LoadText(uikit::kTextDataFolderMissing),
                                            QStringLiteral("Missing: sensor_korean.xml. Looked in: /; "
                                                           "/opt/corvik/share/corvik; /opt/corvik/share")),
              1);
    EXPECT_TRUE(script.Done());
    // The folder is restored before the ASSERT below, so a failure there cannot leave later tests
    // in the temporary folder.
    QDir::setCurrent(dataDir);
    ASSERT_FALSE(picture.isNull());
    // The OK panel's frame stands out from the plain box.
    EXPECT_NE(picture.pixel(ok.left(), ok.center().y()), picture.pixel(ok.left() - 10, ok.center().y()));
    QDir().mkpath(QStringLiteral(CORVIK_PICTURE_DIR));
    picture.save(QDir(QStringLiteral(CORVIK_PICTURE_DIR)).filePath(QStringLiteral("startup_notice_without_modules.png")));
}

}  // namespace
