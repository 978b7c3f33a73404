// The analysis screen's view: the graphs' places, handing each graph to its chart, the data grid,
// painting, and the report's picture.
#include "logger/analysis/CAnalyzeDlg.h"

#include <algorithm>

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include "logger/analysis/core/AnalysisTexts.h"
#include "logger/analysis/DataGrid.h"
#include "logger/analysis/GraphChartBinding.h"
#include "logger/analysis/WaitCursor.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/table/CMyTableCtrl.h"

namespace analysis {

namespace {

// The corner picture's left edge stands this far from the right edge once the screen is wider than
// kWidth; at or below kWidth it stays pinned at kWidth - kCornerWidth (674).
constexpr int kCornerWidth = 126;
// Added to the grid's total column width before the kMaxGridWidth cap: columns of 250 give a
// 280-wide grid, columns of 500 are capped at 400.
constexpr int kGridMargin = 30;
constexpr uint32_t kEmptyTitleColour = 0x5A3C1E;
constexpr uint32_t kEmptyHintColour = 0x707070;
// A result note without a selection to stand at sits this far inside the plot's corner.
constexpr int kNoteInset = 12;

// Rect carries right and bottom edges; QRect wants width and height, so they come from Width() and
// Height().
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

Rect CAnalyzeDlg::CurrentChartRect() const
{
    const project::DataSetRecord* record = model_.Record();
    // Without a bound data set the chart takes the full chart width, from the button band's bottom
    // down to kHeight.
    if (!record)
        return {0, kButtonBandHeight, kChartWidth, kHeight};
    return ChartRect(*record, Client(), gridWidth_, stack_.scrollBarShown);
}

Rect CAnalyzeDlg::CurrentPlotRect() const
{
    const project::DataSetRecord* record = model_.Record();
    const bool secondAxis = record && record->graphs[CurrentGraph()].secondAxis == 1;
    return PlotRect(CurrentChartRect(), secondAxis);
}

void CAnalyzeDlg::SetScrollPosition(int position)
{
    // The bar clamps to [0, scrollRange] and scroll_ is read back from it, so the two never
    // disagree.
    scrollBar_->setValue(std::clamp(position, 0, stack_.scrollRange));
    scroll_ = scrollBar_->value();
    update();
}

void CAnalyzeDlg::LayoutGraphs(bool keepFraction)
{
    stack_ = model_.Layout(Client(), keepFraction);
    scroll_ = 0;
    // Blocks the bar's signals so setRange and setValue below do not reach its connected handlers
    // while the stack is rebuilt; scroll_ was already reset to 0 above.
    const QSignalBlocker quiet(scrollBar_);
    if (stack_.scrollBarShown) {
        scrollBar_->setGeometry(ToQRect(stack_.scrollBar));
        scrollBar_->setRange(0, stack_.scrollRange);
        // One page is one graph's height, at least 1 so an empty chart rectangle still gives a
        // positive step.
        scrollBar_->setPageStep(std::max(1, GraphHeight()));
        scrollBar_->setValue(0);
        scrollBar_->show();
    } else {
        scrollBar_->hide();
    }
}

void CAnalyzeDlg::ApplyGraphToChart(int graph)
{
    project::DataSetRecord* record = Record();
    if (!record || graph < 0 || graph >= project::kGraphCount)
        return;
    const Rect rect = CurrentChartRect();
    uikit::CNIXYChart& chart = Chart(graph);
    const QImage* picture = chart.GetMemoryDC();
    // The chart is attached again only when its picture is missing or differs in size from the
    // chart rectangle; otherwise the existing picture is reused.
    if (!picture || picture->width() != rect.Width() || picture->height() != rect.Height())
        chart.Attach(this, rect.Width(), rect.Height());
    project::AnalysisGraphRecord& g = record->graphs[graph];
    // Stored as left, top, right, bottom, the layout of the chart rectangle in the graph record.
    g.chartRect[0] = rect.left;
    g.chartRect[1] = rect.top;
    g.chartRect[2] = rect.right;
    g.chartRect[3] = rect.bottom;
    const GraphPresentation presentation = model_.Presentation(graph);
    // A stored flag without a drawn integral or derivative beside it (an older project) would
    // leave the plot's hit area narrower than the plot.
    g.secondAxis = presentation.secondAxis ? 1 : 0;
    ApplyGraphPresentation(presentation, chart, g.notes, &closeBox_);
    // With several graphs the one the tools act on is marked.
    chart.SetHighlight(graph == CurrentGraph() && project::GraphCountOf(*record) > 1 ? 1 : 0);
    // Only marked stale here; the picture is redrawn by DrawGraph, directly or through EnsureDrawn
    // when the graph is painted.
    stale_[size_t(graph)] = true;
}

void CAnalyzeDlg::DrawGraph(int graph)
{
    Chart(graph).Redraw();
    stale_[size_t(std::clamp(graph, 0, project::kGraphCount - 1))] = false;
}

void CAnalyzeDlg::EnsureDrawn(int graph)
{
    if (graph >= 0 && graph < project::kGraphCount && stale_[size_t(graph)])
        DrawGraph(graph);
}

bool CAnalyzeDlg::GraphInView(int graph) const
{
    const Rect chart = CurrentChartRect();
    // Graph g sits g chart heights below the first, less the scroll: chart top 60, height 250,
    // scroll 100 puts graph 2 at 460, in view while 460 is above the bottom edge and 710 is below
    // the button band.
    const int top = chart.top + graph * chart.Height() - scroll_;
    return top < height() && top + chart.Height() > kButtonBandHeight;
}

// Drawing a chart of a million points takes some milliseconds: of four stacked graphs only the
// two in view are drawn on entry.
void CAnalyzeDlg::RedrawAllGraphs()
{
    const project::DataSetRecord* record = Record();
    if (!record || !HasData())
        return;
    // Every shown graph is applied, and so marked stale, but only those in view are drawn;
    // paintEvent draws the others once they scroll in.
    for (int g = 0; g < project::GraphCountOf(*record); ++g) {
        ApplyGraphToChart(g);
        if (GraphInView(g))
            DrawGraph(g);
    }
}

bool CAnalyzeDlg::RunAnalysis(bool placeNote, ErrorReport report)
{
    if (!HasData())
        return false;
    project::AnalysisSettings* settings = model_.CurrentSettings();
    project::AnalysisGraphRecord* graph = model_.CurrentGraphRecord();
    // No set in use, a result series out of range, or one not shown on the graph: the graph is
    // only redrawn, and false is returned because no run was refused.
    if (!settings || settings->inUse != 1 || !project::IsSeriesIndex(settings->resultSeries) ||
        graph->seriesShown[settings->resultSeries] != 1) {
        RefreshResult();
        return false;
    }
    bool refused = false;
    {
        WaitCursor wait;
        model_.Run(report);
        // Read right after the run, before anything else can use the engine.
        refused = engine_.LastRefused();
        // Applied before placing the note, so the chart holds the new result when pixels are
        // turned into values.
        ApplyGraphToChart(CurrentGraph());
        if (placeNote && settings->resultShown == 1) {
            uikit::CNIXYChart& chart = CurrentChart();
            // The legend stands at the selection's top-left corner, or inside the plot's corner
            // while nothing was selected. The plot is the one of the last drawing.
            if (chart.PlotRect().width() <= 0)
                DrawGraph(CurrentGraph());
            const int* selection = settings->selectionRect;
            QPoint at(selection[0], selection[1]);
            // A selection with right at or left of its left edge, or bottom at or above its top,
            // counts as none: the note goes 12 pixels inside the plot's top-left corner.
            if (selection[2] <= selection[0] || selection[3] <= selection[1])
                at = chart.PlotRect().topLeft() + QPoint(kNoteInset, kNoteInset);
            float x = 0.0f, y = 0.0f;
            // Only a successful conversion (1) places the note, in the y series' values; the graph
            // is applied again so the note is in the chart.
            if (chart.PixelToValue(settings->ySeries, at.x(), at.y(), x, y) == 1) {
                model_.PlaceResultNote(x, y);
                ApplyGraphToChart(CurrentGraph());
            }
        }
    }
    RefreshResult();
    emit resultChanged();
    return refused;
}

void CAnalyzeDlg::ShowSetRange()
{
    const project::AnalysisSettings* settings = model_.CurrentSettings();
    uikit::CNIXYChart& chart = CurrentChart();
    float first = 0.0f;
    float last = 0.0f;
    // With no settings or no range ends, an all-zero zoom rectangle clears the selection box.
    if (settings && model_.CurrentRangeEnds(first, last))
        chart.SetZoomRange(settings->ySeries, first, last);
    else
        chart.SetZoomRect(0, 0, 0, 0, 0);
}

void CAnalyzeDlg::RefreshResult()
{
    if (HasData())
        DrawGraph(CurrentGraph());
    update();
}

void CAnalyzeDlg::RefreshGrid()
{
    UpdateGrid();
    RedrawAllGraphs();
    update();
}

// The grid of the current graph while the data set shows it; the charts start right of it.
void CAnalyzeDlg::UpdateGrid()
{
    project::DataSetRecord* record = Record();
    if (!HasData() || !record || record->gridShown != 1) {
        // The table is emptied as well as hidden, and a zero grid width lets the charts start at
        // the left edge.
        grid_->SetTableInfo(uikit::TableInfo{});
        grid_->hide();
        gridWidth_ = 0;
        return;
    }
    WaitCursor wait;
    const GraphPresentation graph = model_.Presentation(CurrentGraph());
    const project::AnalysisSettings* settings = model_.CurrentSettings();
    // A photogate channel as the set's y slot shows the gate's events instead of the data values.
    if (settings && IsGateChannel(*record, settings->ySlot))
        grid_->SetTableInfo(BuildEventGrid(*record, graph, CurrentChart(), texts_, units_, gateEvents_));
    else
        grid_->SetTableInfo(BuildDataGrid(*record, graph, CurrentChart(), texts_, units_));
    const int width = std::min(grid_->GetTotalColumnWidth() + kGridMargin, kMaxGridWidth);
    grid_->setGeometry(0, kButtonBandHeight, width, height() - kButtonBandHeight);
    grid_->RecalcLayout();
    grid_->show();
    gridWidth_ = width;
}

void CAnalyzeDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    HideMainMenu();
    GetClientSize(this);
    if (!HasData())
        return;
    // Layout first, then the grid: RefreshGrid sets gridWidth_, which CurrentChartRect uses while
    // every graph is applied and drawn again.
    LayoutGraphs(false);
    RefreshGrid();
}

void CAnalyzeDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!band_.isNull()) {
        for (int x = 0; x < width(); x += band_.width())
            DrawBitmap(painter, band_, x, 0, x + band_.width(), band_.height());
    }
    // At 1000 pixels wide the corner starts at 874; at 800 or less it stays at 674.
    const int cornerLeft = width() <= kWidth ? kWidth - kCornerWidth : width() - kCornerWidth;
    DrawBitmapNatural(painter, corner_, cornerLeft, 0, cornerLeft + corner_.width(), corner_.height());

    const project::DataSetRecord* record = model_.Record();
    if (HasData() && record) {
        // Graphs scroll under the button band, never over it.
        painter.save();
        // Clipped to the area below the band, so a graph scrolled partly upward is cut at the
        // band.
        painter.setClipRect(QRect(0, kButtonBandHeight, width(), height() - kButtonBandHeight));
        const Rect chart = CurrentChartRect();
        for (int g = 0; g < project::GraphCountOf(*record); ++g) {
            if (!GraphInView(g))
                continue;
            EnsureDrawn(g);
            if (const QImage* picture = charts_[size_t(g)].GetMemoryDC())
                painter.drawImage(chart.left, chart.top + g * chart.Height() - scroll_, *picture);
        }
        painter.restore();
        // Painted after the clip is restored, so the overlay is not limited to the graphs' area.
        interaction_->PaintOverlay(*this, painter);
    } else {
        // The two texts of the empty screen sit 40 pixels above and 40 below the middle of the
        // area under the band.
        const int middle = kButtonBandHeight + (height() - kButtonBandHeight) / 2;
        DrawTextInRect(painter, LoadText(text::kNothingRecorded, 256), 20, middle - 40, width() - 20, middle, &font_,
                       kEmptyTitleColour, uikit::kFormatCentredLine);
        DrawTextInRect(painter, LoadText(text::kRecordFirst, 256), 20, middle, width() - 20, middle + 40, &font_,
                       kEmptyHintColour, uikit::kFormatCentredLine);
    }
    DrawClock(painter);
}

int CAnalyzeDlg::SaveChartImage(const QString& path)
{
    // The report may ask for any data set: bind it as entering the screen would.
    project::DataSetRecord* record = CurrentRun();
    // The report gets 0 when there is no data set, or when the current set is not in use after
    // binding.
    if (!record)
        return 0;
    model_.Bind(record);
    model_.SelectData(true);
    const project::AnalysisSettings* settings = model_.CurrentSettings();
    if (!settings || settings->inUse != 1)
        return 0;
    const bool wasEmpty = empty_;
    // Cleared while the picture is made and put back afterwards, so the screen's own empty state
    // is left as it was.
    empty_ = false;
    const int graph = CurrentGraph();
    ApplyGraphToChart(graph);
    // Applied before the run so the chart is sized and placed, and again after it so the chart
    // holds the result.
    model_.Run(ErrorReport::Quiet);
    ApplyGraphToChart(graph);
    ShowSetRange();
    DrawGraph(graph);
    uikit::CNIXYChart& chart = Chart(graph);
    empty_ = wasEmpty;
    update();
    const Rect rect = CurrentChartRect();
    // The picture written is the chart's memory picture at the chart rectangle's size; the call's
    // own result is returned.
    return chart.SaveBitmapFile(path, chart.GetMemoryDC(), rect.Width(), rect.Height(), nullptr);
}

}  // namespace analysis
