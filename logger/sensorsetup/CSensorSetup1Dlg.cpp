/*
 * Runs one sensor dialog in two modes, fixed on first show: channel setup (range, output, trigger,
 * mode, level, zero offset, factor) or calibration (a live value with up to three
 * reference/measured rows, capture and clear). The constructor builds every widget; Initialise
 * hides those the mode does not use and starts the worker, after which SetMode and SetPoints do
 * nothing. User input goes to SensorSetupModel through signal lambdas that check refilling_, and
 * Refill/RefillLists copy the model back to the widgets with that flag raised, so refills do not
 * feed back into the model. Sensor work is passed to RunJob as a job on SetupSensor plus a handler
 * for its JobOutcome; while Busy is true, UpdateEnabled disables the controls.
 */
#include "logger/sensorsetup/CSensorSetup1Dlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "devicelink/sensor/CNI2CSensor.h"
#include "logger/sensorsetup/core/SetupTexts.h"
#include "platform/Text.h"
#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/paint/SkinPaint.h"

namespace sensorsetup {

namespace text = sensorsetup::text;

namespace {

// Skin pictures.
constexpr int kSetupBackground = 2028;
// Replaces kSetupBackground when the model is in calibration mode at Initialise.
constexpr int kCalibrationBackground = 2420;
// Channel c uses first = 2029 + 3c and the two after it; channel 2, for example, gets 2035, 2036
// and 2037.
constexpr int kFirstChannelPicture = 2029;  // selected, normal, disabled: three per channel
constexpr int kNotCalibratedPicture = 2407;
constexpr int kCalibratedPicture = 2408;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr int kTextChars = 64;

// Design coordinates (left, top, right, bottom).
constexpr int kChannelLeft = 6, kChannelTop = 6, kChannelStep = 78, kChannelWidth = 76, kChannelHeight = 32;
// Tops of the three calibration rows, 25 apart, so rows 22 high leave a 3-px gap.
constexpr int kRowTops[3] = {90, 115, 140};
constexpr int kRowHeight = 22;
// The only area repainted when a live sample arrives.
constexpr int kLiveLeft = 95, kLiveTop = 65, kLiveRight = 255, kLiveBottom = 87;
// Top-left corner handed to CreateOkCancel for the tick and cross.
constexpr int kOkLeft = 248, kOkTop = 183;

QString FromUtf16(std::u16string_view text)
{
    // The length is passed explicitly, so the view needs no terminator.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

template <class Widget>
Widget* Control(QWidget* parent, int id, int left, int top, int right, int bottom)
{
    // The object name is the numeric control id, and the geometry comes from left/top/right/bottom
    // edges.
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(uikit::RectFromEdges(left, top, right, bottom));
    return widget;
}

// A push button of the dialog that Enter never presses on its own.
QPushButton* Button(QWidget* parent, int id, const QString& caption, const QFont& font, const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    button->setFont(font);
    button->setGeometry(place);
    return button;
}

// The lists look like those of the other dialogs: the 14-px face in the platform's own list box.
// Only a choice too long for its box is shown smaller, down to a floor, beside the arrow.
constexpr int kListFontPixels = 14;
constexpr int kSmallestListFontPixels = 11;
constexpr int kSmallestNumberFontPixels = 12;
constexpr const char* kListFontProperty = "listFont";
const QString kNarrowNumberFace = QStringLiteral("DejaVu Sans Condensed");
// Subtracted from the combo's width, so a text never runs under the arrow, whatever field width
// the style reports.
constexpr int kListArrowAndFrame = 30;
constexpr int kListTextAir = 4;

void FitListFont(QComboBox& combo)
{
    // The text's own field, as the style draws it, with a little air.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    // For a combo 140 wide this is at most 110, and less if the style's field minus 4 is narrower.
    const int room = std::min(combo.width() - kListArrowAndFrame, field.width() - kListTextAir);
    const QString text = combo.currentText();
    // The dialog's list font, kept on the list when it was made (the list's own font may be the
    // narrow one by now).
    QFont font = combo.property(kListFontProperty).value<QFont>();
    int smallest = kSmallestListFontPixels;
    // Measured in the stored dialog font, so the switch does not depend on the size chosen for the
    // previous choice.
    if (text.contains(QLatin1Char('.')) && QFontMetrics(font).horizontalAdvance(text) > room) {
        // Made small, the dialog's face draws a decimal point that reads as a comma
        // ("-30.000V" as thirty thousand volts): a narrow face whose point is a clear dot takes
        // a number instead, never below a size where the point stays one.
        font = QFont(kNarrowNumberFace);
        smallest = kSmallestNumberFontPixels;
    }
    // Each fit starts again from 14 px, so a shorter choice grows back after a long one. At the
    // floor the text may still be wider than room; it is not cut.
    font.setPixelSize(kListFontPixels);
    // Example: a text 130 wide at 14 px with room 110 shrinks one pixel at a time until it fits,
    // or stops at 11 (12 for the narrow face).
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    combo.setFont(font);
}

void Fill(QComboBox& combo, const std::vector<sensorsetup::ListEntry>& entries, int32_t selected)
{
    combo.clear();
    for (const sensorsetup::ListEntry& entry : entries) {
        const QString text =
            entry.textId != 0 ? uikit::CVRDCommonBase::LoadText(entry.textId, kTextChars) : FromUtf16(entry.text);
        combo.addItem(text, entry.value);
    }
    // When `selected` is not among the values, findData gives -1 and the combo shows no choice.
    combo.setCurrentIndex(combo.findData(selected));
    // An empty list is left disabled.
    combo.setEnabled(!entries.empty());
    FitListFont(combo);
    // The list may be wider than its box: its entries are shown whole.
    combo.view()->setMinimumWidth(combo.view()->sizeHintForColumn(0) + 8);
}

// A long name is drawn in the smaller font before it is cut.
void DrawName(QPainter& painter, const QString& name, const QRect& box, const QFont& font, const QFont& smaller)
{
    // A name that is still too wide in the smaller font is shown with an ellipsis at the right.
    const QFont& chosen = QFontMetrics(font).horizontalAdvance(name) <= box.width() ? font : smaller;
    painter.save();
    painter.setFont(chosen);
    painter.setPen(uikit::ColorFromRef(kWhite));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(chosen).elidedText(name, Qt::ElideRight, box.width()));
    painter.restore();
}

}  // namespace

// The model starts in ChannelSetup mode; the caller may switch it with SetMode before the dialog
// is first shown.
CSensorSetup1Dlg::CSensorSetup1Dlg(QWidget* owner, devicelink::CNI2CSensor& sensor)
    : SetupDialogBase(owner, sensor), model_(Sensor(), SetupMode::ChannelSetup)
{
    setObjectName(QStringLiteral("CSensorSetup1Dlg"));
    // The two state pictures are loaded once here and are only chosen between in paintEvent.
    notCalibrated_ = Picture(kNotCalibratedPicture);
    calibrated_ = Picture(kCalibratedPicture);
    CreateControls();
    CreateOkCancel(kOkLeft, kOkTop);
}

CSensorSetup1Dlg::~CSensorSetup1Dlg() = default;

QRect CSensorSetup1Dlg::LiveValueRect()
{
    return uikit::RectFromEdges(kLiveLeft, kLiveTop, kLiveRight, kLiveBottom);
}

void CSensorSetup1Dlg::SetMode(SetupMode mode)
{
    // After Initialise the widgets are laid out for one mode, so a later change of mode is
    // ignored.
    if (!initialised_)
        model_.SetMode(mode);
}

void CSensorSetup1Dlg::SetPoints(const monitor::CalibrationPoints& points)
{
    if (!initialised_)
        model_.SetPoints(points, Sensor());
}

void CSensorSetup1Dlg::CreateControls()
{
    for (int c = 0; c < 4; ++c) {
        // Pressed, normal and disabled pictures, no focus picture.
        const int first = kFirstChannelPicture + 3 * c;
        uikit::CButtonST* button = uikit::MakeSkinButton(
            this, {kChannelButtonIds[c],
                   {kChannelLeft + kChannelStep * c, kChannelTop, kChannelWidth, kChannelHeight},
                   {first, first + 1, 0, first + 2},
                   true});
        uikit::ShowKeyboardFocus(*button);
        button->setAccessibleName(QStringLiteral("ch[%1]").arg(QChar(u'A' + c)));
        // Each stays disabled until Initialise enables the connected ones.
        button->setEnabled(false);
        connect(button, &QAbstractButton::clicked, this, [this, c] { SelectChannel(c); });
        channelButtons_[size_t(c)] = button;
    }

    rangeCombo_ = Control<QComboBox>(this, kRangeComboId, 95, 65, 235, 88);
    outputCombo_ = Control<QComboBox>(this, kOutputComboId, 260, 65, 310, 88);
    triggerCombo_ = Control<QComboBox>(this, kTriggerComboId, 95, 90, 195, 113);
    modeCombo_ = Control<QComboBox>(this, kModeComboId, 95, 115, 195, 138);
    edits_[size_t(SetupEdit::Level)] = Control<QLineEdit>(this, kLevelEditId, 260, 92, 310, 114);
    edits_[size_t(SetupEdit::ZeroOffset)] = Control<QLineEdit>(this, kZeroOffsetEditId, 95, 154, 145, 176);
    edits_[size_t(SetupEdit::Factor)] = Control<QLineEdit>(this, kFactorEditId, 200, 154, 250, 176);
    for (QComboBox* combo : {rangeCombo_, outputCombo_, triggerCombo_, modeCombo_}) {
        combo->setFont(font14_);
        combo->setProperty(kListFontProperty, font14_);
        // Connected before the choice handlers, so refills are fitted too, and each pick is fitted
        // before the model sees it.
        connect(combo, &QComboBox::currentIndexChanged, this, [combo] { FitListFont(*combo); });
    }

    // A choice of the user (never a refill) goes to the model, and the lists follow it.
    const auto onChoice = [this](QComboBox* combo, void (SensorSetupModel::*choose)(int32_t)) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, choose] {
            if (refilling_)
                return;
            (model_.*choose)(combo->currentData().toInt());
            RefillLists();
            UpdateEnabled();
            update();
        });
    };
    onChoice(triggerCombo_, &SensorSetupModel::ChooseTrigger);
    onChoice(modeCombo_, &SensorSetupModel::ChooseMode);
    onChoice(outputCombo_, &SensorSetupModel::ChooseOutput);
    onChoice(rangeCombo_, &SensorSetupModel::ChooseRange);

    for (int e = 0; e < kSetupEditCount; ++e) {
        QLineEdit* edit = edits_[size_t(e)];
        edit->setFont(font14_);
        // Each edit's text goes to the model as UTF-8 on every keystroke; values are parsed later,
        // by ApplyEdits at OK.
        connect(edit, &QLineEdit::textChanged, this, [this, e](const QString& typed) {
            if (!refilling_)
                model_.SetEditText(SetupEdit(e), typed.toStdString());
        });
    }

    const QString capture = LoadText(text::kCaptureButton, kTextChars);
    for (int row = 0; row < 3; ++row) {
        const int top = kRowTops[row];
        // Wide enough for six significant digits and a sign, so that a captured reading is read
        // whole ("-0.999734", not "0.9997").
        QLineEdit* reference = Control<QLineEdit>(this, kReferenceEditIds[row], 95, top, 160, top + kRowHeight);
        QLineEdit* measured = Control<QLineEdit>(this, kMeasuredEditIds[row], 170, top, 245, top + kRowHeight);
        reference->setFont(font14_);
        measured->setFont(font14_);
        measured->setEnabled(false);
        // Never typed, but read: the measured value keeps a dark text.
        QPalette readable = measured->palette();
        // A disabled line edit would otherwise take the style's grey text.
        readable.setColor(QPalette::Disabled, QPalette::Text, QColor(40, 40, 40));
        measured->setPalette(readable);
        // Reference text, like the edits, is only stored here and checked by ApplyReferences at
        // OK.
        connect(reference, &QLineEdit::textChanged, this, [this, row](const QString& typed) {
            if (!refilling_)
                model_.SetReferenceText(row, typed.toStdString());
        });
        QPushButton* button =
            Button(this, kCaptureButtonIds[row], capture, font14_, uikit::RectFromEdges(260, top, 284, top + kRowHeight));
        connect(button, &QPushButton::clicked, this, [this, row] { Capture(row); });
        referenceEdits_[size_t(row)] = reference;
        measuredEdits_[size_t(row)] = measured;
        captureButtons_[size_t(row)] = button;
    }
    clearButton_ = Button(this, kClearButtonId, LoadText(text::kClearButton, kTextChars), font14_,
                          uikit::RectFromEdges(15, 183, 85, 205));
    connect(clearButton_, &QPushButton::clicked, this, [this] { Clear(); });
    // On a row of its own under "Option", clear of the tick and cross.
    zeroButton_ = Button(this, kZeroButtonId, LoadText(text::kZeroButton, kTextChars), font14_,
                         uikit::RectFromEdges(95, 181, 165, 203));
    connect(zeroButton_, &QPushButton::clicked, this, [this] { Zero(); });
}

void CSensorSetup1Dlg::showEvent(QShowEvent* event)
{
    if (!initialised_)
        Initialise();
    SetupDialogBase::showEvent(event);
}

void CSensorSetup1Dlg::Initialise()
{
    // Raised first, so SetMode and SetPoints are ignored from here on, as are later show events.
    initialised_ = true;
    const bool calibration = model_.Mode() == SetupMode::Calibration;
    background_ = Picture(calibration ? kCalibrationBackground : kSetupBackground);
    for (int c = 0; c < 4; ++c)
        channelButtons_[size_t(c)]->setEnabled(model_.Channel(c).connected);
    for (QWidget* w : {static_cast<QWidget*>(rangeCombo_), static_cast<QWidget*>(outputCombo_),
                       static_cast<QWidget*>(triggerCombo_), static_cast<QWidget*>(modeCombo_)})
        w->setVisible(!calibration);
    for (QLineEdit* edit : edits_)
        edit->setVisible(!calibration);
    // With the setup fields hidden, the zero button moves onto the row the clear button uses.
    if (calibration)
        zeroButton_->setGeometry(uikit::RectFromEdges(90, 183, 160, 205));
    // Hidden here; in calibration, Refill shows as many rows as the model has, and the clear
    // button when ClearShown.
    clearButton_->setVisible(false);
    for (int row = 0; row < 3; ++row) {
        referenceEdits_[size_t(row)]->setVisible(false);
        measuredEdits_[size_t(row)]->setVisible(false);
        captureButtons_[size_t(row)]->setVisible(false);
    }
    // The calibration dialog reads its channel's live value; the set-up dialog only runs jobs.
    StartWorker(calibration ? model_.Current() : -1);
    // Also runs Refill, which puts the model's values into every control.
    SelectChannel(model_.Current());
    // The keys start in the first field, not on a channel button.
    QWidget* first = calibration ? static_cast<QWidget*>(referenceEdits_[0]) : static_cast<QWidget*>(rangeCombo_);
    // Falls back when the list is empty (disabled) or the first row is hidden. In calibration the
    // fallback edit is hidden too, so no widget gets focus then.
    if (!first->isVisible() || !first->isEnabled())
        first = edits_[size_t(SetupEdit::ZeroOffset)];
    if (first->isVisible() && first->isEnabled())
        first->setFocus(Qt::OtherFocusReason);
}

void CSensorSetup1Dlg::SelectChannel(int channel)
{
    // A channel change while a job runs is ignored, and so are the error pointers from PointAt.
    if (Busy())
        return;
    // The worker follows the channel only in calibration, and only when the model accepted the
    // change.
    if (model_.Select(channel) && model_.Mode() == SetupMode::Calibration)
        Worker().SetChannel(channel);
    Refill();
}

void CSensorSetup1Dlg::Refill()
{
    refilling_ = true;
    const int current = model_.Current();
    for (int c = 0; c < 4; ++c)
        channelButtons_[size_t(c)]->SetCheck(c == current ? 1 : 0);
    for (int e = 0; e < kSetupEditCount; ++e) {
        edits_[size_t(e)]->setText(QString::fromStdString(model_.EditText(SetupEdit(e))));
        // A number longer than its field is read from its start.
        edits_[size_t(e)]->setCursorPosition(0);
    }
    Fill(*triggerCombo_, sensorsetup::TriggerEntries(), model_.TriggerValue());
    // Lowered before RefillLists, which raises and lowers the flag itself.
    refilling_ = false;
    RefillLists();

    if (model_.Mode() == SetupMode::Calibration) {
        refilling_ = true;
        // RowCount 2, for example, shows rows 0 and 1 and hides row 2; every row's text is set
        // either way.
        const int rows = model_.RowCount();
        for (int row = 0; row < 3; ++row) {
            const bool shown = row < rows;
            referenceEdits_[size_t(row)]->setVisible(shown);
            measuredEdits_[size_t(row)]->setVisible(shown);
            captureButtons_[size_t(row)]->setVisible(shown);
            referenceEdits_[size_t(row)]->setText(QString::fromStdString(model_.ReferenceText(row)));
            ShowMeasured(row);
        }
        clearButton_->setVisible(model_.ClearShown());
        refilling_ = false;
    }
    // Applies in both modes: the model decides whether zeroing is offered.
    zeroButton_->setVisible(model_.ZeroShown());
    UpdateEnabled();
    update();
}

void CSensorSetup1Dlg::RefillLists()
{
    refilling_ = true;
    Fill(*rangeCombo_, model_.RangeEntries(), model_.RangeValue());
    Fill(*modeCombo_, model_.ModeEntries(), model_.ModeValue());
    Fill(*outputCombo_, model_.OutputEntries(), model_.OutputValue());
    refilling_ = false;
}

void CSensorSetup1Dlg::UpdateEnabled()
{
    // While a job runs everything below is disabled; a list also needs at least one entry.
    const bool idle = !Busy();
    for (int c = 0; c < 4; ++c)
        channelButtons_[size_t(c)]->setEnabled(idle && model_.Channel(c).connected);
    triggerCombo_->setEnabled(idle);
    rangeCombo_->setEnabled(idle && rangeCombo_->count() > 0);
    modeCombo_->setEnabled(idle && modeCombo_->count() > 0);
    outputCombo_->setEnabled(idle && outputCombo_->count() > 0);
    edits_[size_t(SetupEdit::ZeroOffset)]->setEnabled(idle);
    edits_[size_t(SetupEdit::Factor)]->setEnabled(idle);
    // Level is editable only when the model allows it, besides being idle.
    edits_[size_t(SetupEdit::Level)]->setEnabled(idle && model_.LevelEnabled());
    const bool rows = idle && model_.RowsEnabled();
    for (int row = 0; row < 3; ++row) {
        referenceEdits_[size_t(row)]->setEnabled(rows);
        captureButtons_[size_t(row)]->setEnabled(rows && model_.CaptureEnabled());
        // The measured values are shown, never typed.
        measuredEdits_[size_t(row)]->setEnabled(false);
    }
    clearButton_->setEnabled(idle);
    zeroButton_->setEnabled(idle);
}

void CSensorSetup1Dlg::BusyChanged()
{
    // Called when a job starts or ends, so the controls follow Busy.
    UpdateEnabled();
}

void CSensorSetup1Dlg::OnSample(const LiveSample& sample)
{
    // The model takes the reading first; enabling is then re-evaluated from the model, and only
    // the live-value area is repainted.
    model_.OnSample(sample);
    UpdateEnabled();
    update(LiveValueRect());
}

void CSensorSetup1Dlg::Capture(int row)
{
    // A capture the model refuses leaves the row's measured text unchanged.
    if (Busy() || !model_.Capture(row))
        return;
    refilling_ = true;
    ShowMeasured(row);
    refilling_ = false;
}

void CSensorSetup1Dlg::ShowMeasured(int row)
{
    QLineEdit* edit = measuredEdits_[size_t(row)];
    edit->setText(QString::fromStdString(model_.MeasuredText(row)));
    edit->setCursorPosition(0);
}

void CSensorSetup1Dlg::Zero()
{
    const int channel = model_.Current();
    // -1 means no channel is selected, and nothing is sent.
    if (channel < 0)
        return;
    RunJob(
        [channel](SetupSensor& sensor) {
            JobOutcome outcome;
            outcome.channel = channel;
            // 1 for success, 0 for failure; the channel state is read after the attempt either
            // way.
            outcome.result = sensor.SetZero(channel) ? 1 : 0;
            outcome.state = sensor.State(channel);
            return outcome;
        },
        [this](const JobOutcome& outcome) {
            // The model gets the outcome even on failure; only a success marks the channel zeroed
            // and refills the dialog.
            model_.OnJobOutcome(outcome);
            if (outcome.result != 1) {
                Notice(text::kZeroNotSet);
                return;
            }
            model_.MarkZeroed(outcome.channel);
            Refill();
        });
}

void CSensorSetup1Dlg::Clear()
{
    const int channel = model_.Current();
    // Clearing exists only in calibration and needs a selected channel.
    if (channel < 0 || model_.Mode() != SetupMode::Calibration)
        return;
    RunJob(
        [channel](SetupSensor& sensor) {
            JobOutcome outcome;
            outcome.channel = channel;
            outcome.result = sensor.ClearCalibration(channel) ? 1 : 0;
            return outcome;
        },
        [this](const JobOutcome& outcome) {
            if (outcome.result != 1)
                Notice(text::kCalibrationNotCleared);
            // The channel changed either way: the caller sets it up again.
            Finish(kResultOk);
        });
}

void CSensorSetup1Dlg::OnOk()
{
    if (model_.Mode() == SetupMode::Calibration)
        OkCalibration();
    else
        OkSetup();
}

void CSensorSetup1Dlg::OkSetup()
{
    // The first bad entry selects its channel and focuses its field, and nothing is written.
    if (const std::optional<BadEntry> bad = model_.ApplyEdits()) {
        PointAt(bad->channel, edits_[size_t(bad->field)]);
        Notice(bad->reason, QString::fromStdU16String(bad->detail));
        return;
    }
    RunJob(
        [settings = model_.SettingsToWrite()](SetupSensor& sensor) {
            SensorSetupModel::WriteSettings(sensor, settings);
            return JobOutcome{1, -1, std::nullopt};
        },
        [this](const JobOutcome&) { Finish(kResultOk); });
}

void CSensorSetup1Dlg::OkCalibration()
{
    if (const std::optional<BadEntry> bad = model_.ApplyReferences()) {
        PointAt(bad->channel, referenceEdits_[size_t(bad->field)]);
        Notice(text::kNotANumber);
        return;
    }
    const CalibrationPlan plan = model_.PlanCalibration();
    // SameReading or SameReference on any channel stops OK before anything is written.
    for (const auto& [channel, points] : plan.channels) {
        const PointsCheck check = model_.Store().Check(channel);
        if (check == PointsCheck::SameReading || check == PointsCheck::SameReference) {
            // Null only switches to the channel; no field is focused.
            PointAt(channel, nullptr);
            Notice(check == PointsCheck::SameReading ? text::kSameReading : text::kSameReference);
            return;
        }
    }
    // With no channel to store there is no job, and the dialog ends at once.
    if (plan.channels.empty()) {
        Finish(kResultOk);
        return;
    }
    RunJob(
        [plan](SetupSensor& sensor) {
            JobOutcome outcome;
            outcome.result = 1;
            // Every planned channel is stored even after a failure; outcome.channel is the last
            // channel that was not acknowledged.
            for (const auto& [channel, points] : plan.channels) {
                if (CalibrationStore::Store(sensor, channel, points) == StoreOutcome::NotAcknowledged) {
                    outcome.result = 0;
                    outcome.channel = channel;
                }
            }
            return outcome;
        },
        [this](const JobOutcome& outcome) {
            // The points are the channel's now, whatever the sensor kept: the user must know.
            if (outcome.result != 1)
                Notice(text::kCalibrationNotStored);
            Finish(kResultOk);
        });
}

void CSensorSetup1Dlg::PointAt(int channel, QLineEdit* edit)
{
    // Selecting the channel refills the fields first, so the field focused next shows that
    // channel's values.
    if (channel != model_.Current())
        SelectChannel(channel);
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
}

void CSensorSetup1Dlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBackground(painter, background_);
    const int current = model_.Current();
    const auto label = [&](int id, int left, int top, int right, int bottom, int format = uikit::kFormatLeftLine) {
        DrawTextInRect(painter, LoadText(id, kTextChars), left, top, right, bottom, &font16_, kWhite, format);
    };

    // Setup mode draws only the labels and the selected channel's name; the controls draw
    // themselves.
    if (model_.Mode() == SetupMode::ChannelSetup) {
        label(text::kSensorLabel, 15, 40, 95, 65);
        if (current >= 0) {
            // The full name comes from a fixed-size field of the channel state, read as a view.
            const QString name = FromUtf16(platform::FieldView(model_.Channel(current).state.fullName));
            DrawName(painter, name, uikit::RectFromEdges(95, 40, 310, 65), font16_, font14_);
        }
        label(text::kRangeLabel, 15, 65, 95, 90);
        label(text::kOutputArrow, 235, 65, 255, 90, uikit::kTextSingleLine | uikit::kTextVCentre | uikit::kTextRight);
        label(text::kTriggerLabel, 15, 90, 95, 115);
        label(text::kLevelLabel, 200, 90, 258, 115);
        label(text::kModeLabel, 15, 115, 95, 140);
        label(text::kOffsetLabel, 15, 152, 95, 177);
        label(text::kFactorLabel, 150, 152, 198, 177);
        if (model_.ZeroShown())
            label(text::kOptionLabel, 15, 179, 95, 204);
        return;
    }

    // In calibration the state picture, the live value (or the no-reading text while readings
    // fail) and, when there are rows, the reference label are drawn.
    const QPixmap& state = model_.Calibrated() ? calibrated_ : notCalibrated_;
    DrawBitmapTransparent(painter, state, 260, 44, 310, 84, uikit::kSkinKey);
    label(text::kValueLabel, 15, 65, 95, 87);
    QString live;
    if (model_.Live() == LiveState::Failing)
        live = LoadText(text::kNoReading, kTextChars);
    else
        live = FromUtf16(model_.LiveText());
    DrawTextInRect(painter, live, kLiveLeft, kLiveTop, kLiveRight, kLiveBottom, &font16_, kYellow,
                   uikit::kFormatLeftLine);
    if (model_.RowCount() >= 1)
        label(text::kReferenceLabel, 15, 90, 95, 112);
}

}  // namespace sensorsetup
