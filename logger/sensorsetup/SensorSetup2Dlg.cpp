/*
 * Runs the function generator dialog, which edits a frequency and an amplitude and has a checkable
 * demo button. The fields start from the sensor object's stored values. The first show starts the
 * worker with no channel, so it only runs jobs. OK checks the text and then hands one job to the
 * worker: a checked demo button starts the generator and an unchecked one stops it. The outcome
 * comes back on the dialog's thread, where success ends the dialog and failure leaves it open with
 * a notice.
 */
#include "logger/sensorsetup/SensorSetup2Dlg.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "devicelink/sensor/CNI2CSensor.h"
#include "logger/sensorsetup/core/SensorSetupRules.h"
#include "logger/sensorsetup/core/SetupTexts.h"
#include "platform/CLocale.h"
#include "uikit/paint/SkinPaint.h"

namespace sensorsetup {

namespace text = sensorsetup::text;

namespace {

// The set-up dialogs' background serves the generator's dialog too.
constexpr int kBackground = 2028;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kOkLeft = 248, kOkTop = 190;

// The dialog's own texts, as its template carries them.
const QString kCaption = QStringLiteral("Function Generator");
const QString kFrequencyLabel = QStringLiteral("Frequency");
const QString kFrequencyHint = QStringLiteral("(1-9999)");
const QString kAmplitudeLabel = QStringLiteral("Amplitude");
const QString kAmplitudeHint = QStringLiteral("(1-100)");
const QString kDemoCaption = QStringLiteral("Forced OSC Demo");

// Pressed in, the demo button is plainly on.
const QString kDemoStyle = QStringLiteral(
    "QPushButton { background: #e8e8e8; color: #202020; border: 2px solid #808080; border-radius: 4px; }"
    "QPushButton:checked { background: #2e9e4f; color: white; border: 2px solid #1d6b34; }"
    "QPushButton:disabled { color: #909090; }");

// Builds one edit field whose object name is its id as text, at an edge-given place.
QLineEdit* Edit(QWidget* parent, int id, const QFont& font, const QRect& place)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setFont(font);
    edit->setGeometry(place);
    return edit;
}

}  // namespace

// The base has already built the worker and claimed the sensor object, but the worker is not yet
// running.
SensorSetup2Dlg::SensorSetup2Dlg(QWidget* owner, devicelink::CNI2CSensor& sensor) : SetupDialogBase(owner, sensor)
{
    setObjectName(QStringLiteral("SensorSetup2Dlg"));
    setWindowTitle(kCaption);
    background_ = Picture(kBackground);
    frequency_ = Edit(this, kFrequencyEditId, font14_, uikit::RectFromEdges(120, 60, 200, 84));
    amplitude_ = Edit(this, kAmplitudeEditId, font14_, uikit::RectFromEdges(120, 98, 200, 122));
    // The sensor object's values; the worker has not started, so they may be read here.
    // Every digit the stored frequency has: OK sends what the field shows.
    frequency_->setText(QString::fromStdString(sensorsetup::FormatExactNumber(Sensor().StoredFrequency())));
    amplitude_->setText(QString::fromStdString(platform::FormatInt(Sensor().StoredAmplitude())));

    demo_ = new QPushButton(kDemoCaption, this);
    demo_->setObjectName(QString::number(kDemoButtonId));
    // The checked state is read only at OK: checked starts the generator, unchecked stops it.
    demo_->setCheckable(true);
    // Keeps the demo button from becoming the dialog's default button when it takes the focus.
    demo_->setAutoDefault(false);
    demo_->setFont(font14_);
    demo_->setStyleSheet(kDemoStyle);
    demo_->setGeometry(uikit::RectFromEdges(20, 140, 200, 172));
    // OK spans 248 to 272, and Cancel 32 pixels on spans 280 to 304, inside the 320-pixel width.
    CreateOkCancel(kOkLeft, kOkTop);
}

SensorSetup2Dlg::~SensorSetup2Dlg() = default;

bool SensorSetup2Dlg::Demo() const
{
    return demo_->isChecked();
}

void SensorSetup2Dlg::showEvent(QShowEvent* event)
{
    // Show events can repeat after a hide, so the guard starts the worker only once; -1 means no
    // live readings.
    if (!started_) {
        started_ = true;
        StartWorker(-1);
    }
    SetupDialogBase::showEvent(event);
}

// Called from the base's SetBusy after OK and Cancel follow the same state, so every input is
// locked while a job runs or the dialog ends.
void SensorSetup2Dlg::BusyChanged()
{
    const bool idle = !Busy();
    frequency_->setEnabled(idle);
    amplitude_->setEnabled(idle);
    demo_->setEnabled(idle);
}

void SensorSetup2Dlg::OnOk()
{
    float frequency = 0.0f;
    int32_t amplitude = 0;
    const sensorsetup::GeneratorInput input = sensorsetup::ParseGeneratorInput(
        frequency_->text().toStdString(), amplitude_->text().toStdString(), frequency, amplitude);
    // On bad input nothing is sent: the failing field gets the focus with its text selected, and
    // the notice names the problem. A comma in the frequency gets its own text.
    if (input != sensorsetup::GeneratorInput::Valid) {
        const bool amplitude = input == sensorsetup::GeneratorInput::BadAmplitude;
        QLineEdit* bad = amplitude ? amplitude_ : frequency_;
        bad->setFocus();
        bad->selectAll();
        Notice(amplitude ? text::kAmplitudeOutOfRange
               : input == sensorsetup::GeneratorInput::CommaInFrequency ? text::kFrequencyNeedsPoint
                                                                         : text::kFrequencyOutOfRange);
        return;
    }
    // Copied on this thread so that the job, which runs on the worker thread, uses plain values
    // and not the dialog's members.
    const int channel = channel_;
    const bool demo = Demo();
    RunJob(
        [=](SetupSensor& sensor) {
            JobOutcome outcome;
            outcome.channel = channel;
            const bool done = demo ? sensor.StartGenerator(
                                         channel, frequency, devicelink::CNI2CSensor::GeneratorAmplitudeCode(amplitude))
                                   : sensor.StopGenerator(channel);
            // The result is 1 only when the sensor call succeeded, and the stored settings change
            // only then.
            outcome.result = done ? 1 : 0;
            if (done)
                sensor.StoreGeneratorSettings(frequency, amplitude);
            return outcome;
        },
        [this](const JobOutcome& outcome) {
            if (outcome.result != 1) {
                Notice(text::kGeneratorUnreachable);
                return;
            }
            // Finish waits for the worker to stop before the dialog closes with OK.
            Finish(kResultOk);
        });
}

void SensorSetup2Dlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBackground(painter, background_);
    // Each rectangle is given as its edges. The labels share rows with the edits (60–84, 98–122),
    // and the hints start at 206, just right of the edits' 200.
    DrawTextInRect(painter, kCaption, 15, 12, 305, 40, &font16_, kWhite, uikit::kFormatLeftLine);
    DrawTextInRect(painter, kFrequencyLabel, 20, 60, 118, 84, &font14_, kWhite, uikit::kFormatLeftLine);
    DrawTextInRect(painter, kFrequencyHint, 206, 60, 305, 84, &font14_, kWhite, uikit::kFormatLeftLine);
    DrawTextInRect(painter, kAmplitudeLabel, 20, 98, 118, 122, &font14_, kWhite, uikit::kFormatLeftLine);
    DrawTextInRect(painter, kAmplitudeHint, 206, 98, 305, 122, &font14_, kWhite, uikit::kFormatLeftLine);
}

}  // namespace sensorsetup
