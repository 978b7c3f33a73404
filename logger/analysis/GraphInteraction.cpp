/*
 * Turns mouse and key input on the analysis screen's stacked graphs into chart actions. A press
 * sets one of the modes selecting_, panning_, resizing_ or noteDragging_, moves drive that mode,
 * and every left release acts on it and clears all modes. Pointer rows are turned into rows within
 * the current graph by subtracting PageOffset. A drag selection becomes the chart's zoom rectangle
 * and the set's sample range, rerunning any analysis on it. Zoom and pan are stored back into the
 * graph record through StoreView. Keys are caught through an event filter before the screen's
 * child controls receive them.
 */
#include "logger/analysis/GraphInteraction.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "logger/analysis/CAnalyzeDlg.h"
#include "logger/analysis/core/AnalysisPointer.h"
#include "logger/analysis/core/AnalysisTexts.h"
#include "platform/Clock.h"
#include "uikit/button/CButtonST.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/table/CMyTableCtrl.h"

namespace analysis {

namespace {

constexpr uint32_t kResizeBarColour = 0x808080;
// Half the resize bar's height: the bar drawn in PaintOverlay is 4 px tall.
constexpr int kResizeBarHalf = 2;
// Extra pixels repainted around the selection rectangle, so its dotted outline is fully erased and
// redrawn.
constexpr int kSelectionMargin = 3;
// A drag less tall than this is taken as one along the time axis.
constexpr int kFlatDragHeight = 6;
constexpr int kMessageLength = 256;

// Rect's own Width and Height become QRect's size.
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

bool IsScreenKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

}  // namespace

// Only direct children are watched, so keys reaching deeper widgets pass unfiltered.
void GraphInteraction::Attach(CAnalyzeDlg& screen)
{
    screen_ = &screen;
    // The keys come here before the controls have them: the set combo would take Up and Down
    // for itself, the grid would scroll.
    for (QWidget* child : screen.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
}

bool GraphInteraction::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are taken only while the screen holds data and no modal dialog is up; a key that
    // KeyPress does not handle goes on to its control.
    if (event->type() == QEvent::KeyPress && screen_ && screen_->HasData() && !QApplication::activeModalWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsScreenKey(key->key()) && KeyPress(*screen_, *key))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// Example: a graph height of 200, current graph 2 and scroll 150 give 250, so a pointer at row 300
// lies 50 px into the current graph.
int GraphInteraction::PageOffset(const CAnalyzeDlg& screen)
{
    return screen.GraphHeight() * screen.CurrentGraph() - screen.ScrollPosition();
}

// A missing pan button counts as pan off.
bool GraphInteraction::PanChecked(const CAnalyzeDlg& screen)
{
    const uikit::CButtonST* pan = screen.Button(CAnalyzeDlg::kPan);
    return pan && pan->GetCheck() == 1;
}

// Copies the chart's view transform of the Y series into the graph record, so the pan or zoom is
// kept. Nothing is stored without a current graph or when its Y series is not a data series.
void GraphInteraction::StoreView(CAnalyzeDlg& screen)
{
    project::AnalysisGraphRecord* graph = screen.Model().CurrentGraphRecord();
    if (!graph || !project::IsDataSeries(graph->ySeries))
        return;
    screen.CurrentChart().GetSeriesTransform(graph->ySeries, graph->viewXOffset, graph->viewYOffset,
                                             graph->viewXScale, graph->viewYScale);
}

void GraphInteraction::ClearModes()
{
    selecting_ = false;
    dragActive_ = false;
    panning_ = false;
    resizing_ = false;
    noteDragging_ = false;
}

// Returns true when the press is consumed; only buttons other than left and right pass through.
bool GraphInteraction::MousePress(CAnalyzeDlg& screen, QMouseEvent& event)
{
    // The right button acts through its context-menu event alone, which comes once per click.
    if (event.button() == Qt::RightButton)
        return true;
    if (event.button() != Qt::LeftButton)
        return false;
    const QPoint at = event.position().toPoint();
    const project::DataSetRecord& record = *screen.Record();
    const int graph =
        GraphAtRow(at.y(), screen.ScrollPosition(), screen.GraphHeight(), project::GraphCountOf(record));
    // Over the button band or below the last graph there is no graph to act on.
    if (graph < 0)
        return true;
    // A press on another graph only clears the zoom rectangle and selects that graph; the next
    // press acts inside it.
    if (graph != screen.CurrentGraph()) {
        screen.CurrentChart().SetZoomRect(0, 0, 0, 0, 0);
        screen.SelectGraph(graph);
        return true;
    }

    const int x = at.x();
    const int y = at.y() - PageOffset(screen);
    const Rect chart = screen.CurrentChartRect();
    // Pan mode outranks resizing and selecting, and resizing outranks selecting; each branch
    // records the start point for the deltas in MouseMove.
    if (PanChecked(screen) && !resizing_) {
        panning_ = true;
        last_ = {x, y};
    } else if (record.graphsResizable == 1 && !resizing_ && InResizeGrip(chart, x, y)) {
        resizing_ = true;
        last_ = {x, y};
        barRow_ = at.y();
    } else if (StrictlyInside(screen.CurrentPlotRect(), x, y)) {
        // A press on a note starts dragging it and arms the note timer; NoteTimer later ends the
        // drag.
        if (screen.CurrentChart().HitTestNote(x - chart.left, y - chart.top) == 1) {
            noteDragging_ = true;
            last_ = {x, y};
            screen.Timers().SetTimer(CAnalyzeDlg::kNoteTimer, kNoteHoldMs);
        } else {
            // The press tick, point and page offset are kept so that the release can tell a held
            // drag from a click, and the rectangle can be drawn in screen rows.
            pressTick_ = platform::GetTickCount32();
            press_ = {x, y};
            last_ = press_;
            pressOffset_ = PageOffset(screen);
            selecting_ = true;
            dragActive_ = false;
        }
    } else {
        selecting_ = false;
    }
    return true;
}

// Modes are tried in order: resize, note drag, pan, then selection. Returning false leaves the
// move to the screen.
bool GraphInteraction::MouseMove(CAnalyzeDlg& screen, QMouseEvent& event)
{
    const QPoint at = event.position().toPoint();
    const int x = at.x();
    const int y = at.y() - PageOffset(screen);
    uikit::CNIXYChart& chart = screen.CurrentChart();
    if (resizing_) {
        last_ = {x, y};
        barRow_ = at.y();
        screen.update();
        return true;
    }
    if (noteDragging_) {
        // The note and the pan move by the step since the last event, previous point minus current
        // point, and the last point is then updated.
        chart.MoveNote(last_.x() - x, last_.y() - y);
        last_ = {x, y};
        screen.RefreshResult();
        return true;
    }
    if (panning_) {
        chart.PanAll(last_.x() - x, last_.y() - y);
        last_ = {x, y};
        screen.RefreshResult();
        StoreView(screen);
        return true;
    }
    // Only the left button alone draws a selection: with Shift or Ctrl held it is something else.
    const bool leftAlone = event.buttons() == Qt::LeftButton &&
                           !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    if (leftAlone && selecting_ && StrictlyInside(screen.CurrentPlotRect(), x, y)) {
        // Only the old and the new rectangle, each grown by kSelectionMargin, are repainted.
        const QRect before = ToQRect(selection_).adjusted(-kSelectionMargin, -kSelectionMargin, kSelectionMargin,
                                                          kSelectionMargin);
        dragActive_ = true;
        last_ = {x, y};
        // Adding the offsets back gives screen rows for both corners, since y + PageOffset is the
        // pointer's own row, so PaintOverlay can draw the rectangle as it is.
        selection_ = OrderedRect(press_.x(), press_.y() + pressOffset_, x, y + PageOffset(screen));
        const QRect after = ToQRect(selection_).adjusted(-kSelectionMargin, -kSelectionMargin, kSelectionMargin,
                                                         kSelectionMargin);
        screen.update(before.united(after));
        return true;
    }
    return false;
}

bool GraphInteraction::MouseRelease(CAnalyzeDlg& screen, QMouseEvent& event)
{
    if (event.button() == Qt::RightButton)
        return true;
    if (event.button() != Qt::LeftButton)
        return false;
    const QPoint at = event.position().toPoint();
    const int x = at.x();
    const int y = at.y() - PageOffset(screen);
    const Rect chart = screen.CurrentChartRect();
    if (resizing_) {
        project::DataSetRecord& record = *screen.Record();
        // The new height fraction comes from the release row and the screen height, and the graphs
        // are laid out again and the grid refreshed.
        record.heightFraction = ResizedHeightFraction(y, screen.height());
        screen.LayoutGraphs(true);
        screen.RefreshGrid();
    } else if (!panning_) {
        uikit::CNIXYChart& c = screen.CurrentChart();
        // A release inside the plot, or after a drag that left it, is tried in order as a close
        // box, a held drag and then a click. A release elsewhere clears the zoom and the cursor.
        if (StrictlyInside(screen.CurrentPlotRect(), x, y) || dragActive_) {
            const int note = c.HitTestNoteCloseBox(x - chart.left, y - chart.top);
            if (note >= 0)
                DeleteNote(screen, note);
            else if (dragActive_ && HeldForDrag(pressTick_, platform::GetTickCount32()))
                StoreSelection(screen, chart);
            else
                Click(screen, x - chart.left);
        } else {
            c.SetZoomRect(0, 0, 0, 0, 0);
            c.SetCursor(0, 0);
            screen.RefreshResult();
        }
    }
    // Every left release ends all modes, whichever branch ran.
    ClearModes();
    screen.update();
    return true;
}

void GraphInteraction::DeleteNote(CAnalyzeDlg& screen, int note)
{
    // The chart is refreshed only when the model really removed the note.
    if (!screen.Model().DeleteNote(note))
        return;
    screen.ApplyGraphToChart(screen.CurrentGraph());
    screen.RefreshResult();
}

// The rectangle becomes the chart's zoom rectangle and its samples the set's range. A set that
// holds an analysis runs on the new range at once, so every window showing its result agrees
// with it; a range the analysis refuses, or one without two samples, is not taken.
void GraphInteraction::StoreSelection(CAnalyzeDlg& screen, const Rect& chart)
{
    project::AnalysisSettings* settings = screen.Model().CurrentSettings();
    if (!settings)
        return;
    // The drag in chart coordinates, with its corners ordered.
    Rect r = OrderedRect(press_.x() - chart.left, press_.y() - chart.top, last_.x() - chart.left,
                         last_.y() - chart.top);
    uikit::CNIXYChart& c = screen.CurrentChart();
    // A drag along the time axis alone selects that span over the plot's whole height.
    if (r.Height() < kFlatDragHeight && r.Width() >= kFlatDragHeight) {
        const Rect plot = screen.CurrentPlotRect();
        r.top = plot.top - chart.top + 1;
        r.bottom = plot.bottom - chart.top - 1;
    }
    c.SetZoomRect(1, r.left, r.top, r.right, r.bottom);
    // A rectangle the chart finds too thin to zoom into selects nothing: it counts as a click,
    // and the range the series remembers from an earlier selection is not taken for it.
    if (c.IsZoomOn() != 1) {
        Click(screen, last_.x() - chart.left);
        return;
    }
    screen.RefreshResult();
    // With fewer than two samples the settings are left untouched, the set's earlier range is
    // drawn again, and the user is told to drag across more data.
    if (c.SelectionCount(settings->ySeries) < 2) {
        screen.ShowSetRange();
        screen.RefreshResult();
        screen.Present(uikit::kBoxTypeNotice, CAnalyzeDlg::LoadText(text::kRangeTooSmall, kMessageLength),
                       CAnalyzeDlg::LoadText(text::kDragAcross, kMessageLength));
        return;
    }
    int first = 0;
    int last = 0;
    c.GetSelectionRange(settings->ySeries, first, last);
    // The settings as they were before the change, handed to RunOrRestore.
    const project::AnalysisSettings before = *settings;
    settings->selectionRect[0] = r.left;
    settings->selectionRect[1] = r.top;
    settings->selectionRect[2] = r.right;
    settings->selectionRect[3] = r.bottom;
    settings->rangeStart = first;
    settings->rangeEnd = last;
    // A set without an analysis only stores the range.
    if (settings->analysisType != kTypeNone)
        screen.RunOrRestore(before);
}

// Replaces any zoom rectangle with a cursor at the chart column. When the grid is shown, it also
// selects the grid row under the cursor, if any.
void GraphInteraction::Click(CAnalyzeDlg& screen, int chartX)
{
    uikit::CNIXYChart& c = screen.CurrentChart();
    c.SetZoomRect(0, 0, 0, 0, 0);
    c.SetCursor(1, chartX);
    screen.RefreshResult();
    const int row = c.GetCursorIndex(-1);
    if (row >= 0 && screen.Record()->gridShown == 1)
        screen.Grid().SelectRow(row);
}

bool GraphInteraction::ContextMenu(CAnalyzeDlg& screen, QContextMenuEvent& event)
{
    // Only a mouse-made context menu is handled; one from the keyboard returns false.
    if (event.reason() != QContextMenuEvent::Mouse)
        return false;
    const QPoint at = event.pos();
    const int x = at.x();
    const int y = at.y() - PageOffset(screen);
    project::AnalysisGraphRecord* graph = screen.Model().CurrentGraphRecord();
    // Outside the plot, without a graph, or with kGraphNoteCount notes already on it, the event is
    // still consumed but nothing is added.
    if (!graph || !StrictlyInside(screen.CurrentPlotRect(), x, y) || project::NoteCountOf(*graph) >= project::kGraphNoteCount)
        return true;
    // The dialog edits a note of its own; only OK puts it on the graph.
    project::GraphNote edited;
    // The note starts all zero before the dialog fills it in.
    std::memset(&edited, 0, sizeof edited);
    if (!screen.Dialogs().EditNote(screen, edited, at))
        return true;
    const Rect chart = screen.CurrentChartRect();
    int series = -1;
    float noteX = 0.0f;
    float noteY = 0.0f;
    // A negative result means the point maps to no value, so no note is added.
    if (screen.CurrentChart().PixelToValueCurrent(x - chart.left, y - chart.top, series, noteX, noteY) < 0)
        return true;
    project::GraphNote* note = screen.Model().AddFreeNote(noteX, noteY, series);
    if (!note)
        return true;
    // The copied text is cut at the chart's note length with a terminator forced in, and the
    // length is clamped to 0 through that length minus 1.
    std::memcpy(note->text, edited.text, sizeof note->text);
    note->text[uikit::kChartNoteTextLength - 1] = 0;
    note->textLength = std::clamp(edited.textLength, 0, uikit::kChartNoteTextLength - 1);
    note->fontSize = edited.fontSize;
    note->bold = edited.bold;
    note->colour = edited.colour;
    screen.ApplyGraphToChart(screen.CurrentGraph());
    screen.RefreshResult();
    return true;
}

// Raises or lowers the graph's auto-scale pad, stores it in the graph record, and gives it to the
// chart.
void GraphInteraction::StepPad(CAnalyzeDlg& screen, bool up)
{
    project::AnalysisGraphRecord* graph = screen.Model().CurrentGraphRecord();
    if (!graph)
        return;
    graph->autoScalePad = up ? RaisedPad(graph->autoScalePad) : LoweredPad(graph->autoScalePad);
    screen.CurrentChart().SetAutoScalePad(graph->autoScalePad);
    screen.RefreshResult();
}

// Up and Down step the pad, Escape runs the details command, and Return or Enter runs the menu
// command; any other key is left unhandled.
bool GraphInteraction::KeyPress(CAnalyzeDlg& screen, QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up: StepPad(screen, true); return true;
    case Qt::Key_Down: StepPad(screen, false); return true;
    case Qt::Key_Escape: screen.Command(CAnalyzeDlg::kDetails); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: screen.Command(CAnalyzeDlg::kMenu); return true;
    default: return false;
    }
}

void GraphInteraction::NoteTimer(CAnalyzeDlg& screen)
{
    // Handing the notes to the chart again lets go of the grabbed one.
    screen.Timers().KillTimer(CAnalyzeDlg::kNoteTimer);
    noteDragging_ = false;
    screen.ApplyGraphToChart(screen.CurrentGraph());
    screen.RefreshResult();
}

// Acts only when the chart reports a valid selection range. Auto-scaling is turned off on both
// axes so the zoom holds. The view is stored after the zoom and again after the refresh.
void GraphInteraction::Zoom(CAnalyzeDlg& screen)
{
    project::AnalysisGraphRecord* graph = screen.Model().CurrentGraphRecord();
    if (!graph)
        return;
    uikit::CNIXYChart& chart = screen.CurrentChart();
    int first = 0;
    int last = 0;
    if (chart.GetSelectionRange(graph->ySeries, first, last) != 1)
        return;
    graph->autoX = 0;
    graph->autoY = 0;
    chart.ApplyZoom();
    StoreView(screen);
    chart.SetZoomRect(0, 0, 0, 0, 0);
    screen.RefreshResult();
    StoreView(screen);
}

void GraphInteraction::ToggleAutoScale(CAnalyzeDlg& screen)
{
    project::AnalysisGraphRecord* graph = screen.Model().CurrentGraphRecord();
    project::AnalysisSettings* settings = screen.Model().CurrentSettings();
    if (!graph || !settings)
        return;
    // Both axes follow the Y flag: if Y auto-scaling is off, both turn on, and otherwise both turn
    // off.
    const int on = graph->autoY == 0 ? 1 : 0;
    graph->autoX = on;
    graph->autoY = on;
    uikit::CNIXYChart& chart = screen.CurrentChart();
    for (int s = 0; s < project::kSeriesCount; ++s) {
        if (chart.IsShown(s) == 1)
            chart.SetAutoScale(s, on, on);
    }
    // Every shown series gets the new setting, and the view transforms are reset so the new
    // scaling is seen unpanned.
    chart.ResetTransforms();
    // The set's range stays what it was: its box is drawn on the new axes.
    screen.ShowSetRange();
    StoreView(screen);
    // The result series is shown again as the settings say, after the auto-scale and transform
    // changes.
    if (project::IsSeriesIndex(settings->resultSeries))
        chart.ShowSeries(settings->resultSeries, settings->resultShown == 1 ? 1 : 0);
    screen.RefreshResult();
    StoreView(screen);
}

void GraphInteraction::PanClicked(CAnalyzeDlg& screen)
{
    // Switching to pan drops any zoom rectangle.
    screen.CurrentChart().SetZoomRect(0, 0, 0, 0, 0);
    screen.RefreshResult();
}

void GraphInteraction::PaintOverlay(CAnalyzeDlg& screen, QPainter& painter)
{
    // The painter's state is saved and restored, so the pens and brushes set here do not reach
    // later drawing.
    painter.save();
    if (resizing_) {
        const Rect chart = screen.CurrentChartRect();
        // The resize bar is hatched across the chart's width, centred on the pointer row.
        painter.fillRect(QRect(chart.left, barRow_ - kResizeBarHalf, chart.Width(), 2 * kResizeBarHalf),
                         QBrush(uikit::ColorFromRef(kResizeBarColour), Qt::FDiagPattern));
    }
    if (dragActive_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToQRect(selection_));
    }
    painter.restore();
}

// Ends all modes and stops the note timer, so no drag carries over.
void GraphInteraction::Reset(CAnalyzeDlg& screen)
{
    ClearModes();
    screen.Timers().KillTimer(CAnalyzeDlg::kNoteTimer);
}

}  // namespace analysis
