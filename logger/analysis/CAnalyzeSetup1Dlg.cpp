/*
 * A four-page modal setup dialog over a GraphSetupModel that edits a data set's graph settings.
 * The pages cover the Y axis, the X axis, the graph count and the set's legend. Every control is
 * registered by id in controls_, and all except the page buttons also get a page in pageOf_. Each
 * user action calls into model_ and then Show(), which rebuilds visibility, combos, list, ranges
 * and enabled states from the model. Pressing OK reaches TakeChoices through the base dialog's
 * accept(). TakeChoices commits every edit field at once and, on refusal, opens the page of the
 * offending field and names it.
 */
#include "logger/analysis/CAnalyzeSetup1Dlg.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>

#include "logger/analysis/CAnalyzeDlg.h"
#include "logger/analysis/ChoiceCombo.h"
#include "logger/analysis/core/AnalysisTexts.h"
#include "platform/CLocale.h"
#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/ResourceModule.h"

namespace analysis {

namespace {

constexpr int kBackgroundId = 2164;
constexpr int kFontHeight = 14;
constexpr int kTextLength = 64;
constexpr int kFieldLength = 31;   // 32 UTF-16 units with the terminator
constexpr uint32_t kWhite = 0xFFFFFF;
// One background picture per page, indexed by the model's page number and drawn into the page area
// below.
constexpr int kPagePictures[GraphSetupModel::kPageCount] = {2442, 2452, 2455, 2458};
// The page area's edges, where PaintContent draws the page picture; the page buttons also start at
// kPageLeft.
constexpr int kPageLeft = 6;
constexpr int kPageTop = 62;
constexpr int kPageRight = 314;
constexpr int kPageBottom = 184;

// One page button: its control id, the text shown as its tooltip, and the first of four
// consecutive picture ids.
struct PageButtonSpec {
    int id;
    int captionId;
    int firstPicture;   // pressed, normal, focus, disabled follow in order
};
// The array index is the page number: CreatePageButtons hands each button its index as the page to
// show, so reordering these rows changes which page a button opens.
constexpr PageButtonSpec kPageButtons[GraphSetupModel::kPageCount] = {
    {CAnalyzeSetup1Dlg::kYPage, 2214, 2780},
    {CAnalyzeSetup1Dlg::kXPage, 2213, 2784},
    {CAnalyzeSetup1Dlg::kGraphsPage, 2054, 2788},
    {CAnalyzeSetup1Dlg::kSetPage, 2033, 2792},
};
constexpr int kCountPictures = 2800;
constexpr int kAddPictures = 2816;
constexpr int kRemovePictures = 2820;

// The button's four pictures are the ids first through first + 3, so every picture set used here
// must occupy four consecutive ids.
void SetPictures(uikit::CButtonST& button, int first)
{
    uikit::SetSkinPictures(button, {first, first + 1, first + 2, first + 3});
    button.SetFlag(true);
    button.SetFlatFocus(true);
    button.SetShowFocusRect(false);
}

// A number too large for a float's range comes back as an infinity, so that the check can say
// so rather than call it no number.
std::optional<float> ParseFloat(const QString& text)
{
    // Example: "abc" gives no value, "1e39" gives +infinity, "-5e38" gives -infinity and "2.5"
    // gives 2.5f. The 3.0e38 bound sits a little below a float's largest value of about 3.4e38.
    double value = 0.0;
    if (!platform::ParseDouble(text.toStdString(), value) || std::isnan(value))
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) > 3.0e38)
        return value < 0.0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return float(value);
}

// Ties a field the model can refuse to the edit that shows it and the label that names it in the
// refusal message.
struct FieldPlace {
    SetupField field;
    int editId;
    int labelId;
};
// Only the fields listed here can be focused and named after a refusal; a refusal on any other
// field shows its reason alone.
constexpr FieldPlace kFieldPlaces[] = {
    {SetupField::YMinimum, CAnalyzeSetup1Dlg::kYMinimum, text::kMinimum},
    {SetupField::YMaximum, CAnalyzeSetup1Dlg::kYMaximum, text::kMaximum},
    {SetupField::XMinimum, CAnalyzeSetup1Dlg::kXMinimum, text::kMinimum},
    {SetupField::XMaximum, CAnalyzeSetup1Dlg::kXMaximum, text::kMaximum},
    {SetupField::ScaleA, CAnalyzeSetup1Dlg::kScaleA, text::kXScale},
    {SetupField::OffsetB, CAnalyzeSetup1Dlg::kOffsetB, text::kOffset},
    {SetupField::MarkerSpacing, CAnalyzeSetup1Dlg::kNumber, text::kMarkerStep},
};
// Titles for the first three pages only, indexed by the page number that PageOfField returns.
constexpr int kPageTitles[] = {text::kYAxisPage, text::kXAxisPage, text::kGraphLabel};

// Any refusal not matched here, a parse failure among them, is reported as a field that is not a
// number.
int ReasonText(SetupRefusal refusal)
{
    switch (refusal) {
    case SetupRefusal::TooLarge: return text::kNumberTooLarge;
    case SetupRefusal::InvertedRange: return text::kMinimumBelowMaximum;
    case SetupRefusal::FactorNotPositive: return text::kScaleAboveZero;
    case SetupRefusal::MarkerOutOfRange: return text::kMarkerWhole;
    default: return text::kFieldNotANumber;
    }
}

// Accepts whole numbers from 0 to 100000. Example: "250" gives 250, while "-1", "100001" and "x"
// give no value, which the model then judges.
std::optional<int> ParseCount(const QString& text)
{
    int64_t value = 0;
    if (!platform::ParseInt(text.toStdString(), value) || value < 0 || value > 100000)
        return std::nullopt;
    return int(value);
}

// Six significant digits, as a float holds them; never the locale's decimal comma.
QString FloatText(float value) { return QString::number(double(value), 'g', 6); }

// An exact comparison of the three floats. ShowRanges uses it to rewrite the range edits only when
// the model's range really changed, so text the user typed survives unrelated refreshes.
bool SameRange(const AxisRange& a, const AxisRange& b)
{
    return a.factor == b.factor && a.minimum == b.minimum && a.maximum == b.maximum;
}

}  // namespace

// The model is built from the record together with the screen's units, axes and texts, and it is
// the only holder of the setup state that Show displays.
CAnalyzeSetup1Dlg::CAnalyzeSetup1Dlg(CAnalyzeDlg& screen, project::DataSetRecord& record)
    : CSkinnedDlg(&screen, kWidth, kHeight, kBackgroundId, kFontHeight),
      screen_(screen),
      model_(record, screen.Units(), screen.Axes(), screen.Texts())
{
    setObjectName(QStringLiteral("CAnalyzeSetup1Dlg"));
    uikit::ResourceModule& bitmaps = uikit::BitmapModule();
    // The page pictures are loaded once here; PaintContent draws the one for the current page and
    // skips any that failed to load.
    for (int page = 0; page < GraphSetupModel::kPageCount; ++page)
        pagePictures_[page] = bitmaps.Bitmap(kPagePictures[page]);
    // Every page gets the same title label at its top, since labels are painted only on their own
    // page.
    for (int page = 0; page < GraphSetupModel::kPageCount; ++page)
        AddPageLabel(page, text::kGraphSettings, 10, 6, 230, 26);

    // All controls must exist before Open and Show run, because Edit, Combo and Button dereference
    // controls_ entries without a null check.
    CreatePageButtons();
    CreateYPage();
    CreateXPage();
    CreateGraphsPage();
    CreateSetPage();
    PlaceOkCancel(uikit::RectFromEdges(256, 188, 280, 210), uikit::RectFromEdges(286, 188, 310, 210));

    // The model is opened before any of its values are read into the controls below.
    model_.Open();
    // These edits and check boxes are filled only here, because Show never rewrites them; text
    // typed into them survives page switches until TakeEdits reads it.
    Edit(kSetName).setText(QString::fromStdU16String(model_.SetName()));
    Edit(kXLabel).setText(QString::fromStdU16String(model_.XLabel()));
    Edit(kScaleA).setText(FloatText(model_.ScaleA()));
    Edit(kOffsetB).setText(FloatText(model_.OffsetB()));
    Edit(kNumber).setText(QString::number(model_.MarkerSpacing()));
    static_cast<QCheckBox*>(Control(kEquation))->setChecked(model_.ShowEquation());
    static_cast<QCheckBox*>(Control(kR2))->setChecked(model_.ShowR2());
    static_cast<QCheckBox*>(Control(kExtra))->setChecked(model_.ExtraOption());
    // The first Show selects the page, fills the combos and the list, and sets ranges and enabled
    // states; the dialog is then moved to the owner's top-left corner.
    Show();
    PlaceAtOwnerOrigin();
}

// Returns null for an id that was never registered; the typed accessors below assume the id exists
// and holds that widget type.
QWidget* CAnalyzeSetup1Dlg::Control(int id) const
{
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

QComboBox& CAnalyzeSetup1Dlg::Combo(int id) const { return *static_cast<QComboBox*>(Control(id)); }
QLineEdit& CAnalyzeSetup1Dlg::Edit(int id) const { return *static_cast<QLineEdit*>(Control(id)); }
uikit::CButtonST& CAnalyzeSetup1Dlg::Button(int id) const { return *static_cast<uikit::CButtonST*>(Control(id)); }

// Registers the widget under its id and its page, which makes Show hide it whenever another page
// is current; its object name is the id as a number.
void CAnalyzeSetup1Dlg::Place(int page, int id, QWidget* widget, const QRect& box)
{
    widget->setObjectName(QString::number(id));
    widget->setGeometry(box);
    widget->setFont(Font());
    controls_[id] = widget;
    pageOf_[id] = page;
}

// Page labels are not widgets: they are stored with their page and painted by PaintContent only
// while that page is shown.
void CAnalyzeSetup1Dlg::AddPageLabel(int page, int textId, int left, int top, int right, int bottom)
{
    pageLabels_.push_back({page, LoadText(textId, kTextLength), uikit::RectFromEdges(left, top, right, bottom)});
}

// Buttons sit 77 px apart, starting at kPageLeft and each 76 px wide; for example, page 2 starts
// at x = 160. They have no pageOf_ entry, so Show never hides them and only sets their check
// state.
void CAnalyzeSetup1Dlg::CreatePageButtons()
{
    for (int page = 0; page < GraphSetupModel::kPageCount; ++page) {
        const PageButtonSpec& spec = kPageButtons[page];
        auto* button = new uikit::CButtonST(this);
        SetPictures(*button, spec.firstPicture);
        button->SetCheckBoxMode(true);
        button->setObjectName(QString::number(spec.id));
        button->setGeometry(kPageLeft + page * 77, 29, 76, 32);
        // The pictures carry the page's sign; the name is told when the pointer rests on it.
        button->setToolTip(LoadText(spec.captionId, kTextLength));
        connect(button, &QAbstractButton::clicked, this, [this, page] { ShowPage(page); });
        controls_[spec.id] = button;
        pageButtons_[size_t(page)] = button;
    }
}

// The chosen callback receives the index the user picked. Show then runs, because one choice can
// change the items or enabled state of other controls.
QComboBox* CAnalyzeSetup1Dlg::AddCombo(int page, int id, const QRect& box, std::function<void(int)> chosen)
{
    auto* combo = new QComboBox(this);
    Place(page, id, combo, box);
    connect(combo, &QComboBox::activated, this, [this, chosen = std::move(chosen)](int index) {
        chosen(index);
        Show();
    });
    return combo;
}

// The range mode and the range's two ends, alike on the Y and X pages.
void CAnalyzeSetup1Dlg::AddRangeRows(int page, int modeId, int minimumId, int maximumId,
                                     std::function<void(RangeMode)> choose)
{
    // The mode combo maps index 1 to Manual and any other index to Automatic, matching the item
    // order added below. Show selects the item by the mode's integer value, so RangeMode's values
    // must agree with that order too.
    AddPageLabel(page, text::kRangeLabel, 12, 116, 80, 138);
    QComboBox* mode = AddCombo(page, modeId, uikit::RectFromEdges(82, 116, 196, 138),
                               [choose = std::move(choose)](int index) {
                                   choose(index == 1 ? RangeMode::Manual : RangeMode::Automatic);
                               });
    mode->addItem(LoadText(text::kAutomatic, kTextLength));
    mode->addItem(LoadText(text::kFixed, kTextLength));
    AddPageLabel(page, text::kMinimum, 12, 140, 92, 156);
    AddPageLabel(page, text::kMaximum, 116, 140, 196, 156);
    Place(page, minimumId, new QLineEdit(this), uikit::RectFromEdges(12, 157, 92, 179));
    AddPageLabel(page, text::kRangeArrow, 98, 157, 114, 179);
    Place(page, maximumId, new QLineEdit(this), uikit::RectFromEdges(116, 157, 196, 179));
}

// The Y page (page 0) holds the channel and output choices, the range rows, and the list of
// entries with buttons to add and remove them.
void CAnalyzeSetup1Dlg::CreateYPage()
{
    constexpr int page = 0;
    AddCombo(page, kYChannel, uikit::RectFromEdges(12, 66, 196, 88),
             [this](int position) { model_.ChooseYChannel(position); });
    AddCombo(page, kYOutput, uikit::RectFromEdges(12, 91, 196, 113), [this](int index) { model_.ChooseYOutput(index); });
    AddRangeRows(page, kYMode, kYMinimum, kYMaximum, [this](RangeMode mode) { model_.ChooseYMode(mode); });

    list_ = new QListWidget(this);
    Place(page, kList, list_, uikit::RectFromEdges(202, 66, 308, 142));
    // A row of -1 arrives when the list is cleared, and the current row is ignored too. Show also
    // blocks this list's signals while rebuilding it, so refreshes never select an entry.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != model_.SelectedEntry()) {
            model_.SelectEntry(row);
            Show();
        }
    });
    auto* add = new uikit::CButtonST(this);
    SetPictures(*add, kAddPictures);
    Place(page, kAdd, add, QRect(202, 147, 32, 32));
    // Show afterwards disables Add once kMaxEntries entries exist, and disables Remove while only
    // one entry is left.
    connect(add, &QAbstractButton::clicked, this, [this] {
        model_.Add();
        Show();
    });
    auto* remove = new uikit::CButtonST(this);
    SetPictures(*remove, kRemovePictures);
    Place(page, kRemove, remove, QRect(240, 147, 32, 32));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        model_.Remove();
        Show();
    });
}

// The X page (page 1) holds the X source, the channel and output choices, the range rows, and the
// time axis's label, scale and offset.
void CAnalyzeSetup1Dlg::CreateXPage()
{
    constexpr int page = 1;
    AddPageLabel(page, text::kXSource, 12, 66, 80, 88);
    // Item 0 is the time source and item 1 another series. Show selects the item by
    // int(model_.Source()), so the order must agree with XSource's values.
    QComboBox* source = AddCombo(page, kXSource, uikit::RectFromEdges(82, 66, 196, 88), [this](int index) {
        model_.ChooseXSource(index == 1 ? XSource::Series : XSource::Time);
    });
    source->addItem(LoadText(text::kTimeSource, kTextLength));
    source->addItem(LoadText(text::kOtherSeries, kTextLength));
    AddCombo(page, kXChannel, uikit::RectFromEdges(12, 91, 104, 113),
             [this](int position) { model_.ChooseXChannel(position); });
    AddCombo(page, kXOutput, uikit::RectFromEdges(108, 91, 196, 113), [this](int index) { model_.ChooseXOutput(index); });
    AddRangeRows(page, kXMode, kXMinimum, kXMaximum, [this](RangeMode mode) { model_.ChooseXMode(mode); });

    // The time axis: its label and x' = a x t + b.
    AddPageLabel(page, text::kXScale, 204, 66, 308, 88);
    // The label and the scale and offset fields apply to the time source only: Show disables them
    // while the X source is another series.
    auto* label = new QLineEdit(this);
    label->setMaxLength(kFieldLength);
    Place(page, kXLabel, label, uikit::RectFromEdges(204, 91, 308, 113));
    AddPageLabel(page, text::kTimesSign, 204, 116, 218, 138);
    Place(page, kScaleA, new QLineEdit(this), uikit::RectFromEdges(220, 116, 308, 138));
    AddPageLabel(page, text::kOffset, 204, 141, 252, 163);
    Place(page, kOffsetB, new QLineEdit(this), uikit::RectFromEdges(254, 141, 308, 163));
}

// The Graphs page (page 2) holds one checkable button per graph count, 40 px apart, plus the
// marker spacing field.
void CAnalyzeSetup1Dlg::CreateGraphsPage()
{
    constexpr int page = 2;
    AddPageLabel(page, text::kGraphLabel, 14, 68, 200, 88);
    for (int k = 0; k < project::kGraphCount; ++k) {
        auto* button = new uikit::CButtonST(this);
        // Each count button takes the four pictures starting 4 * k past kCountPictures; for
        // example, k = 2 starts at kCountPictures + 8.
        SetPictures(*button, kCountPictures + 4 * k);
        button->SetCheckBoxMode(true);
        Place(page, kOneGraph + k, button, QRect(14 + 40 * k, 92, 32, 32));
        connect(button, &QAbstractButton::clicked, this, [this, k] {
            // The button's index k is the model's graph choice, and Show checks only the button
            // whose index equals GraphChoice.
            model_.ChooseGraphCount(k);
            Show();
        });
        countButtons_[size_t(k)] = button;
    }
    AddPageLabel(page, text::kMarkerStep, 14, 140, 180, 162);
    Place(page, kNumber, new QLineEdit(this), uikit::RectFromEdges(184, 140, 244, 162));
}

// The Set page (page 3) holds the set's legend name and three legend check boxes drawn in white,
// placed in rows 26 px apart.
void CAnalyzeSetup1Dlg::CreateSetPage()
{
    constexpr int page = 3;
    AddPageLabel(page, text::kLegendName, 14, 68, 80, 90);
    auto* name = new QLineEdit(this);
    name->setMaxLength(kFieldLength);
    Place(page, kSetName, name, uikit::RectFromEdges(82, 68, 300, 90));
    // Pairs of control id and caption text id, one per check box.
    const int checks[3][2] = {{kEquation, text::kLegendEquation}, {kR2, text::kLegendR2}, {kExtra, text::kLegendDetails}};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(this);
        box->setText(LoadText(checks[i][1], kTextLength));
        QPalette white = box->palette();
        white.setColor(QPalette::WindowText, uikit::ColorFromRef(kWhite));
        box->setPalette(white);
        Place(page, checks[i][0], box, uikit::RectFromEdges(14, 98 + 26 * i, 300, 120 + 26 * i));
    }
}

void CAnalyzeSetup1Dlg::ShowPage(int page)
{
    model_.ShowPage(page);
    Show();
}

// The combo is rebuilt with its signals blocked, so replacing its items and selection never
// reaches the model.
void CAnalyzeSetup1Dlg::ShowCombo(int id, const ComboContent& content)
{
    QComboBox& combo = Combo(id);
    const QSignalBlocker quiet(combo);
    combo.clear();
    for (const std::u16string& item : content.items)
        combo.addItem(QString::fromStdU16String(item));
    combo.setCurrentIndex(content.selected);
    combo.setEnabled(content.enabled);
    FitChoiceList(combo);
}

// Only a range that differs from the one last shown is written back, so the user's typing in the
// range edits is kept across unrelated refreshes.
void CAnalyzeSetup1Dlg::ShowRanges()
{
    const AxisRange y = model_.YRange();
    if (!SameRange(y, shownY_)) {
        Edit(kYMinimum).setText(FloatText(y.minimum));
        Edit(kYMaximum).setText(FloatText(y.maximum));
        shownY_ = y;
    }
    const AxisRange x = model_.XRange();
    if (!SameRange(x, shownX_)) {
        Edit(kXMinimum).setText(FloatText(x.minimum));
        Edit(kXMaximum).setText(FloatText(x.maximum));
        shownX_ = x;
    }
}

// Rebuilds the whole view from the model. It is called after every user action, so the controls
// never hold a choice the model lacks.
void CAnalyzeSetup1Dlg::Show()
{
    const int page = model_.Page();
    // Widgets without a page entry, the page buttons, are left visible on every page.
    for (const auto& [id, widget] : controls_) {
        const auto owner = pageOf_.find(id);
        if (owner != pageOf_.end())
            widget->setVisible(owner->second == page);
    }
    // Exactly one page button is checked, the one for the model's current page.
    for (int p = 0; p < GraphSetupModel::kPageCount; ++p)
        pageButtons_[size_t(p)]->SetCheck(p == page ? 1 : 0);
    for (int k = 0; k < project::kGraphCount; ++k)
        countButtons_[size_t(k)]->SetCheck(k == model_.GraphChoice() ? 1 : 0);

    ShowCombo(kYChannel, model_.YChannels());
    ShowCombo(kYOutput, model_.YOutputs());
    ShowCombo(kXChannel, model_.XChannels());
    ShowCombo(kXOutput, model_.XOutputs());
    // The source and mode combos keep their items; only the choice is shown.
    for (const auto& [id, choice] : {std::pair{kXSource, int(model_.Source())}, std::pair{kYMode, int(model_.YMode())},
                                     std::pair{kXMode, int(model_.XMode())}}) {
        const QSignalBlocker quiet(Combo(id));
        Combo(id).setCurrentIndex(choice);
    }
    {
        // Signals stay blocked while the list is rebuilt, so setting its current row does not call
        // back into the model.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const std::u16string& item : model_.EntryItems())
            list_->addItem(QString::fromStdU16String(item));
        list_->setCurrentRow(model_.SelectedEntry());
    }
    ShowRanges();

    // The range ends can be edited only in manual mode; in automatic mode they show the model's
    // values.
    const bool manualY = model_.YMode() == RangeMode::Manual;
    Edit(kYMinimum).setEnabled(manualY);
    Edit(kYMaximum).setEnabled(manualY);
    const bool series = model_.Source() == XSource::Series;
    const bool manualX = model_.XMode() == RangeMode::Manual;
    Edit(kXMinimum).setEnabled(manualX);
    Edit(kXMaximum).setEnabled(manualX);
    // The time axis's label, scale and offset are disabled while the X source is another series.
    for (const int id : {kXLabel, kScaleA, kOffsetB})
        Edit(id).setEnabled(!series);
    // Remove needs more than one entry, and Add needs fewer than kMaxEntries.
    Button(kRemove).setEnabled(model_.Entries().size() > 1);
    Button(kAdd).setEnabled(int(model_.Entries().size()) < GraphSetupModel::kMaxEntries);
    // The repaint refreshes the page picture and the page labels, which are not widgets.
    update();
}

// Reads every edit, whatever page it is on and whether or not it is enabled. Text that fails to
// parse becomes an empty optional, and the model decides whether that is refused. Both names are
// cut to kFieldLength UTF-16 units.
SetupEdits CAnalyzeSetup1Dlg::TakeEdits() const
{
    SetupEdits edits;
    edits.yMinimum = ParseFloat(Edit(kYMinimum).text());
    edits.yMaximum = ParseFloat(Edit(kYMaximum).text());
    edits.xMinimum = ParseFloat(Edit(kXMinimum).text());
    edits.xMaximum = ParseFloat(Edit(kXMaximum).text());
    edits.scaleA = ParseFloat(Edit(kScaleA).text());
    edits.offsetB = ParseFloat(Edit(kOffsetB).text());
    edits.markerSpacing = ParseCount(Edit(kNumber).text());
    edits.xLabel = Edit(kXLabel).text().left(kFieldLength).toStdU16String();
    edits.setName = Edit(kSetName).text().left(kFieldLength).toStdU16String();
    edits.showEquation = static_cast<QCheckBox*>(Control(kEquation))->isChecked();
    edits.showR2 = static_cast<QCheckBox*>(Control(kR2))->isChecked();
    edits.extraOption = static_cast<QCheckBox*>(Control(kExtra))->isChecked();
    return edits;
}

// Called by the base dialog's accept(). Returning false keeps the dialog open on the offending
// field, and true lets it close with the model's values committed.
bool CAnalyzeSetup1Dlg::TakeChoices()
{
    const SetupResult result = model_.Commit(TakeEdits());
    if (!result.accepted) {
        // The page and field at fault, shown and named, and what is wrong with it.
        QString where;
        // A negative page means the field has no page to show, so the loop below sets nothing and
        // only the reason is presented.
        const int page = PageOfField(result.field);
        for (const FieldPlace& place : kFieldPlaces) {
            if (place.field != result.field || page < 0)
                continue;
            ShowPage(page);
            Edit(place.editId).setFocus();
            Edit(place.editId).selectAll();
            where = LoadText(kPageTitles[page], kTextLength) + QStringLiteral(": ") + LoadText(place.labelId, kTextLength);
        }
        const QString why = LoadText(ReasonText(result.refusal), kTextLength * 2);
        // With a place found, the heading names the place and the reason comes as detail; without
        // one, the reason itself is the heading.
        screen_.Present(uikit::kBoxTypeNotice, where.isEmpty() ? why : where, where.isEmpty() ? QString() : why);
        return false;
    }
    // Kept for the caller to read after the dialog closes with OK.
    selectionChanged_ = result.selectionChanged;
    return true;
}

// Runs after the base dialog has drawn its background and common labels, and adds the current
// page's picture and labels on top.
void CAnalyzeSetup1Dlg::PaintContent(QPainter& painter)
{
    const int page = model_.Page();
    const QPixmap& picture = pagePictures_[page];
    if (!picture.isNull())
        DrawBitmap(painter, picture, kPageLeft, kPageTop, kPageRight, kPageBottom);
    for (const PageLabel& label : pageLabels_) {
        if (label.page == page) {
            // QRect::right() and bottom() are inclusive (left + width - 1), so adding 1 turns them
            // back into exclusive edges for the drawing call.
            DrawTextInRect(painter, label.text, label.box.left(), label.box.top(), label.box.right() + 1,
                           label.box.bottom() + 1, &Font(), kWhite, uikit::kFormatLeftLine);
        }
    }
}

}  // namespace analysis
