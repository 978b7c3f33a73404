/*
 * Pushes one GraphPresentation onto an XY chart in a fixed order. It first ensures the result
 * series' buffers, then sets modes, grid and markers. Next come axes, names and margins for the
 * result and Y series. Then it hides every series and shows only those listed in p.shown, each
 * with its own scaling and the shared view transform. It finishes with the selected series and the
 * notes.
 */
#include "logger/analysis/GraphChartBinding.h"

#include "logger/analysis/ChartSeriesTable.h"

namespace analysis {

namespace {

// The series' result margin keeps a flat result from filling the plot.
constexpr float kMarginPercent = 8.0f;

// An empty unit is passed as null rather than as an empty string.
const char16_t* UnitOrKeep(const std::u16string& unit) { return unit.empty() ? nullptr : unit.c_str(); }

}  // namespace

void ApplyGraphPresentation(const GraphPresentation& p, uikit::CNIXYChart& chart, project::GraphNote* notes,
                            const QImage* closeBox)
{
    ChartSeriesTable table(chart);
    table.EnsureBuffers(p.resultSeries, p.resultCapacity, p.colour);
    chart.SetCurrentSeries(p.ySeries);
    chart.SetLineMode(p.lineMode);
    chart.SetLinkedXMode(p.linkedXMode);
    chart.SetGridCount(p.gridX, p.gridY);
    // The second argument is 1 when markers are spaced and 0 when the spacing is 0.
    chart.SetMarkerSpacing(p.markerSpacing, p.markerSpacing != 0 ? 1 : 0);
    chart.SetAutoScalePad(p.autoScalePad);
    chart.SetSeriesDecimals(p.resultSeries, p.decimals);
    chart.SetYAxis(p.resultSeries, p.yMin, p.yMax, p.yFactor, p.yUnit.c_str());
    // The result series and the Y series share the X range, factor, unit and decimals.
    for (const int s : {p.resultSeries, p.ySeries}) {
        chart.SetXAxis(s, p.xMin, p.xMax, p.xFactor, UnitOrKeep(p.xUnit));
        chart.SetXDecimals(s, p.xDecimals);
    }
    chart.SetSeriesName(p.resultSeries, p.xLabel, p.resultName);
    chart.SetSeriesMargin(p.resultSeries, p.yMin, p.yMax, kMarginPercent);
    chart.SetSeriesMargin(p.ySeries, p.yMin, p.yMax, kMarginPercent);

    // Every series is first hidden and its Y range source reset to -1, so a series left over from
    // an earlier presentation stays hidden unless p.shown lists it again.
    for (int s = 0; s < uikit::kChartSeriesCount; ++s) {
        chart.ShowSeries(s, 0);
        chart.SetYRangeSource(s, -1);
    }
    // One view for every series shown, so that results stay on their data after a pan or zoom.
    for (const SeriesPresentation& shown : p.shown) {
        // A result series other than the main one gets its own name, Y axis with factor 1, and
        // decimals.
        if (shown.result && shown.series != p.resultSeries) {
            chart.SetSeriesName(shown.series, p.xLabel, shown.name);
            chart.SetYAxis(shown.series, shown.yMin, shown.yMax, 1.0f, shown.yUnit.c_str());
            chart.SetSeriesDecimals(shown.series, shown.decimals);
        }
        chart.ShowSeries(shown.series, 1);
        chart.SetAutoScale(shown.series, shown.autoY, shown.autoX);
        chart.SetXAxis(shown.series, p.xMin, p.xMax, p.xFactor, UnitOrKeep(p.xUnit));
        chart.SetXDecimals(shown.series, p.xDecimals);
        chart.SetYRangeSource(shown.series, shown.yRangeSource);
        chart.SetSeriesTransform(shown.series, p.viewXOffset, p.viewYOffset, p.viewXScale, p.viewYScale);
    }
    chart.SetSelectedSeries(p.resultSeries, p.secondAxis ? 1 : 0, p.selectedLabel);
    // Without a notes array the chart is given a note count of 0.
    chart.SetNotes(notes ? p.noteCount : 0, notes, closeBox);
}

}  // namespace analysis
