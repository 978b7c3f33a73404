/*
 * Runs a modal, frameless dialog that edits one data-set record through a MeasureSetupModel. The
 * constructor loads the model from the record and each channel's largest rate, builds the
 * controls, pushes the model's values into them and then sets which controls are shown and
 * enabled. Each combo handler first pulls the typed text back into the model, lets the model act
 * on the change, and pushes the result out again. OK pulls once more and asks the model to apply
 * itself to the record; a refusal is reported as text and the dialog stays open. Painting draws
 * the row labels, or the per-channel captions when the per-channel rows are shown.
 */
#include "logger/measure/CMeasurSetup1Dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "logger/measure/core/MeasureTexts.h"
#include "logger/measure/core/RatePlan.h"
#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/ResourceModule.h"

namespace measure {

namespace {

constexpr int kBackgroundBitmap = 2770;
constexpr int kFontHeight = 14;
constexpr int kTextChars = 64;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kCaptionColour = 0x140000;

// Texts.
constexpr int kHeadingText = 2139;
// One label per row, in the order of kRowTop; paintEvent draws rowLabels_[row] at kRowTop[row].
constexpr int kRowTexts[] = {2207, 2048, 2047, 2051, 2049};   // mode, rate, duration, end, markers
// The same text as the rate row's label; it heads row 0 when the per-channel rows replace the
// normal ones.
constexpr int kRateHeadingText = 2048;
constexpr int kTimesText = 2055;
constexpr int kYAxisText = 2214;
constexpr int kSmallButtonCaption = 2111;
constexpr int kRateUnitTexts[] = {2221, 2095, 2220};   // Hz, ms, microseconds
constexpr int kLengthUnitTexts[] = {2096, 2097};        // seconds, minutes
constexpr int kEndOfRunTexts[] = {2140, 2102, 2100};    // one run, repeat, until stopped
constexpr int kYScaleTexts[] = {2043, 2133};            // automatic, fixed
constexpr int kModeTexts[] = {2209, 2208, 2229, 2230, 2210};    // one a project::RunMode, in its order
// The mode combo's index is stored as the mode, so its items must match the run modes one for one.
static_assert(std::size(kModeTexts) == project::kRunModeCount);

// Layout: five rows, labels on the left, their controls after them.
constexpr int kRowTop[] = {48, 75, 102, 129, 156};
// Controls are 24 pixels high and start 2 pixels above the row top, so a 20-pixel label sits
// within a control's height.
constexpr int kRowHeight = 20;
constexpr int kLabelLeft = 12;
constexpr int kLabelRight = 96;
constexpr int kControlLeft = 100;
constexpr int kControlHeight = 24;

// Example: row 1 with edges 100 and 160 gives a rectangle from (100, 73) to (160, 97).
QRect RowControl(int row, int left, int right)
{
    return uikit::RectFromEdges(left, kRowTop[row] - 2, right, kRowTop[row] - 2 + kControlHeight);
}

// The object name is the numeric id, which Edit and Combo later compare against to find a control.
template <class Widget>
Widget* MakeControl(QWidget* parent, int id, const QRect& place, const QFont& font)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(place);
    widget->setFont(font);
    return widget;
}

// The length is passed explicitly, so the view does not need a terminator.
QString FromU16(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

}  // namespace

CMeasurSetup1Dlg::CMeasurSetup1Dlg(QWidget* owner, project::DataSetRecord& record,
                                   const int32_t (&maxRates)[project::kChannelCount], Notice notice)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), record_(record), notice_(std::move(notice))
{
    setObjectName(QStringLiteral("CMeasurSetup1Dlg"));
    setModal(true);
    // Without a bitmap module, background_ stays null and paintEvent fills the dialog with the
    // palette's window colour instead.
    if (uikit::ResourceModule* bitmaps = GetBitmapModule())
        background_ = bitmaps->Bitmap(kBackgroundBitmap);
    CreateFont(&font_, kFontHeight, QStringLiteral("Malgun Gothic"), 0, kFontQuality);
    heading_ = LoadText(kHeadingText, kTextChars);
    for (size_t i = 0; i < rowLabels_.size(); ++i)
        rowLabels_[i] = LoadText(kRowTexts[i], kTextChars);
    rateHeading_ = LoadText(kRateHeadingText, kTextChars);
    timesSign_ = LoadText(kTimesText, kTextChars);
    yAxisLabel_ = LoadText(kYAxisText, kTextChars);

    // PushValues and UpdateStates read both the loaded model and the created controls, so these
    // three steps must come after Load and in this order.
    model_.Load(record, maxRates);
    CreateControls();
    PushValues();
    UpdateStates();

    PlaceWindow(this, this, 0, 0, kWidth, kHeight);
    // With an owner, the dialog is centred on the owner's top-level window: an 800 x 480 window at
    // the origin has its centre at (399, 239), which puts this dialog's top-left corner at (239,
    // 132).
    if (owner) {
        const QRect area = owner->window()->geometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

CMeasurSetup1Dlg::~CMeasurSetup1Dlg() = default;

void CMeasurSetup1Dlg::CreateControls()
{
    // Items are added in list order, so a combo's index is the position in its text list, which is
    // what PushValues and the model use.
    const auto combo = [this](int id, const QRect& place, std::initializer_list<int> texts) {
        auto* box = MakeControl<QComboBox>(this, id, place, font_);
        for (int text : texts)
            box->addItem(LoadText(text, kTextChars));
        return box;
    };
    // The edits take whatever is typed: OK checks it and says what it needs, where a validator
    // would drop a decimal point or an exponent without a word and keep the digits around it.
    const auto edit = [this](int id, const QRect& place) { return MakeControl<QLineEdit>(this, id, place, font_); };

    title_ = MakeControl<QLineEdit>(this, kTitle, uikit::RectFromEdges(180, 7, 312, 31), font_);
    // Limits typing to the model's kTitleUnits.
    title_->setMaxLength(MeasureSetupModel::kTitleUnits);

    mode_ = combo(kMode, RowControl(0, kControlLeft, 250),
                  {kModeTexts[0], kModeTexts[1], kModeTexts[2], kModeTexts[3], kModeTexts[4]});
    rate_ = edit(kRate, RowControl(1, kControlLeft, 160));
    rateUnit_ = combo(kRateUnit, RowControl(1, 165, 235), {kRateUnitTexts[0], kRateUnitTexts[1], kRateUnitTexts[2]});
    length_ = edit(kLength, RowControl(2, kControlLeft, 160));
    lengthUnit_ = combo(kLengthUnit, RowControl(2, 165, 250), {kLengthUnitTexts[0], kLengthUnitTexts[1]});
    endOfRun_ = combo(kEndOfRun, RowControl(3, kControlLeft, 250), {kEndOfRunTexts[0], kEndOfRunTexts[1], kEndOfRunTexts[2]});
    repeat_ = edit(kRepeat, RowControl(3, 268, 308));
    marker_ = edit(kMarker, RowControl(4, kControlLeft, 150));
    yScale_ = combo(kYScale, RowControl(4, 210, 312), {kYScaleTexts[0], kYScaleTexts[1]});

    // Channel rows start at row 1 because row 0 carries the rate heading in the per-channel view.
    // They share their rows with the normal controls, and UpdateStates shows one set or the other.
    for (int c = 0; c < project::kChannelCount; ++c) {
        channelRate_[size_t(c)] = edit(kChannelEdits[c], RowControl(c + 1, 172, 227));
        channelUnit_[size_t(c)] =
            combo(kChannelUnits[c], RowControl(c + 1, 232, 302), {kRateUnitTexts[0], kRateUnitTexts[1], kRateUnitTexts[2]});
    }

    perChannel_ = MakeControl<QCheckBox>(this, kPerChannel, uikit::RectFromEdges(kLabelLeft, 186, 236, 210), font_);
    perChannel_->setText(LoadText(text::kPerChannelRates, kTextChars));
    // The check box text is white, matching the labels that paintEvent draws.
    QPalette white = perChannel_->palette();
    white.setColor(QPalette::WindowText, uikit::ColorFromRef(kWhite));
    perChannel_->setPalette(white);

    ok_ = MakeControl<uikit::CButtonST>(this, kOk, uikit::RectFromEdges(248, 188, 272, 210), font_);
    cancel_ = MakeControl<uikit::CButtonST>(this, kCancel, uikit::RectFromEdges(280, 188, 304, 210), font_);
    const QString caption = LoadText(kSmallButtonCaption, kTextChars);
    uikit::SetSkinPictures(*ok_, {2329, 2330, 0, 2331});
    uikit::SetSkinPictures(*cancel_, {2374, 2373, 0, 2372});
    for (uikit::CButtonST* button : {ok_, cancel_}) {
        uikit::ShowKeyboardFocus(*button);
        button->SetCaption(caption, &font_, uikit::kFormatCentredLine, 0, 0, 24, 22, kCaptionColour);
    }
    // Both buttons go through the overridden accept and reject, so OK validates before anything
    // closes.
    connect(ok_, &QAbstractButton::clicked, this, &CMeasurSetup1Dlg::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &CMeasurSetup1Dlg::reject);

    // A unit change converts what was entered, so the period stays what it was.
    connect(rateUnit_, &QComboBox::activated, this, [this](int unit) {
        // Typed text is pulled first so that PushValues, which rewrites every edit, does not throw
        // it away.
        PullValues();
        model_.SetRateUnit(unit);
        PushValues();
    });
    connect(lengthUnit_, &QComboBox::activated, this, [this](int unit) {
        PullValues();
        model_.SetLengthUnit(unit);
        PushValues();
    });
    for (int c = 0; c < project::kChannelCount; ++c) {
        connect(channelUnit_[size_t(c)], &QComboBox::activated, this, [this, c](int unit) {
            PullValues();
            model_.SetChannelUnit(c, unit);
            PushValues();
        });
    }
    // A mode change can change which controls apply, so the states are recomputed after the push.
    connect(mode_, &QComboBox::activated, this, [this](int mode) {
        PullValues();
        model_.SetMode(mode);
        PushValues();
        UpdateStates();
    });
    // The end-of-run choice only affects whether repeat is enabled; no value is converted, so no
    // push is needed.
    connect(endOfRun_, &QComboBox::activated, this, [this] {
        PullValues();
        UpdateStates();
    });
    // Ticking or clearing the box switches between the normal rows and the per-channel rows.
    connect(perChannel_, &QCheckBox::clicked, this, [this] {
        PullValues();
        UpdateStates();
    });
}

// Finds an edit by comparing object names. An id that matches no edit returns the title edit.
QLineEdit& CMeasurSetup1Dlg::Edit(int id) const
{
    for (QLineEdit* edit : {title_, rate_, length_, marker_, repeat_})
        if (edit->objectName() == QString::number(id))
            return *edit;
    for (QLineEdit* edit : channelRate_)
        if (edit->objectName() == QString::number(id))
            return *edit;
    return *title_;
}

// An id that matches no combo returns the mode combo.
QComboBox& CMeasurSetup1Dlg::Combo(int id) const
{
    for (QComboBox* box : {rateUnit_, lengthUnit_, endOfRun_, yScale_, mode_})
        if (box->objectName() == QString::number(id))
            return *box;
    for (QComboBox* box : channelUnit_)
        if (box->objectName() == QString::number(id))
            return *box;
    return *mode_;
}

// Overwrites every control, typed text included. Programmatic index changes do not emit activated,
// so this does not re-enter the combo handlers.
void CMeasurSetup1Dlg::PushValues()
{
    const MeasureSetupModel::Values& v = model_.values();
    title_->setText(FromU16(v.title));
    mode_->setCurrentIndex(v.mode);
    rate_->setText(FromU16(v.rate));
    rateUnit_->setCurrentIndex(v.rateUnit);
    length_->setText(FromU16(v.length));
    lengthUnit_->setCurrentIndex(v.lengthUnit);
    marker_->setText(FromU16(v.markerSpacing));
    endOfRun_->setCurrentIndex(v.endOfRun);
    repeat_->setText(FromU16(v.repeat));
    yScale_->setCurrentIndex(v.yScale);
    perChannel_->setChecked(v.perChannel);
    for (int c = 0; c < project::kChannelCount; ++c) {
        channelRate_[size_t(c)]->setText(FromU16(v.channelRate[c]));
        channelUnit_[size_t(c)]->setCurrentIndex(v.channelUnit[c]);
    }
}

// The units stay the model's: a unit combo has its new choice already when it tells of it, and
// the model converts the entry from the unit it was entered in.
void CMeasurSetup1Dlg::PullValues()
{
    // Writes straight into the model's values.
    MeasureSetupModel::Values& v = model_.values();
    v.title = title_->text().toStdU16String();
    v.mode = mode_->currentIndex();
    v.rate = rate_->text().toStdU16String();
    v.length = length_->text().toStdU16String();
    v.markerSpacing = marker_->text().toStdU16String();
    v.endOfRun = endOfRun_->currentIndex();
    v.repeat = repeat_->text().toStdU16String();
    v.yScale = yScale_->currentIndex();
    v.perChannel = perChannel_->isChecked();
    for (int c = 0; c < project::kChannelCount; ++c) {
        v.channelRate[c] = channelRate_[size_t(c)]->text().toStdU16String();
    }
}

void CMeasurSetup1Dlg::UpdateStates()
{
    const bool timed = model_.RateControlsEnabled();
    // The per-channel rows appear only when the rate controls apply and the box is ticked. While
    // they are shown, the mode combo and the other normal controls are hidden.
    const bool rows = timed && model_.values().perChannel;
    for (QWidget* w : std::initializer_list<QWidget*>{rate_, length_, marker_, repeat_, rateUnit_, lengthUnit_,
                                                      endOfRun_, yScale_, mode_})
        w->setVisible(!rows);
    for (int c = 0; c < project::kChannelCount; ++c) {
        channelRate_[size_t(c)]->setVisible(rows);
        channelUnit_[size_t(c)]->setVisible(rows);
        // Enablement follows the model even while the rows are hidden, so it is already right when
        // they appear.
        channelRate_[size_t(c)]->setEnabled(model_.ChannelRowEnabled(c));
        channelUnit_[size_t(c)]->setEnabled(model_.ChannelRowEnabled(c));
    }
    // When the rate controls do not apply, rows is false, so the normal rows are shown even if the
    // box is ticked.
    perChannel_->setEnabled(timed);
    rate_->setEnabled(timed);
    rateUnit_->setEnabled(timed);
    lengthUnit_->setEnabled(timed);
    repeat_->setEnabled(model_.RepeatEnabled());
    // Repaints, because paintEvent chooses its labels by the same condition.
    update();
}

void CMeasurSetup1Dlg::accept()
{
    PullValues();
    // Apply returns the id of a text that says why an entry was refused, or text::kNone when the
    // record was written.
    const int refused = model_.Apply(record_);
    if (refused != text::kNone) {
        const QString reason = LoadText(refused);
        // The caller's notice, when one was given, replaces the message box.
        if (notice_)
            notice_(reason);
        else
            RunMessageBox(this, uikit::kBoxTypeNotice, reason);
        // Returning without done() keeps the dialog open so the entry can be corrected.
        return;
    }
    done(kResultOk);
}

void CMeasurSetup1Dlg::reject()
{
    // exec() then returns 2 rather than QDialog::Rejected; callers compare the result with
    // kResultOk.
    done(kResultCancel);
}

void CMeasurSetup1Dlg::keyPressEvent(QKeyEvent* event)
{
    // PressOnEnter returns true when it handled the key, and the event then goes no further.
    if (ok_ && uikit::PressOnEnter(*this, *event, *ok_))
        return;
    QDialog::keyPressEvent(event);
}

void CMeasurSetup1Dlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawPixmap(0, 0, background_);
    DrawTextInRect(painter, heading_, 15, 8, 176, 28, &font_, kWhite, uikit::kFormatLeftLine);
    const auto label = [&](int row, const QString& text, int left, int right) {
        DrawTextInRect(painter, text, left, kRowTop[row], right, kRowTop[row] + kRowHeight, &font_, kWhite,
                       uikit::kFormatLeftLine);
    };
    // The same condition as rows in UpdateStates, so the labels always match the visible controls.
    if (model_.RateControlsEnabled() && model_.values().perChannel) {
        label(0, rateHeading_, kLabelLeft, kLabelRight + 100);
        for (int c = 0; c < project::kChannelCount; ++c)
            label(c + 1, FromU16(model_.ChannelCaption(c)), kLabelLeft, 170);
        return;
    }
    for (int row = 0; row < int(rowLabels_.size()); ++row)
        label(row, rowLabels_[size_t(row)], kLabelLeft, kLabelRight);
    // Drawn between the end-of-run combo, which ends at 250, and the repeat edit, which starts at
    // 268.
    label(3, timesSign_, 254, 266);
    // Drawn between the marker edit, which ends at 150, and the Y-scale combo, which starts at
    // 210.
    label(4, yAxisLabel_, 158, 208);
}

}  // namespace measure
