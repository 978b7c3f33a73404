/*
 * Runs the analysis screen, which shows the analysis sets of the measurement screen's current
 * recorded data set as charts, a set combo and an optional grid. The button table, the combo and
 * the grid are built once. ActivateAnalysis binds model_ to the current record; ShowEmpty unbinds
 * it and disables all commands except the menu. Every button click passes through Command, which
 * runs the chosen analysis or opens the dialogs_ object, and any command's failure puts the set
 * back as it was. Mouse, key, context-menu and note-timer events go to the interaction_ object
 * only while there is data. Message boxes go through Present, which can be replaced by the
 * present_ hook.
 */
#include "logger/analysis/CAnalyzeDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>

#include "logger/analysis/core/AnalysisTexts.h"
#include "logger/analysis/GraphInteraction.h"
#include "logger/analysis/ScreenDialogs.h"
#include "logger/analysis/WaitCursor.h"
#include "platform/Text.h"
#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/events/ScreenEvent.h"
#include "uikit/events/ScreenMessages.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/ResourceModule.h"
#include "uikit/table/CMyTableCtrl.h"

namespace analysis {

namespace {

// The buttons: place (left, top, right, bottom) and pictures (pressed, normal, focus, disabled;
// 0 none).
constexpr uikit::SkinButtonSpec kButtons[] = {
    {CAnalyzeDlg::kMenu, uikit::RectFromEdges(5, 4, 66, 48), {2103, 2105, 2104, 2104}},
    {CAnalyzeDlg::kAddSet, uikit::RectFromEdges(200, 4, 260, 48), {2472, 2471, 2470, 2470}},
    {CAnalyzeDlg::kDeleteSet, uikit::RectFromEdges(264, 4, 324, 48), {2462, 2461, 2460, 2460}},
    {CAnalyzeDlg::kGrid, uikit::RectFromEdges(388, 4, 448, 48), {2194, 2192, 2193, 0}, true},
    {CAnalyzeDlg::kSetup, uikit::RectFromEdges(452, 4, 512, 48), {2425, 2426, 2427, 0}},
    {CAnalyzeDlg::kMemo, uikit::RectFromEdges(516, 4, 576, 48), {2108, 2090, 2109, 2109}},
    {CAnalyzeDlg::kAutoScale, uikit::RectFromEdges(4, 55, 64, 99), {2151, 2132, 2131, 2131}},
    {CAnalyzeDlg::kPan, uikit::RectFromEdges(66, 55, 126, 99), {2531, 2530, 2532, 2532}, true},
    {CAnalyzeDlg::kZoom, uikit::RectFromEdges(128, 55, 188, 99), {2148, 2150, 2149, 2149}},
    {CAnalyzeDlg::kStatistics, uikit::RectFromEdges(200, 55, 260, 99), {2179, 2180, 2178, 2178}},
    {CAnalyzeDlg::kLinear, uikit::RectFromEdges(262, 55, 322, 99), {2191, 2174, 2190, 2190}},
    {CAnalyzeDlg::kQuadratic, uikit::RectFromEdges(324, 55, 384, 99), {2176, 2177, 2175, 2175}},
    {CAnalyzeDlg::kCurveFit, uikit::RectFromEdges(386, 55, 446, 99), {2188, 2189, 2187, 2187}},
    {CAnalyzeDlg::kIntegral, uikit::RectFromEdges(448, 55, 508, 99), {2185, 2186, 2184, 2184}},
    {CAnalyzeDlg::kDerivative, uikit::RectFromEdges(510, 55, 570, 99), {2182, 2183, 2181, 2181}},
    {CAnalyzeDlg::kComparison, uikit::RectFromEdges(572, 55, 632, 99), {2396, 2397, 2395, 2395}},
    {CAnalyzeDlg::kOscillation, uikit::RectFromEdges(634, 55, 694, 99), {2371, 2370, 2369, 2369}},
    {CAnalyzeDlg::kDetails, uikit::RectFromEdges(696, 55, 756, 99), {2142, 2144, 2143, 2143}},
};

constexpr int kBandBitmap = 12520;
constexpr int kCornerBitmap = 12521;
constexpr int kNoteCloseBitmap = 2374;
constexpr int kScreenFontHeight = 18;
constexpr int kComboLeft = 72;
constexpr int kComboTop = 8;
constexpr int kComboWidth = 108;
constexpr int kComboHeight = 36;
constexpr int kComboListItems = 4;
constexpr int kTextLength = 256;

// The view's data pointer and length are passed, so the text needs no terminating zero.
QString FromU16(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

}  // namespace

void ScreenMessageSink::ShowMessage(int kind, std::u16string_view first, std::u16string_view second)
{
    // Engine messages take the same path as the screen's own boxes: wait cursors are restored
    // first, and the present_ hook is used when one is set.
    screen_.Present(kind, FromU16(first), FromU16(second));
}

CAnalyzeDlg::CAnalyzeDlg(QWidget* rootWindow, const shell::ScreenServices& services)
    : QWidget(rootWindow),
      present_(services.present),
      editNote_(services.editChartNote),
      dialogs_(std::make_unique<ScreenDialogs>(editNote_))
{
    setWindowTitle(LoadText(text::kScreenTitle, 32));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(0, 0, kWidth, kHeight);
    GetClientSize(this);

    // Every chart draws from the process's shared series, so the results of all graphs and the
    // recorded data the measurement screen loaded are the same records everywhere.
    for (uikit::CNIXYChart& chart : charts_) {
        GetBlockTable(chart.SeriesTable());
        chart.Create(this, kChartWidth, kChartHeight, 0xF0F0F0, QStringLiteral("tahoma"));
        chart.SetColors(0xF0F0F0, 0, 0xC8C8C8, 0xC8C8C8);
    }
    SetScreen(uikit::kSlotAnalysis, this);

    uikit::ResourceModule& bitmaps = uikit::BitmapModule();
    band_ = bitmaps.Bitmap(kBandBitmap);
    corner_ = bitmaps.Bitmap(kCornerBitmap);
    closeBox_ = bitmaps.Bitmap(kNoteCloseBitmap).toImage();
    CreateFont(&font_, kScreenFontHeight, QStringLiteral("tahoma"), 0, kFontQuality);
    CreateControls();
    // A null interaction installs the default GraphInteraction.
    SetInteraction(nullptr);
    // The screen starts empty until ActivateAnalysis finds a recorded data set with a set in use.
    ShowEmpty();
}

CAnalyzeDlg::~CAnalyzeDlg()
{
    // The grid points into the shared series; nothing may paint it from here on.
    grid_->SetTableInfo(uikit::TableInfo{});
}

void CAnalyzeDlg::CreateControls()
{
    // The button face the skins were drawn on, a shade lighter.
    const uint32_t face = uikit::LiftedButtonFace(QApplication::palette().color(QPalette::Button));
    for (const uikit::SkinButtonSpec& spec : kButtons) {
        uikit::CButtonST* button = uikit::MakeSkinButton(this, spec);
        button->SetColor(uikit::CButtonST::kColourPressedBackground, face, false);
        button->SetColor(uikit::CButtonST::kColourBackground, face, false);
        const int id = spec.id;
        // The id is captured by value, so each button reports its own command.
        connect(button, &uikit::CButtonST::clicked, this, [this, id] { Command(id); });
        // Button looks ids up in this map and returns null for an id the table lacks.
        buttons_[id] = button;
    }

    combo_ = new QComboBox(this);
    // The object name is the combo's control id.
    combo_->setObjectName(QString::number(kSetCombo));
    combo_->setGeometry(kComboLeft, kComboTop, kComboWidth, kComboHeight);
    combo_->setFont(font_);
    // The drop-down list shows at most 4 sets before it scrolls.
    combo_->setMaxVisibleItems(kComboListItems);
    // Only the user's choice runs a set; refilling the list never does.
    connect(combo_, &QComboBox::activated, this, [this](int index) { OnSelectSet(index); });

    grid_ = new uikit::CMyTableCtrl(this);
    grid_->SetTableFont(&font_);
    grid_->hide();

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setSingleStep(1);
    scrollBar_->hide();
    // The bar's value becomes the content offset scroll_ and repaints the screen.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        scroll_ = value;
        update();
    });
}

uikit::CButtonST* CAnalyzeDlg::Button(int id) const
{
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

uikit::CNIXYChart& CAnalyzeDlg::Chart(int graph)
{
    // Out-of-range graph numbers map to the nearest chart: -1 gives chart 0, and kGraphCount gives
    // the last one.
    return charts_[size_t(std::clamp(graph, 0, project::kGraphCount - 1))];
}

void CAnalyzeDlg::SetInteraction(std::unique_ptr<AnalysisInteraction> interaction)
{
    // Attach runs only after the new interaction is stored, so the interaction that is bound is
    // always the one the events reach.
    interaction_ = interaction ? std::move(interaction) : std::make_unique<GraphInteraction>();
    interaction_->Attach(*this);
}

void CAnalyzeDlg::SetDialogs(std::unique_ptr<AnalysisDialogs> dialogs)
{
    dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<ScreenDialogs>(editNote_);
}

int CAnalyzeDlg::Present(int type, const QString& first, const QString& second)
{
    WaitCursor::RestoreAll();
    // When the hook is set, its return value is the answer; OnDeleteSet deletes only on 1.
    if (present_)
        return present_(this, type, first, second);
    return ShowMessageBox(this, type, first, second);
}

// The measurement screen's current data set. A data set that was never recorded has nothing to
// analyse either.
project::DataSetRecord* CAnalyzeDlg::CurrentRun() const
{
    project::ExperimentBlock* block = GetExperimentBlock();
    // A missing experiment block, a missing record, or a record whose inUse is not 1 all give
    // null.
    project::DataSetRecord* record = block ? project::RecordAt(*block, block->currentIndex) : nullptr;
    return record && record->inUse == 1 ? record : nullptr;
}

void CAnalyzeDlg::EnableCommands(bool on)
{
    for (const auto& [id, button] : buttons_) {
        // The menu button is never disabled, so the main menu stays reachable on an empty screen.
        if (id == kMenu)
            continue;
        // Comparison also needs comparisonEnabled_ set.
        button->setEnabled(on && (id != kComparison || comparisonEnabled_));
        // Without a picture for their disabled state these two would look pressed.
        if (id == kGrid || id == kSetup)
            button->setVisible(on);
    }
    combo_->setEnabled(on);
}

void CAnalyzeDlg::ShowEmpty()
{
    empty_ = true;
    model_.Bind(nullptr);
    EnableCommands(false);
    {
        // Signals are blocked so that no handler sees the index changes while the list empties.
        const QSignalBlocker quiet(combo_);
        combo_->clear();
    }
    // The grid lets go of the shared series before it is hidden.
    grid_->SetTableInfo(uikit::TableInfo{});
    grid_->hide();
    gridWidth_ = 0;
    // Both the pending stack and the scroll offset go back to their starting state.
    stack_ = {};
    scroll_ = 0;
    scrollBar_->hide();
    update();
}

void CAnalyzeDlg::ActivateAnalysis()
{
    // The interaction is reset first, so no drag or zoom left from an earlier visit carries over,
    // even when the screen then ends empty.
    interaction_->Reset(*this);
    project::DataSetRecord* record = CurrentRun();
    if (!record) {
        ShowEmpty();
        return;
    }
    model_.Bind(record);
    model_.Activate();
    const project::AnalysisSettings* settings = model_.CurrentSettings();
    // The bound record's current set must exist and have inUse equal to 1; otherwise the screen
    // stays empty.
    if (!settings || settings->inUse != 1) {
        ShowEmpty();
        return;
    }
    empty_ = false;
    EnableCommands(true);
    LayoutGraphs(false);
    FillSetCombo();
    UpdateGrid();
    // First the charts take the graphs' series and axes, then every shown set is computed again
    // (the result series are shared by all data sets), then everything is drawn.
    for (int g = 0; g < project::GraphCountOf(*record); ++g)
        ApplyGraphToChart(g);
    {
        // The wait cursor lives only while the sets are computed, and is gone before drawing.
        WaitCursor wait;
        model_.RecomputeShownSets();
    }
    ShowSetRange();
    RedrawAllGraphs();
    update();
}

void CAnalyzeDlg::FillSetCombo()
{
    {
        const QSignalBlocker quiet(combo_);
        combo_->clear();
        // Each item carries its set number as data, so a choice maps back to its set through
        // itemData, not through its position.
        for (const SetChoice& choice : model_.SetChoices())
            combo_->addItem(FromU16(choice.name), choice.set);
        // findData gives -1 when the current set is not listed, and the combo then shows no item.
        combo_->setCurrentIndex(combo_->findData(model_.CurrentSet()));
    }
    if (project::DataSetRecord* record = Record())
        Button(kGrid)->SetCheck(record->gridShown == 1 ? 1 : 0);
    Button(kDetails)->setFocus();
}

void CAnalyzeDlg::Command(int id)
{
    // Only the menu works without data; every other command returns at once on an empty screen.
    if (id == kMenu) {
        ShowMainMenu();
        return;
    }
    if (!HasData())
        return;
    switch (id) {
    case kDetails: OnDetails(); break;
    case kZoom: interaction_->Zoom(*this); break;
    case kAutoScale: interaction_->ToggleAutoScale(*this); break;
    case kPan: interaction_->PanClicked(*this); break;
    case kGrid: OnGrid(); break;
    case kLinear: RunCommand(kTypeLinear, *model_.CurrentSettings()); break;
    case kQuadratic: RunCommand(kTypeQuadratic, *model_.CurrentSettings()); break;
    case kOscillation: RunCommand(kTypeDampedOscillation, *model_.CurrentSettings()); break;
    case kCurveFit: OnCurveFit(); break;
    case kIntegral: OnIntegral(); break;
    case kDerivative: OnDerivative(); break;
    // Statistics and comparison open the details window right after they run. OnDetails shows it
    // only when there are result lines.
    case kStatistics:
        RunCommand(kTypeStatistics, *model_.CurrentSettings());
        OnDetails();
        break;
    case kComparison:
        if (comparisonEnabled_) {
            RunCommand(kTypeComparison, *model_.CurrentSettings());
            OnDetails();
        }
        break;
    case kAddSet: OnAddSet(); break;
    case kDeleteSet: OnDeleteSet(); break;
    case kSetup: OnSetup(); break;
    case kMemo: OnMemo(); break;
    default: break;
    }
}

// A command the user gave: the only runs whose errors are shown. `before` is the set as it was
// before the command's choices were stored, which a refusal puts back.
void CAnalyzeDlg::RunCommand(int type, const project::AnalysisSettings& before)
{
    project::AnalysisSettings* settings = model_.CurrentSettings();
    // With no current set there is nothing to run, and nothing is restored either.
    if (!settings)
        return;
    // Without a range there is nothing to analyse: say what to do, and change nothing.
    float first = 0.0f;
    float last = 0.0f;
    if (!model_.CurrentRangeEnds(first, last)) {
        *settings = before;
        Present(uikit::kBoxTypeNotice, LoadText(text::kChooseRange, kTextLength), LoadText(text::kDragAcross, kTextLength));
        return;
    }
    // The analysis type is stored only after the range check passes.
    settings->analysisType = type;
    RunOrRestore(before);
}

bool CAnalyzeDlg::RunOrRestore(const project::AnalysisSettings& before)
{
    // When RunAnalysis returns false, the new settings are kept and true is returned. Otherwise
    // the set is put back and recomputed quietly.
    if (!RunAnalysis(true, ErrorReport::Show))
        return true;
    project::AnalysisSettings* settings = model_.CurrentSettings();
    if (!settings)
        return false;
    // The routine may have written part of a curve into the result series: the last good
    // result is computed again from the set as it was.
    *settings = before;
    RunAnalysis(false, ErrorReport::Quiet);
    // The range and the result are shown again for the restored set.
    ShowSetRange();
    RefreshResult();
    return false;
}

void CAnalyzeDlg::OnCurveFit()
{
    project::AnalysisSettings& settings = *model_.CurrentSettings();
    // The copy is taken before the dialog sees the settings. A refused run can then put back
    // whatever the dialog or the three assignments below changed.
    const project::AnalysisSettings before = settings;
    CurveFitChoice choice;
    if (!dialogs_->ChooseCurveFit(*this, settings, choice))
        return;
    settings.curveModel = choice.curveModel;
    settings.polynomialOrder = choice.polynomialOrder;
    settings.expVariant = choice.expVariant;
    // When the choice maps to kTypeNone, the choices stay stored but no analysis runs.
    if (const int type = CurveFitAnalysisType(choice.curveModel, choice.expVariant); type != kTypeNone)
        RunCommand(type, before);
}

void CAnalyzeDlg::OnIntegral()
{
    project::AnalysisSettings& settings = *model_.CurrentSettings();
    const project::AnalysisSettings before = settings;
    int method = settings.integralMethod;
    // The method is stored only when the dialog returns true; a cancelled dialog leaves the set
    // untouched.
    if (!dialogs_->ChooseIntegral(*this, settings, method))
        return;
    settings.integralMethod = method;
    RunCommand(kTypeIntegral, before);
}

void CAnalyzeDlg::OnDerivative()
{
    project::AnalysisSettings& settings = *model_.CurrentSettings();
    const project::AnalysisSettings before = settings;
    int method = settings.derivativeMethod;
    if (!dialogs_->ChooseDerivative(*this, settings, method))
        return;
    settings.derivativeMethod = method;
    RunCommand(kTypeDerivative, before);
}

void CAnalyzeDlg::OnDetails()
{
    if (HasData() && Lines().Count() > 0)
        dialogs_->ShowDetails(*this, Lines());
}

void CAnalyzeDlg::OnGrid()
{
    // The button's new check state is stored in the record, and the set is rerun quietly after the
    // grid is refreshed.
    Record()->gridShown = Button(kGrid)->GetCheck();
    RefreshGrid();
    RunAnalysis(false, ErrorReport::Quiet);
}

// The set, the graph or its data changed: the combo, the grid and the chart follow, and the set
// is run again on its stored range (quietly: its errors were told when it was made).
void CAnalyzeDlg::AfterSetChange()
{
    FillSetCombo();
    // With the grid shown, only the grid is refreshed here. Otherwise the current graph's series
    // and axes go to its chart.
    if (Record()->gridShown == 1)
        RefreshGrid();
    else
        ApplyGraphToChart(CurrentGraph());
    RunAnalysis(true, ErrorReport::Quiet);
    ShowSetRange();
    RefreshResult();
}

void CAnalyzeDlg::OnAddSet()
{
    switch (model_.AddSet()) {
    case AddSetResult::Added: AfterSetChange(); break;
    // A full list gets a single line of text; NoData does nothing, since there is no record to add
    // to.
    case AddSetResult::Full: Present(uikit::kBoxTypeNotice, LoadText(text::kTooManySets, kTextLength), {}); break;
    case AddSetResult::NoChannel:
        Present(uikit::kBoxTypeNotice, LoadText(text::kNoNewSet, kTextLength), LoadText(text::kSetNeedsData, kTextLength));
        break;
    case AddSetResult::NoData: break;
    }
}

void CAnalyzeDlg::OnDeleteSet()
{
    const project::AnalysisSettings& settings = *model_.CurrentSettings();
    const QString question = FromU16(project::SetNameText(settings)) + QStringLiteral(" ?");
    // Only an answer of 1 deletes; any other answer leaves the set.
    if (Present(uikit::kBoxTypeQuestion, LoadText(text::kDeleteSet, kTextLength), question) != 1)
        return;
    switch (model_.DeleteSet(model_.CurrentSet())) {
    case DeleteSetResult::Refilled:
    case DeleteSetResult::Removed: AfterSetChange(); break;
    // With no set left, the root is asked to go back to the measurement screen.
    case DeleteSetResult::NoneLeft: PostToScreen(uikit::kSlotRoot, uikit::WM_GOTO_MEASUREMENT); break;
    case DeleteSetResult::NoData: break;
    }
}

void CAnalyzeDlg::OnSelectSet(int comboIndex)
{
    if (!HasData() || comboIndex < 0)
        return;
    // The item's data is the set number. AfterSetChange runs only when the model accepts the set.
    if (model_.SelectSet(combo_->itemData(comboIndex).toInt()))
        AfterSetChange();
}

void CAnalyzeDlg::OnSetup()
{
    project::DataSetRecord& record = *Record();
    // The graph count before setup decides whether the graphs must be laid out again afterwards.
    const int previous = project::GraphCountOf(record);
    bool dataChanged = false;
    if (!dialogs_->GraphSetup(*this, record, dataChanged))
        return;
    // The model sees the old count and whether the data changed before the screen reads the record
    // again.
    model_.AfterSetup(previous, dataChanged);
    if (project::GraphCountOf(record) != previous)
        LayoutGraphs(false);
    FillSetCombo();
    RefreshGrid();
    RunAnalysis(false, ErrorReport::Quiet);
}

void CAnalyzeDlg::OnMemo()
{
    if (project::AnalysisSettings* settings = model_.CurrentSettings())
        dialogs_->EditMemo(*this, settings->memo);
}

void CAnalyzeDlg::SelectGraph(int graph)
{
    // Nothing is done when there is no data, when the graph is already current, or when the number
    // is past the record's graph count.
    if (!HasData() || graph == CurrentGraph() || graph < 0 || graph >= project::GraphCountOf(*Record()))
        return;
    const int previous = CurrentGraph();
    Chart(previous).SetHighlight(0);
    // The old chart loses its highlight. It is redrawn when in view; otherwise it is only marked
    // in stale_.
    if (GraphInView(previous))
        DrawGraph(previous);
    else
        stale_[size_t(previous)] = true;
    if (!model_.SelectGraph(graph))
        return;
    // The set follows only when the model accepts the new graph.
    AfterSetChange();
}

int CAnalyzeDlg::ComputeAnalysis(int start, int end, int type)
{
    project::DataSetRecord* record = Record();
    // 0 is returned when there is no record or no current set.
    if (!record || !model_.CurrentSettings())
        return 0;
    return engine_.ComputeAnalysis(*record, CurrentGraph(), model_.CurrentSet(), start, end, type,
                                   ErrorReport::Quiet);
}

bool CAnalyzeDlg::event(QEvent* event)
{
    // Screen events are always consumed, handled or not; every other event goes to QWidget.
    if (const uikit::ScreenEvent* message = uikit::AsScreenEvent(event)) {
        switch (message->code()) {
        // The periodic redraw repaints only the clock's rectangle.
        case uikit::WM_PERIODIC_REDRAW: update(ClockRect()); break;
        // Escape opens the details window, which OnDetails shows only when there are lines.
        case uikit::WM_KEY_ESCAPE: OnDetails(); break;
        default: break;   // WM_SCREEN_SHOW and the device notices change nothing here
        }
        return true;
    }
    return QWidget::event(event);
}

void CAnalyzeDlg::showEvent(QShowEvent* event)
{
    SetFrontScreen(this);
    QWidget::showEvent(event);
}

// While hidden, the measurement screen may load other data into the shared series: the grid lets
// go of them until the screen is entered again.
void CAnalyzeDlg::hideEvent(QHideEvent* event)
{
    grid_->SetTableInfo(uikit::TableInfo{});
    QWidget::hideEvent(event);
}

void CAnalyzeDlg::closeEvent(QCloseEvent* event)
{
    // Closing is refused, and the root is asked to quit instead, so the root decides when the
    // program ends.
    PostToScreen(uikit::kSlotRoot, uikit::WM_APP_QUIT);
    event->ignore();
}

void CAnalyzeDlg::mousePressEvent(QMouseEvent* event)
{
    // The interaction returns true when it took the event. Without data, every event goes straight
    // to QWidget.
    if (!HasData() || !interaction_->MousePress(*this, *event))
        QWidget::mousePressEvent(event);
}

void CAnalyzeDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!HasData() || !interaction_->MouseMove(*this, *event))
        QWidget::mouseMoveEvent(event);
}

void CAnalyzeDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (!HasData() || !interaction_->MouseRelease(*this, *event))
        QWidget::mouseReleaseEvent(event);
}

void CAnalyzeDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (!HasData() || !interaction_->ContextMenu(*this, *event))
        QWidget::contextMenuEvent(event);
}

void CAnalyzeDlg::keyPressEvent(QKeyEvent* event)
{
    if (!HasData() || !interaction_->KeyPress(*this, *event))
        QWidget::keyPressEvent(event);
}

void CAnalyzeDlg::timerEvent(QTimerEvent* event)
{
    // Only the note timer reaches the interaction; every other timer goes to QWidget.
    if (timers_.IdOf(event) == kNoteTimer)
        interaction_->NoteTimer(*this);
    else
        QWidget::timerEvent(event);
}

}  // namespace analysis
