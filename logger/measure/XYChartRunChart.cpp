/*
 * Passes each call of the run controller's chart interface straight on to the XY chart it holds by
 * reference, turning bools into the chart's 1 and 0 and filling in the arguments the interface
 * leaves out. Axis calls add a step of 1.0 and hand over the unit as a zero-terminated copy. Data
 * calls always cover the whole series with no group and no link. AllocSeries reports success only
 * when the chart answers 1. Nothing is kept here beyond the reference, so any call order the chart
 * needs is the caller's concern.
 */
#include "logger/measure/XYChartRunChart.h"

#include <string>

#include "uikit/chart/CNIXYChart.h"

namespace measure {

namespace {

// The fixed range, group and link arguments of SetSeriesData and AppendSeriesData.
constexpr int kNoLink = -1;
constexpr int kNoGroup = 0;
constexpr int kWholeSeries = -1;

// The chart keeps axis units as zero-terminated text.
std::u16string Terminated(std::u16string_view text)
{
    // A string_view need not end in a zero; the owned copy does, and its c_str() stays valid until
    // the end of the full expression that makes the chart call.
    return std::u16string(text);
}

}  // namespace

void XYChartRunChart::FreeAllSeries()
{
    chart_.FreeAllSeries();
}

bool XYChartRunChart::AllocSeries(int series, int capacity, uint32_t colour)
{
    // Any answer from the chart other than 1 counts as failure.
    return chart_.AllocSeries(series, capacity, colour) == 1;
}

void XYChartRunChart::SetSeriesState(int series, int state)
{
    chart_.SetSeriesState(series, state);
}

void XYChartRunChart::ShowSeries(int series, bool shown)
{
    chart_.ShowSeries(series, shown ? 1 : 0);
}

void XYChartRunChart::SetSeriesName(int series, std::u16string_view xTitle, std::u16string_view name)
{
    chart_.SetSeriesName(series, xTitle, name);
}

void XYChartRunChart::SetSeriesDecimals(int series, int decimals)
{
    chart_.SetSeriesDecimals(series, decimals);
}

void XYChartRunChart::SetXDecimals(int series, int decimals)
{
    chart_.SetXDecimals(series, decimals);
}

void XYChartRunChart::SetXAxis(int series, float minimum, float maximum, std::u16string_view unit)
{
    // The step is always 1.0; the temporary copy of the unit outlives this call.
    chart_.SetXAxis(series, minimum, maximum, 1.0f, Terminated(unit).c_str());
}

void XYChartRunChart::SetYAxis(int series, float minimum, float maximum, std::u16string_view unit)
{
    chart_.SetYAxis(series, minimum, maximum, 1.0f, Terminated(unit).c_str());
}

void XYChartRunChart::SetAutoScale(int series, bool autoY)
{
    // Only the Y flag is driven; the third argument is always 0.
    chart_.SetAutoScale(series, autoY ? 1 : 0, 0);
}

void XYChartRunChart::SetSeriesMargin(int series, float a, float b, float percent)
{
    chart_.SetSeriesMargin(series, a, b, percent);
}

void XYChartRunChart::SetSeriesData(int series, int count, const float* values, const float* times)
{
    // Data is written from position 0.
    chart_.SetSeriesData(series, count, values, times, 0, kWholeSeries, kNoGroup, kNoLink);
}

void XYChartRunChart::AppendSeriesData(int series, int count, const float* values, const float* times, int position)
{
    chart_.AppendSeriesData(series, count, values, times, position, kWholeSeries, kNoGroup, kNoLink);
}

int XYChartRunChart::SeriesUsed(int series) const
{
    const uikit::ChartSeries* s = chart_.Series(series);
    // A series the chart doesn't have reads as 0 used entries.
    return s ? s->used : 0;
}

void XYChartRunChart::SetCurrentSeries(int series)
{
    chart_.SetCurrentSeries(series);
}

void XYChartRunChart::SetAutoScalePad(float pad)
{
    chart_.SetAutoScalePad(pad);
}

void XYChartRunChart::SetMarkerSpacing(int spacing, bool enabled)
{
    chart_.SetMarkerSpacing(spacing, enabled ? 1 : 0);
}

void XYChartRunChart::ResetView()
{
    // Turns linked-X mode off, clears the transforms, sets the cursor off at 0 and empties the
    // zoom rectangle, in that order.
    chart_.SetLinkedXMode(0);
    chart_.ResetTransforms();
    chart_.SetCursor(0, 0);
    chart_.SetZoomRect(0, 0, 0, 0, 0);
}

void XYChartRunChart::SetCursor(bool on, int x)
{
    chart_.SetCursor(on ? 1 : 0, x);
}

int XYChartRunChart::CursorIndex(int series) const
{
    return chart_.GetCursorIndex(series);
}

void XYChartRunChart::Redraw()
{
    chart_.Redraw();
}

}  // namespace measure
