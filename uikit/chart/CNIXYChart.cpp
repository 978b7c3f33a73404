/*
 * Draws and manages an XY chart of up to kChartSeriesCount series whose records the chart only
 * points to, with frame and picture images sized by Create or Attach. Most calls take a series
 * through Resolve, where -1 means the current series and an index with no record makes the call do
 * nothing or return a failure value. Each series is placed by an offset and scale pair applied to
 * pixel positions divided by the plot size; zoom, pan and note dragging all adjust these by pixel
 * distances. A zoom box is kept both in pixels and in data values, so FollowZoomData can re-place
 * it after the axes change and ApplyZoom can fold it into the transforms. Notes are an array owned
 * by the caller, hit-tested against rectangles the chart stores.
 */
#include "uikit/chart/CNIXYChart.h"

#include "platform/CLocale.h"
#include "platform/Text.h"
#include "uikit/chart/BitmapFile.h"
#include "uikit/chart/ChartFonts.h"
#include "uikit/chart/ChartPaint.h"
#include "uikit/chart/SeriesThinning.h"

#include <QObject>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace uikit {
namespace {

// Smallest width and height in pixels, after ordering the corners, that SetZoomRect accepts as a
// zoom.
constexpr int kMinZoomSize = 2;
// Selection ends outside 0..0xFFFFF are treated as unset and reset to 0 by GetSelectionRange.
constexpr int kLargestSelectionIndex = 0xFFFFF;

// Series 0 to 15 draw with pen width 3, higher ones with 2.
int PenWidthFor(int index) { return index < 16 ? 3 : 2; }

void SetAxis(ChartAxis& axis, float minimum, float maximum, float factor, const char16_t* unit)
{
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.factor = factor;
    // A null unit keeps the axis unit as it was; otherwise the copied length is bounded by
    // kAxisUnitLength.
    if (unit)
        platform::CopyToField(axis.unit, std::u16string_view(unit, platform::FieldLength(unit, kAxisUnitLength)));
}

}  // namespace

CNIXYChart::CNIXYChart()
{
    // Scales start at 1, no series takes its Y range from another, and X labels use 3 decimals.
    std::fill(std::begin(xScale_), std::end(xScale_), 1.0f);
    std::fill(std::begin(yScale_), std::end(yScale_), 1.0f);
    std::fill(std::begin(yRangeSource_), std::end(yRangeSource_), -1);
    std::fill(std::begin(xDecimals_), std::end(xDecimals_), 3);
}

// The series records and their buffers are shared by every chart of the program, so a chart
// going away leaves them alone.
CNIXYChart::~CNIXYChart() = default;

ChartSeries* CNIXYChart::Series(int series) const
{
    const int index = Resolve(series);
    return index < 0 ? nullptr : series_[index];
}

int CNIXYChart::Resolve(int series) const
{
    // -1 stands for the current series, which may itself be unset and so resolve to -1.
    if (series == -1)
        series = currentSeries_;
    if (series < 0 || series >= kChartSeriesCount || !series_[series])
        return -1;
    return series;
}

int CNIXYChart::Create(QObject* owner, int width, int height, uint32_t background, const QString& faceName)
{
    if (!owner)
        return 0;
    background_ = background;
    // Only the first Create with a non-null owner sets the owner and builds the images; later
    // calls change background_ but neither the size nor the pixels already filled.
    if (!owner_) {
        owner_ = owner;
        MakeBuffers(width, height);
    }
    // Fonts are made once per chart; a face name passed later is ignored.
    if (!haveFonts_) {
        faceName_ = faceName;
        rotatedFont_ = ChartFont(faceName, 15, false);
        titleFont_ = ChartFont(faceName, 15, false);
        smallFont_ = ChartFont(faceName, 13, false);
        haveFonts_ = true;
    }
    return 1;
}

int CNIXYChart::Attach(QObject* owner, int width, int height)
{
    // A null owner changes nothing, and 1 is still returned.
    if (!owner)
        return 1;
    // Unlike Create, Attach always replaces the owner and rebuilds both images at the new size,
    // discarding what was drawn.
    owner_ = owner;
    MakeBuffers(width, height);
    return 1;
}

void CNIXYChart::MakeBuffers(int width, int height)
{
    // Negative sizes become 0, giving empty images.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    frame_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    picture_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    frame_.fill(ColorFromRef(background_));
    picture_.fill(ColorFromRef(background_));
    // Room for the pixel columns of every series plus one scratch set (a selected stretch); a
    // plot never has more columns than the drawing is wide, plus a neighbour on each side.
    columnRoom_ = width_ + 8;
    // One row of columnRoom_ summaries per series plus one more; a 640-pixel-wide chart gets rows
    // of 648.
    columns_.assign(size_t(kChartSeriesCount + 1) * size_t(columnRoom_), ColumnSummary{});
}

int CNIXYChart::AllocSeries(int series, int capacity, uint32_t colour)
{
    const int index = Resolve(series);
    // Capacity must lie in 0..kMaxSeriesCapacity; a failed allocation also returns 0 and leaves
    // used, autoScale and colour as they were.
    if (index < 0 || capacity < 0 || capacity > kMaxSeriesCapacity)
        return 0;
    ChartSeries& s = *series_[index];
    if (!AllocateSeriesBuffers(s, capacity))
        return 0;
    // New buffers hold no points, and both axes go back to fixed ranges.
    s.used = 0;
    s.xAxis.autoScale = 0;
    s.yAxis.autoScale = 0;
    s.colour = colour;
    return 1;
}

void CNIXYChart::FreeAllSeries()
{
    for (int i = 0; i < kChartSeriesCount; ++i) {
        // Every series is hidden, even indices with no record.
        shown_[i] = 0;
        if (!series_[i])
            continue;
        ChartSeries& s = *series_[i];
        FreeSeriesBuffers(s);
        s.hasData = 0;
        s.used = 0;
        s.selectionFirst = 0;
        s.selectionLast = 0;
    }
}

int CNIXYChart::SetSeriesData(int series, int count, const float* values, const float* times, int start,
                              int window, int group, int link)
{
    const int index = Resolve(series);
    if (index < 0)
        return -1;
    ChartSeries& s = *series_[index];
    // hasData is set even when nothing can be copied, in which case used ends at 0.
    s.hasData = 1;
    s.penWidth = PenWidthFor(index);
    s.start = start;
    s.window = window;
    int copied = 0;
    // Copies begin at values[start] and times[start] and stop at capacity: 500 values into a
    // 200-point series keep the first 200 from start.
    if (s.HasBuffers() && values && times && count > 0 && start >= 0) {
        copied = std::min(count, s.capacity);
        // memmove: a caller may hand in a series' own buffers.
        std::memmove(s.values.get(), values + start, size_t(copied) * sizeof(float));
        std::memmove(s.times.get(), times + start, size_t(copied) * sizeof(float));
    }
    s.used = copied;
    s.timesOrdered = OrderedPrefix(s.times.get(), 0, copied);
    // The data now sits at the buffer start, so start and window become 0 and -1 whatever was
    // passed.
    s.start = 0;
    s.window = -1;
    s.group = group;
    s.link = link;
    return index;
}

int CNIXYChart::AppendSeriesData(int series, int count, const float* values, const float* times,
                                 int position, int window, int group, int link)
{
    const int index = Resolve(series);
    if (index < 0)
        return -1;
    ChartSeries& s = *series_[index];
    // Without buffers or values, or with nothing to add, the series is left untouched and its
    // index still returned.
    if (!s.HasBuffers() || !values || count <= 0 || position < 0)
        return index;
    s.hasData = 1;
    s.penWidth = PenWidthFor(index);
    s.start = 0;
    s.window = window;
    const int capacity = s.capacity;
    // A position at or past capacity scrolls: with capacity 100 and 10 new values, old values
    // 10..99 move to 0..89 and the new ones fill 90..99.
    if (position >= capacity) {
        // A full strip: the oldest values leave on the left, the new ones enter on the right; the
        // X buffer keeps its coordinates so the curve runs through a fixed window.
        if (count >= capacity) {
            // More new values than room: only the last capacity of them are kept.
            std::memcpy(s.values.get(), values + (count - capacity), size_t(capacity) * sizeof(float));
        } else {
            std::memmove(s.values.get(), s.values.get() + count, size_t(capacity - count) * sizeof(float));
            std::memcpy(s.values.get() + (capacity - count), values, size_t(count) * sizeof(float));
        }
        s.used = capacity;
    } else {
        // Otherwise values land at position and are cut at capacity: position 95, count 10,
        // capacity 100 writes 5.
        const int written = std::min(count, capacity - position);
        std::memcpy(s.values.get() + position, values, size_t(written) * sizeof(float));
        if (times) {
            std::memcpy(s.times.get() + position, times, size_t(written) * sizeof(float));
            // OrderedPrefix restarts from the smaller of the old timesOrdered and position, up to
            // the end of the write, so times before that point are not examined again.
            s.timesOrdered = OrderedPrefix(s.times.get(), std::min(s.timesOrdered, position), position + written);
        }
        // used only grows, up to capacity; rewriting inside the filled part leaves it unchanged.
        s.used = std::min(capacity, std::max(s.used, position + written));
    }
    s.start = 0;
    s.window = -1;
    s.group = group;
    s.link = link;
    return index;
}

int CNIXYChart::ShowSeries(int series, int flag)
{
    // Takes the raw index: -1 is not the current series here, and an out-of-range index is ignored
    // and returned unchanged.
    if (series < 0 || series >= kChartSeriesCount)
        return series;
    shown_[series] = flag;
    return series;
}

int CNIXYChart::IsShown(int series) const
{
    const int index = Resolve(series);
    return index < 0 ? 0 : shown_[index];
}

void CNIXYChart::SetSeriesState(int series, int state)
{
    if (ChartSeries* s = Series(series))
        s->state = state;
}

void CNIXYChart::SetSelectedSeries(int series, int selected, std::u16string_view label)
{
    const int index = Resolve(series);
    if (index < 0)
        return;
    if (selected == 1) {
        // Selecting sets state 3 and remembers the series with its label; deselecting sets state 2
        // and turns the selection off only if this was the selected series.
        series_[index]->state = 3;
        selectedOn_ = 1;
        selectedIndex_ = index;
        selectedLabel_ = std::u16string(label);
    } else {
        series_[index]->state = 2;
        if (selectedIndex_ == index)
            selectedOn_ = 0;
    }
}

void CNIXYChart::SetSeriesName(int series, std::u16string_view xTitle, std::u16string_view name)
{
    ChartSeries* s = Series(series);
    if (!s)
        return;
    platform::CopyToField(s->xTitle, xTitle);
    platform::CopyToField(s->name, name);
    // The chart-wide X title is read back from the stored field, so it matches what the field
    // kept.
    xTitle_ = std::u16string(platform::FieldView(s->xTitle));
}

void CNIXYChart::SetSeriesDecimals(int series, int decimals)
{
    if (ChartSeries* s = Series(series))
        s->decimals = decimals;
}

void CNIXYChart::SetXAxis(int series, float minimum, float maximum, float factor, const char16_t* unit)
{
    if (ChartSeries* s = Series(series))
        SetAxis(s->xAxis, minimum, maximum, factor, unit);
}

void CNIXYChart::SetYAxis(int series, float minimum, float maximum, float factor, const char16_t* unit)
{
    if (ChartSeries* s = Series(series))
        SetAxis(s->yAxis, minimum, maximum, factor, unit);
}

void CNIXYChart::SetAutoScale(int series, int autoY, int autoX)
{
    ChartSeries* s = Series(series);
    if (!s)
        return;
    // Data limits go back to the scan-start patterns only for axes switched on; switching an axis
    // off leaves its limits alone.
    if (autoY) {
        s->yAxis.dataMinimum = std::bit_cast<float>(kScanStartMinimumBits);
        s->yAxis.dataMaximum = std::bit_cast<float>(kScanStartMaximumBits);
    }
    if (autoX) {
        s->xAxis.dataMinimum = std::bit_cast<float>(kScanStartMinimumBits);
        s->xAxis.dataMaximum = std::bit_cast<float>(kScanStartMaximumBits);
    }
    s->yAxis.autoScale = autoY;
    s->xAxis.autoScale = autoX;
}

void CNIXYChart::SetSeriesMargin(int series, float a, float b, float percent)
{
    const int index = Resolve(series);
    if (index < 0)
        return;
    // Only series 0 to 3 get a margin, a percent of the span between a and b: a 0, b 200, percent
    // 5 gives 10; the rest get 0.
    series_[index]->margin = index <= 3 ? std::fabs(b - a) * percent / 100.0f : 0.0f;
}

void CNIXYChart::SetYRangeSource(int series, int source)
{
    const int index = Resolve(series);
    if (index < 0)
        return;
    // A series cannot take its Y range from itself; an invalid or self source stores -1.
    yRangeSource_[index] = source >= 0 && source < kChartSeriesCount && source != index ? source : -1;
}

std::string CNIXYChart::FormatTickLabel(double value, int series) const
{
    const ChartSeries* s = Series(series);
    const int index = Resolve(series);
    // The value is multiplied by the series' X axis factor (1 with no series) and printed with its
    // X decimals, 3 when no series resolves.
    return platform::FormatFixed(value * (s ? double(s->xAxis.factor) : 1.0), index >= 0 ? xDecimals_[index] : 3);
}

void CNIXYChart::SetXDecimals(int series, int decimals)
{
    const int index = Resolve(series);
    if (index >= 0)
        xDecimals_[index] = std::clamp(decimals, 0, 6);
}

void CNIXYChart::SetGridCount(int horizontal, int vertical)
{
    gridX_ = horizontal;
    gridY_ = vertical;
}

void CNIXYChart::SetColors(uint32_t background, uint32_t axes, uint32_t gridX, uint32_t gridY)
{
    background_ = background;
    axesColour_ = axes;
    gridXColour_ = gridX;
    gridYColour_ = gridY;
}

void CNIXYChart::SetMarkerSpacing(int spacing, int enable)
{
    // Only enable equal to 1 turns markers on; any other value turns them off and keeps the old
    // spacing.
    if (enable == 1) {
        markerSpacing_ = spacing;
        markersOn_ = 1;
    } else {
        markersOn_ = 0;
    }
}

void CNIXYChart::SetCursor(int on, int x)
{
    cursorOn_ = on;
    // Turning the cursor off keeps its last x.
    if (on)
        cursorX_ = x;
}

int CNIXYChart::GetCursorIndex(int series) const
{
    const int index = Resolve(series);
    if (index < 0 || !cursorOn_ || !shown_[index])
        return -1;
    const ChartSeries& s = *series_[index];
    if (s.used < 1 || s.cursorIndex < 0)
        return -1;
    // A cursor past the data is held to the last point: cursorIndex 120 with 100 points gives 99.
    return std::min(s.cursorIndex, s.used - 1);
}

void CNIXYChart::SetSeriesTransform(int series, float xOffset, float yOffset, float xScale, float yScale)
{
    const int index = Resolve(series);
    if (index < 0)
        return;
    xOffset_[index] = xOffset;
    yOffset_[index] = yOffset;
    xScale_[index] = xScale;
    yScale_[index] = yScale;
}

int CNIXYChart::GetSeriesTransform(int series, float& xOffset, float& yOffset, float& xScale, float& yScale) const
{
    const int index = Resolve(series);
    if (index < 0)
        return 0;
    xOffset = xOffset_[index];
    yOffset = yOffset_[index];
    xScale = xScale_[index];
    yScale = yScale_[index];
    return 1;
}

void CNIXYChart::ResetTransforms()
{
    std::fill(std::begin(xOffset_), std::end(xOffset_), 0.0f);
    std::fill(std::begin(yOffset_), std::end(yOffset_), 0.0f);
    std::fill(std::begin(xScale_), std::end(xScale_), 1.0f);
    std::fill(std::begin(yScale_), std::end(yScale_), 1.0f);
    // Any zoom box is dropped too, in pixels and in data values.
    zoomX1_ = zoomY1_ = zoomX2_ = zoomY2_ = 0;
    zoomAbsolute_ = QRect();
    zoomOn_ = 0;
    zoomData_ = DataBox();
}

void CNIXYChart::SetZoomRect(int on, int x1, int y1, int x2, int y2)
{
    // Corners are put in order first, so a drag in any direction gives the same box.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // A rectangle this small is a click, not a zoom; zooming into it would make the scales ~0.
    zoomData_ = DataBox();
    // Turning zoom off, or a box narrower or lower than kMinZoomSize, clears the pixel box as well
    // as the data box.
    if (!on || x2 - x1 < kMinZoomSize || y2 - y1 < kMinZoomSize) {
        zoomOn_ = 0;
        zoomX1_ = zoomY1_ = zoomX2_ = zoomY2_ = 0;
        zoomAbsolute_ = QRect();
        return;
    }
    zoomOn_ = 1;
    zoomAbsolute_ = QRect(QPoint(x1, y1), QPoint(x2, y2));
    // The zoomX1_ to zoomY2_ corners are kept relative to the plot's top-left; zoomAbsolute_ is in
    // chart pixels.
    zoomX1_ = x1 - plotX_;
    zoomY1_ = y1 - plotY_;
    zoomX2_ = x2 - plotX_;
    zoomY2_ = y2 - plotY_;
    // Drawn before: the pixels name values of the current series, which the box keeps.
    const int index = Resolve(currentSeries_);
    AxisMapping mapX, mapY;
    // Without a current series, a plot size or a mapping the box stays pixel-only, and
    // FollowZoomData will not move it.
    if (index >= 0 && plotWidth_ > 0 && plotHeight_ > 0 && SeriesMapping(index, mapX, mapY)) {
        zoomData_.valid = true;
        zoomData_.series = index;
        zoomData_.x1 = mapX.Unmap(x1);
        zoomData_.x2 = mapX.Unmap(x2);
        zoomData_.y1 = mapY.Unmap(y1);
        zoomData_.y2 = mapY.Unmap(y2);
    }
}

void CNIXYChart::SetZoomRange(int series, float first, float last)
{
    const int index = Resolve(series);
    zoomData_ = DataBox();
    // A missing series, a non-finite end or first not below last turns zoom off.
    if (index < 0 || !std::isfinite(first) || !std::isfinite(last) || !(first < last)) {
        SetZoomRect(0, 0, 0, 0, 0);
        return;
    }
    zoomOn_ = 1;
    zoomData_.valid = true;
    // Covers the whole plot height; FollowZoomData then uses the plot's top and bottom instead of
    // mapping Y.
    zoomData_.fullHeight = true;
    zoomData_.series = index;
    zoomData_.x1 = first;
    zoomData_.x2 = last;
    // The pixels come with the next drawing.
    zoomAbsolute_ = QRect();
    zoomX1_ = zoomY1_ = zoomX2_ = zoomY2_ = 0;
}

int CNIXYChart::SelectionCount(int series) const
{
    const int index = Resolve(series);
    return index >= 0 && zoomOn_ ? selectionCount_[index] : 0;
}

// The box back on the values it covers, with the axes as they are now drawn.
void CNIXYChart::FollowZoomData()
{
    if (!zoomOn_ || !zoomData_.valid)
        return;
    const int index = Resolve(zoomData_.series);
    AxisMapping mapX, mapY;
    if (index < 0 || plotWidth_ <= 0 || plotHeight_ <= 0 || !SeriesMapping(index, mapX, mapY))
        return;
    // Device positions are clamped to plus or minus 1e6 before rounding, so a value far off the
    // plot still fits an int.
    const auto toPixel = [](double device) { return int(std::lround(std::clamp(device, -1.0e6, 1.0e6))); };
    int x1 = toPixel(mapX.Map(zoomData_.x1));
    int x2 = toPixel(mapX.Map(zoomData_.x2));
    int y1 = plotY_;
    int y2 = plotY_ + plotHeight_ - 1;
    if (!zoomData_.fullHeight) {
        y1 = toPixel(mapY.Map(zoomData_.y1));
        y2 = toPixel(mapY.Map(zoomData_.y2));
    }
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    zoomX1_ = x1 - plotX_;
    zoomX2_ = x2 - plotX_;
    zoomY1_ = y1 - plotY_;
    zoomY2_ = y2 - plotY_;
    // Only the part over the plot is drawn; a box wholly off it is not drawn at all.
    const QRect plot(plotX_, plotY_, plotWidth_, plotHeight_);
    zoomAbsolute_ = QRect(QPoint(x1, y1), QPoint(x2, y2)).intersected(plot);
}

// Zoom and pan work on the range that was drawn: an auto-scaled range is frozen into the axis so
// that the transform continues from what the user saw.
void CNIXYChart::ClearAutoScale(int index)
{
    ChartSeries& s = *series_[index];
    if (s.xAxis.autoScale) {
        s.xAxis.minimum = float(xRange_[index].lo);
        s.xAxis.maximum = float(xRange_[index].hi);
    }
    if (s.yAxis.autoScale) {
        s.yAxis.minimum = float(yRange_[index].lo);
        s.yAxis.maximum = float(yRange_[index].hi);
    }
    s.xAxis.autoScale = 0;
    s.yAxis.autoScale = 0;
}

void CNIXYChart::ApplyZoom()
{
    if (!zoomOn_)
        return;
    // Plot sizes below 1 count as 1, so the divisions never use 0.
    const double w = std::max(plotWidth_, 1);
    const double h = std::max(plotHeight_, 1);
    for (int i = 0; i < kChartSeriesCount; ++i) {
        // Zoom covers series that are shown or hold data; panning needs both.
        if (!series_[i] || !(shown_[i] || series_[i]->hasData))
            continue;
        // Offsets move first, using the old scale: plot width 400, box 100..300, scale 1 and
        // offset 0 give offset 0.25, then scale 0.5. Scaling first would shift by the new scale.
        xOffset_[i] += float(zoomX1_ / w * xScale_[i]);
        yOffset_[i] += float(zoomY1_ / h * yScale_[i]);
        xScale_[i] *= float((zoomX2_ - zoomX1_) / w);
        yScale_[i] *= float((zoomY2_ - zoomY1_) / h);
        // zoomOn_ and the box stay set; ResetTransforms or SetZoomRect with on 0 clears them.
        ClearAutoScale(i);
    }
}

void CNIXYChart::PanAll(int dx, int dy)
{
    const double w = std::max(plotWidth_, 1);
    const double h = std::max(plotHeight_, 1);
    for (int i = 0; i < kChartSeriesCount; ++i) {
        if (!series_[i] || !shown_[i] || !series_[i]->hasData)
            continue;
        // A pixel shift becomes a fraction of the plot times the scale: dx 40 on a 400-pixel plot
        // at scale 0.5 moves the offset by 0.05.
        xOffset_[i] += float(dx / w * xScale_[i]);
        yOffset_[i] += float(dy / h * yScale_[i]);
        ClearAutoScale(i);
    }
}

int CNIXYChart::PixelToValue(int series, int px, int py, float& x, float& y) const
{
    const int index = Resolve(series);
    if (index < 0)
        return 0;
    const double w = std::max(plotWidth_, 1);
    const double h = std::max(plotHeight_, 1);
    // Applies the series transform to the pixel: px at plotX_ + 200 on a 400-wide plot, scale 0.5,
    // offset 0.25, gives 0.5.
    x = float((px - plotX_) / w * xScale_[index] + xOffset_[index]);
    y = float((py - plotY_) / h * yScale_[index] + yOffset_[index]);
    return 1;
}

int CNIXYChart::PixelToValueCurrent(int px, int py, int& series, float& x, float& y) const
{
    // series is written even on failure, as -1.
    series = Resolve(currentSeries_);
    if (series < 0)
        return -1;
    PixelToValue(series, px, py, x, y);
    return series;
}

int CNIXYChart::GetSelectionRange(int series, int& first, int& last)
{
    const int index = Resolve(series);
    if (index < 0)
        return 0;
    // The asked-for series becomes the current one as a side effect.
    currentSeries_ = index;
    ChartSeries& s = *series_[index];
    if (s.selectionFirst < 0 || s.selectionFirst > kLargestSelectionIndex)
        s.selectionFirst = 0;
    if (s.selectionLast < 0 || s.selectionLast > kLargestSelectionIndex)
        s.selectionLast = 0;
    // The ends may be stored in either order; first and last are written even when 0 is returned.
    first = std::min(s.selectionFirst, s.selectionLast);
    last = std::max(s.selectionFirst, s.selectionLast);
    if (first == last)
        return 0;
    // A non-empty selection counts only while zoom is on.
    return zoomOn_ ? 1 : 0;
}

void CNIXYChart::SetNotes(int count, ChartNote* notes, const QImage* closeBox)
{
    // The chart keeps the caller's array pointer, not a copy; a null array means no notes whatever
    // count says, and count is held to 0..kMaxChartNotes.
    noteCount_ = notes ? std::clamp(count, 0, kMaxChartNotes) : 0;
    notes_ = notes;
    closeBox_ = closeBox;
    selectedNote_ = -1;
    // Old rectangles are emptied so hits cannot land on notes of an earlier array; HitTestNote
    // skips empty ones.
    for (QRect& r : noteRects_)
        r = QRect();
}

int CNIXYChart::HitTestNote(int x, int y)
{
    for (int i = 0; i < noteCount_; ++i) {
        const QRect& r = noteRects_[i];
        if (r.isNull())
            continue;
        // Strictly inside: a point on the border misses. The first matching note wins and becomes
        // selected; a miss keeps the old selection.
        if (x > r.left() && x < r.left() + r.width() && y > r.top() && y < r.top() + r.height()) {
            selectedNote_ = i;
            return 1;
        }
    }
    return 0;
}

int CNIXYChart::HitTestNoteCloseBox(int x, int y) const
{
    if (selectedNote_ < 0 || selectedNote_ >= noteCount_)
        return -1;
    const QRect& r = noteRects_[selectedNote_];
    if (r.isNull())
        return -1;
    // The close box is a 24-by-20 strip sitting on the note's top-left corner, above the note; its
    // edges miss.
    if (x > r.left() && x < r.left() + 24 && y > r.top() - 20 && y < r.top())
        return selectedNote_;
    return -1;
}

int CNIXYChart::MoveNote(int dx, int dy)
{
    if (!notes_ || selectedNote_ < 0 || selectedNote_ >= noteCount_)
        return 0;
    ChartNote& note = notes_[selectedNote_];
    const int index = note.series;
    // A note tied to no valid series moves with scale 1.
    const float xScale = index >= 0 && index < kChartSeriesCount ? xScale_[index] : 1.0f;
    const float yScale = index >= 0 && index < kChartSeriesCount ? yScale_[index] : 1.0f;
    // Subtracted: dx 40 on a 400-pixel plot at scale 0.5 lowers x by 0.05.
    note.x -= float(double(dx) / std::max(plotWidth_, 1) * xScale);
    note.y -= float(double(dy) / std::max(plotHeight_, 1) * yScale);
    return 1;
}

const QImage* CNIXYChart::GetMemoryDC() const
{
    if (!owner_ || picture_.isNull())
        return nullptr;
    // The picture image is handed out, not the frame image.
    return &picture_;
}

int CNIXYChart::SaveBitmapFile(const QString& path, const QImage* picture, int width, int height,
                               const QRect* source) const
{
    if (!picture)
        return 0;
    QRect area(0, 0, width, height);
    // A source rectangle replaces the whole 0, 0, width, height area.
    if (source)
        area = QRect(source->left(), source->top(), source->width(), source->height());
    return WriteBitmapFile(path, *picture, area);
}

}  // namespace uikit
