/*
 * Provides the shared machinery of the sensor set-up dialogs. The constructor wraps the sensor in
 * an adapter, builds a worker whose news is posted back as a refresh message, and claims the
 * sensor object from the root window's poll. RunJob hands one job at a time to the worker and
 * marks the dialog busy. The refresh arrives in event(), which passes on samples and outcomes.
 * Finish asks the worker to stop; once it has ended, the refresh joins it, returns the sensor
 * object and closes the dialog. While busy, OK and Cancel do nothing.
 */
#include "logger/sensorsetup/SetupDialogBase.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include "devicelink/sensor/CNI2CSensor.h"
#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/events/ScreenEvent.h"
#include "uikit/events/ScreenMessages.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/ResourceModule.h"

namespace sensorsetup {

namespace {

constexpr int kSmallButtonWidth = 24;
constexpr int kSmallButtonHeight = 22;
constexpr int kSmallButtonCaption = 2111;
constexpr uint32_t kCaptionColour = 0x140000;

// Pressed, normal, no focus picture, disabled.
constexpr uikit::SkinButtonPictures kOkSkin = {2329, 2330, 0, 2331};
constexpr uikit::SkinButtonPictures kCancelSkin = {2374, 2373, 0, 2372};

}  // namespace

SetupDialogBase::SetupDialogBase(QWidget* owner, devicelink::CNI2CSensor& sensor)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      ownedSensor_(std::make_unique<SetupSensorAdapter>(sensor)),
      sensor_(*ownedSensor_),
      worker_(std::make_unique<SetupSensorWorker>(sensor_, [this] {
          // The worker calls this on its own thread; posting the message moves the handling onto
          // the dialog's thread in event().
          uikit::PostScreenMessage(this, uikit::WM_SETUP_REFRESH);
      }))
{
    setModal(true);
    setFixedSize(kWidth, kHeight);
    CreateFont(&font14_, 14, QStringLiteral("Malgun Gothic"), 0, kFontQuality);
    CreateFont(&font16_, 16, QStringLiteral("Malgun Gothic"), 0, kFontQuality);
    PlaceWindow(this, this, 0, 0, kWidth, kHeight);
    // Centres the dialog over the owner's window. For an 800 x 480 window at the origin, the
    // centre is (399, 239), so the dialog moves to (239, 132).
    if (owner) {
        const QRect area = owner->window()->geometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    // While the dialog's worker uses the sensor object, the root window's poll must not.
    BeginSensorUse(uikit::SensorUse::Worker);
    // Records the claim so it is returned exactly once, either in TakeWorkerNews or in the
    // destructor.
    sensorHeld_ = true;
}

SetupDialogBase::~SetupDialogBase()
{
    // Normally the worker has ended before the dialog does; when the dialog goes first (the
    // program ends), this waits for the reading in flight.
    worker_.reset();
    // TakeWorkerNews clears this after it has already returned the sensor object.
    if (sensorHeld_)
        EndSensorUse(uikit::SensorUse::Worker);
}

void SetupDialogBase::CreateOkCancel(int left, int top)
{
    const QString caption = LoadText(kSmallButtonCaption, 32);
    const auto make = [&](int id, const uikit::SkinButtonPictures& skin, int x) {
        uikit::CButtonST* button =
            uikit::MakeSkinButton(this, {id, {x, top, kSmallButtonWidth, kSmallButtonHeight}, skin});
        uikit::ShowKeyboardFocus(*button);
        button->SetCaption(caption, &font14_, uikit::kFormatCentredLine, 0, 0, kSmallButtonWidth, kSmallButtonHeight,
                           kCaptionColour);
        return button;
    };
    ok_ = make(kOkId, kOkSkin, left);
    // Both buttons share one caption; Cancel sits 32 pixels right of OK, leaving an 8-pixel gap
    // after OK's 24.
    cancel_ = make(kCancelId, kCancelSkin, left + 32);
    // Clicks go through accept and reject, so the busy check applies to them as well.
    connect(ok_, &QAbstractButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { reject(); });
}

QPixmap SetupDialogBase::Picture(int id)
{
    uikit::ResourceModule* bitmaps = GetBitmapModule();
    // An id of zero or less, or no bitmap module, gives a null picture, which PaintBackground
    // replaces with a plain fill.
    return bitmaps && id > 0 ? bitmaps->Bitmap(id) : QPixmap();
}

void SetupDialogBase::PaintBackground(QPainter& painter, const QPixmap& background)
{
    if (background.isNull())
        painter.fillRect(rect(), QColor(40, 60, 90));
    else
        painter.drawPixmap(rect(), background);
}

void SetupDialogBase::StartWorker(int channel)
{
    worker_->Start(channel);
}

bool SetupDialogBase::RunJob(SetupSensorWorker::Job job, std::function<void(const JobOutcome&)> then)
{
    // The outcome is taken only when the posted refresh is handled on this thread, after this
    // returns, so then_ is in place before it can be used.
    if (busy_ || !worker_->Submit(std::move(job)))
        return false;
    then_ = std::move(then);
    SetBusy(true);
    return true;
}

void SetupDialogBase::Finish(int result)
{
    // Ending is marked by a nonzero result (OK is 1, Cancel 2), so a second Finish while ending is
    // ignored.
    if (ending_ != 0)
        return;
    ending_ = result;
    // Stays busy until the dialog closes, so OK, Cancel and the controls stay locked.
    SetBusy(true);
    worker_->RequestStop();
    // A worker that never started has nothing to announce.
    if (worker_->Ended())
        QCoreApplication::postEvent(this, new uikit::ScreenEvent(uikit::WM_SETUP_REFRESH));
}

void SetupDialogBase::accept()
{
    // Enter or an OK click during a job or while ending does nothing.
    if (!busy_)
        OnOk();
}

void SetupDialogBase::keyPressEvent(QKeyEvent* event)
{
    // Keys that PressOnEnter does not take, Escape among them, get the dialog's normal handling.
    if (ok_ && uikit::PressOnEnter(*this, *event, *ok_))
        return;
    QDialog::keyPressEvent(event);
}

void SetupDialogBase::reject()
{
    if (!busy_)
        OnCancel();
}

void SetupDialogBase::Notice(int textId, const QString& detail)
{
    const QString text = detail.isEmpty() ? LoadText(textId) : LoadText(textId) + QLatin1Char(' ') + detail;
    // A handler set by tests receives the text in place of the message box.
    if (notice_)
        notice_(text);
    else
        RunMessageBox(this, uikit::kBoxTypeNotice, text);
}

void SetupDialogBase::SetBusy(bool busy)
{
    busy_ = busy;
    // Needs CreateOkCancel to have run, since both buttons are used here without a check.
    ok_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    BusyChanged();
}

bool SetupDialogBase::event(QEvent* event)
{
    const uikit::ScreenEvent* message = uikit::AsScreenEvent(event);
    if (message && message->code() == uikit::WM_SETUP_REFRESH) {
        TakeWorkerNews();
        return true;
    }
    return QDialog::event(event);
}

void SetupDialogBase::TakeWorkerNews()
{
    // Readings that arrive while the dialog is ending are dropped.
    if (std::optional<LiveSample> sample = worker_->TakeSample(); sample && ending_ == 0)
        OnSample(*sample);
    if (std::optional<JobOutcome> outcome = worker_->TakeOutcome()) {
        // Clearing then_ and the busy state before the call lets the callback start a new RunJob.
        std::function<void(const JobOutcome&)> then = std::move(then_);
        then_ = nullptr;
        if (ending_ == 0)
            SetBusy(false);
        if (then)
            then(*outcome);
    }
    // The dialog closes only once the worker has ended: first join it, then return the sensor
    // object to the root window's poll.
    if (ending_ != 0 && worker_->Ended()) {
        worker_->Join();
        if (sensorHeld_) {
            EndSensorUse(uikit::SensorUse::Worker);
            sensorHeld_ = false;
        }
        // Resets the ending mark to zero before done.
        const int result = std::exchange(ending_, 0);
        QDialog::done(result);
    }
}

}  // namespace sensorsetup
