/*
 * Runs the measurement window: it builds the skinned controls, turns the rate, duration and
 * checked channel buttons into MeasureSettings, and hands them to MeasureSession, which writes the
 * run to sheet_. Each timer tick is split in two. TickHeld asks the session for a TickOutcome, and
 * TickDone acts on it in the window. While no run is going, the display thread supplies live
 * readings and detections; a start stops that thread, and AfterStop starts it again. Finish is the
 * one way out: it stops ticks, session and display before done().
 */
#include "addin/dialogs/CMeasureDlg.h"

#include "addin/AddInDialogs.h"
#include "addin/dialogs/AddInPictures.h"
#include "addin/host/HostCall.h"
#include "addin/Language.h"

#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/paint/SkinPaint.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace addin::dialogs {

namespace {

// The window's look passed to ChannelWindow, including its tick period kTickMs of 1000 ms.
constexpr WindowLook kLook{CMeasureDlg::kDialogId, "Measurement", 640, 220, 5027, {122, 162, 240}, CMeasureDlg::kTickMs};
// Pictures: pressed, normal, focus, disabled.
constexpr uikit::SkinButtonPictures kStartStopPictures = {5022, 5020, 5020, 5021};
constexpr uikit::SkinButtonPictures kExtraAPictures = {5024, 5023, 5023, 5025};
constexpr uikit::SkinButtonPictures kExtraBPictures = {5018, 5026, 5026, 5019};
// One set per table channel, each in the order pressed, normal, focus, disabled.
constexpr uikit::SkinButtonPictures kChannelPictures[device::kTableChannels] = {
    {5032, 5033, 5031, 5031}, {5035, 5036, 5034, 5034}, {5038, 5039, 5037, 5037}, {5041, 5030, 5040, 5040}};
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kRateLabelId = 2048;
constexpr int kDurationLabelId = 2047;
constexpr int kRateRangeText = 3100;
constexpr int kNoMemoryText = 3101;
constexpr int kNotStartedText = 3102;
constexpr int kLoggerLostText = 3113;
// Horizontal distance between channel buttons: channel c spans x from 57+160c to 107+160c, so
// channel 2 sits at 377..427.
constexpr int kChannelPitch = 160;

// An empty or non-numeric field gives 0 rather than failing, so it reaches CheckStart as 0: " 12 "
// gives 12, "" gives 0.
int EditNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

// session_ takes references to device_ and sheet_; sheet_ is declared before session_ in the
// class, so it is already built when session_ is.
CMeasureDlg::CMeasureDlg(QWidget* parent) : ChannelWindow(kLook, parent), session_(device_, sheet_)
{
    CreateFont(&labelFont_, 14, QStringLiteral("Arial"), 0, 4);
    rateLabel_ = LanguageString(kRateLabelId);
    durationLabel_ = LanguageString(kDurationLabelId);

    // As a check box, checked means measuring; its toggled signal drives OnStartStop, so code that
    // changes it goes through SetStartChecked.
    startStop_ = MakeButton(kStartStopId, kStartStopPictures, QRect(8, 8, 50, 32));
    startStop_->SetCheckBoxMode(true);
    connect(startStop_, &QAbstractButton::toggled, this, &CMeasureDlg::OnStartStop);
    // No action of theirs is known; they are shown as not available, left of the window's title.
    MakeButton(kExtraButtonAId, kExtraAPictures, QRect(418, 5, 50, 32))->setEnabled(false);
    MakeButton(kExtraButtonBId, kExtraBPictures, QRect(472, 5, 50, 32))->setEnabled(false);

    // The channel buttons are drawn on the button face, lightened.
    const uint32_t face = uikit::LiftedButtonFace(palette().color(QPalette::Button));
    for (int c = 0; c < device::kTableChannels; ++c) {
        uikit::CButtonST* button = MakeButton(kFirstChannelId + c, kChannelPictures[c],
                                              uikit::RectFromEdges(57 + kChannelPitch * c, 93, 107 + kChannelPitch * c, 111));
        button->SetCheckBoxMode(true);
        button->SetColor(uikit::CButtonST::kColourBackground, face, false);
        // Disabled until a detection marks the channel selectable (EnableChannelButtons).
        button->setEnabled(false);
        channelButtons_[c] = button;
    }

    elapsed_ = new QLabel(ToQString(ElapsedText(0)), this);
    elapsed_->setObjectName(QString::number(kElapsedId));
    elapsed_->setGeometry(uikit::RectFromEdges(62, 10, 152, 38));
    elapsed_->setAlignment(Qt::AlignCenter);
    elapsed_->setFont(titleFont_);
    elapsed_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kProgressId));
    progress_->setGeometry(10, 55, 140, 20);
    progress_->setTextVisible(false);
    // The bar counts seconds; it uses the default duration until a run sets its own.
    progress_->setRange(0, kDefaultDuration);
    progress_->setValue(0);

    const auto makeEdit = [this](int id, int value, int x, int maximum) {
        auto* edit = new QLineEdit(QString::number(value), this);
        edit->setObjectName(QString::number(id));
        edit->setGeometry(x, 48, 52, 24);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(new QIntValidator(0, maximum, edit));
        return edit;
    };
    const auto makeUnit = [this](const QString& text, int x, int width) {
        auto* label = new QLabel(text, this);
        label->setGeometry(x, 48, width, 24);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        return label;
    };
    // Four digits, so that a rate past the highest reaches the check and is explained.
    rateEdit_ = makeEdit(kRateEditId, kDefaultRate, 258, 9999);
    durationEdit_ = makeEdit(kDurationEditId, kDefaultDuration, 458, 9999999);

    // The rate's up and down arrows.
    spin_ = new QWidget(this);
    spin_->setObjectName(QString::number(kSpinId));
    spin_->setGeometry(310, 48, 16, 24);
    auto* arrows = new QVBoxLayout(spin_);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(spin_);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 12);
        arrows->addWidget(button);
        // Up adds 1 and down subtracts 1, clamped to kMinRate..kMaxRate; unreadable text counts as
        // 0 before the step.
        connect(button, &QToolButton::clicked, this, [this, step = step] {
            rateEdit_->setText(QString::number(std::clamp(EditNumber(rateEdit_) + step, kMinRate, kMaxRate)));
        });
    }
    makeUnit(QStringLiteral("N/sec"), 330, 40);
    makeUnit(QStringLiteral("sec"), 514, 30);

    // The first tick comes before the display thread starts looking for sensors.
    StartTicks();
    // The first look for sensors is the display thread's: a silent logger keeps it, not the host.
    StartDisplay(true);
}

CMeasureDlg::~CMeasureDlg()
{
    // Ticks stop first so that no tick reaches the session while it is being stopped.
    StopTicks();
    session_.Stop();
    StopDisplay();
}

uikit::CButtonST* CMeasureDlg::MakeButton(int id, const uikit::SkinButtonPictures& pictures, const QRect& place)
{
    return uikit::MakeSkinButton(this, {id, place, pictures}, {AddInBitmap, kKeyColour});
}

void CMeasureDlg::OnStartStop(bool checked)
{
    // Unchecking when no run is going does nothing.
    if (checked)
        StartMeasurement();
    else if (session_.Running()) {
        session_.Stop();
        AfterStop();
    }
}

void CMeasureDlg::StartMeasurement()
{
    MeasureSettings settings;
    settings.rate = EditNumber(rateEdit_);
    settings.duration = EditNumber(durationEdit_);
    // Only buttons that are both enabled and checked count; bit c is channel c, so channels 0 and
    // 2 give mask 5.
    for (int c = 0; c < device::kTableChannels; ++c) {
        if (channelButtons_[c]->isEnabled() && channelButtons_[c]->isChecked())
            settings.mask |= 1u << c;
    }
    // Alerts only for a nonzero text, then unchecks the button without re-entering OnStartStop.
    const auto refuse = [this](int textId) {
        if (textId)
            host::Alert(LanguageString(textId).toStdU16String(), host::kAlertWarning);
        SetStartChecked(false);
    };
    const StartCheck check = CheckStart(settings.rate, settings.duration, settings.mask);
    if (check != StartCheck::Ok) {
        // Only an out-of-range rate is explained; any other failed check is refused silently.
        refuse(check == StartCheck::RateOutOfRange ? kRateRangeText : 0);
        return;
    }
    // Controls lock and the display thread stops before the session starts, because a run shows
    // its own samples; a failed start undoes both below.
    SetMeasuringControls(true);
    StopDisplay();
    progress_->setRange(0, settings.duration);
    progress_->setValue(0);
    elapsed_->setText(ToQString(ElapsedText(0)));
    switch (session_.Start(settings, table_)) {
    case StartOutcome::Started:
        return;
    case StartOutcome::Incomplete: refuse(0); break;
    case StartOutcome::RateOutOfRange: refuse(kRateRangeText); break;
    case StartOutcome::NoMemory: refuse(kNoMemoryText); break;
    case StartOutcome::Refused: refuse(kNotStartedText); break;
    }
    SetMeasuringControls(false);
    StartDisplay(false);
}

void CMeasureDlg::SetStartChecked(bool checked)
{
    // Blocks toggled so that setting the button does not call OnStartStop again.
    const QSignalBlocker quiet(startStop_);
    startStop_->setChecked(checked);
}

void CMeasureDlg::AfterStop()
{
    SetStartChecked(false);
    SetMeasuringControls(false);
    ShowProgress();
    StartDisplay(false);
}

void CMeasureDlg::SetMeasuringControls(bool measuring)
{
    rateEdit_->setEnabled(!measuring);
    durationEdit_->setEnabled(!measuring);
    spin_->setEnabled(!measuring);
    if (measuring) {
        for (uikit::CButtonST* button : channelButtons_)
            button->setEnabled(false);
    } else {
        EnableChannelButtons();
    }
}

void CMeasureDlg::EnableChannelButtons()
{
    for (int c = 0; c < device::kTableChannels; ++c) {
        // A channel that cannot be selected is unchecked as well as disabled.
        const bool selectable = IsSelectable(table_[c]);
        channelButtons_[c]->setEnabled(selectable);
        if (!selectable)
            channelButtons_[c]->setChecked(false);
    }
}

void CMeasureDlg::ShowProgress()
{
    const int64_t seconds = session_.ElapsedSeconds();
    for (int c = 0; c < device::kTableChannels; ++c) {
        // Only channels in the run's mask whose newest reading is marked shown replace their text;
        // the others keep what they showed.
        if (session_.Mask() >> c & 1u && session_.Newest(c).shown)
            texts_[c] = session_.Newest(c);
    }
    // At 0 seconds the text and bar stay as they are; the bar is capped at its maximum, so 75 s of
    // a 60 s run shows 60.
    if (seconds > 0) {
        elapsed_->setText(ToQString(ElapsedText(seconds)));
        progress_->setValue(int(std::min<int64_t>(seconds, progress_->maximum())));
    }
    ShowTexts();
}

void CMeasureDlg::TickHeld()
{
    // After Finish, ticks no longer reach the session.
    outcome_ = finished_ ? TickOutcome::Idle : session_.Tick();
}

bool CMeasureDlg::TickDone()
{
    // Returns false once the window has finished, which is how the Cancel case ends the ticks.
    switch (outcome_) {
    case TickOutcome::Idle:
        break;
    case TickOutcome::Measuring:
        ShowProgress();
        break;
    case TickOutcome::Finished:
        AfterStop();
        break;
    case TickOutcome::Redetect:
        // The session has stopped a run; the buttons wait for the new detection.
        ShowProgress();
        for (int c = 0; c < device::kTableChannels; ++c) {
            if (session_.LostSensors() >> c & 1u)
                host::Alert(SensorUnpluggedText(c), host::kAlertWarning);
        }
        SetStartChecked(false);
        SetMeasuringControls(false);
        for (uikit::CButtonST* button : channelButtons_)
            button->setEnabled(false);
        StopDisplay();
        StartDisplay(true);
        break;
    case TickOutcome::Cancel: {
        // What arrived before the logger went is written first, and the user told how much.
        session_.Stop();
        ShowProgress();
        // The alert ends with the number of rows written before the logger went.
        const QString text = LanguageString(kLoggerLostText) + QLatin1Char(' ') + QString::number(session_.RowsWritten());
        host::Alert(text.toStdU16String(), host::kAlertWarning);
        Finish(kDialogCancel);
        return false;
    }
    }
    return !finished_;
}

void CMeasureDlg::TakeReadings(const DisplayUpdate& update)
{
    // A run shows its own samples.
    if (!session_.Running() && !finished_)
        ChannelWindow::TakeReadings(update);
}

void CMeasureDlg::TakeDetection(const DisplayUpdate& update)
{
    // Detections that arrive after Finish are ignored.
    if (finished_)
        return;
    ChannelWindow::TakeDetection(update);
    // During a run, the channel buttons stay disabled whatever the detection finds.
    if (!session_.Running())
        EnableChannelButtons();
}

void CMeasureDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintChannels(painter);
    DrawTextInRect(painter, rateLabel_, uikit::RectFromEdges(170, 35, 255, 85), &labelFont_, kWhite,
                   uikit::kFormatCentredLine);
    DrawTextInRect(painter, durationLabel_, uikit::RectFromEdges(370, 35, 455, 85), &labelFont_, kWhite,
                   uikit::kFormatCentredLine);
}

void CMeasureDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Space or Enter then acts on the start/stop button.
    startStop_->setFocus();
}

void CMeasureDlg::reject()
{
    // Elapsed time above 0 means something was measured, so closing answers OK.
    Finish(session_.ElapsedSeconds() > 0 ? kDialogOk : kDialogCancel);
}

void CMeasureDlg::Finish(int result)
{
    // Finish can be reached from a Cancel tick and from reject; finished_ makes it run only once.
    if (finished_)
        return;
    finished_ = true;
    StopTicks();
    session_.Stop();
    StopDisplay();
    done(result);
}

}  // namespace addin::dialogs
