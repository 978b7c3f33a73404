/*
 * Lays out a measurement in the worksheet. `PlanColumns` gives each chosen channel consecutive
 * columns after the number and time columns, with each column's decimals. `HeadingCells` and
 * `BuildRows` both follow that plan: the first for the heading row, the second for blocks of
 * sample rows read from a `SampleIntake`. `TimeCell` rounds a float time before cutting it to
 * milliseconds.
 */
#include "addin/dialogs/core/SheetRows.h"

#include "addin/dialogs/core/CellText.h"

#include <algorithm>
#include <cmath>

namespace addin::dialogs {

ColumnPlan PlanColumns(const device::SensorTableEntry* table, uint32_t mask)
{
    ColumnPlan plan;
    // Bits above the table's channels are dropped.
    plan.mask = mask & ((1u << device::kTableChannels) - 1);
    for (int c = 0; c < device::kTableChannels; ++c) {
        if (!(plan.mask >> c & 1u))
            continue;
        const device::SensorTableEntry& entry = table[c];
        // A count of 0 or less still gets one column; a count above `kMaxQuantities` gets that
        // many.
        const int32_t quantities = std::clamp(entry.quantityCount, 1, device::kMaxQuantities);
        // Example: channel 0 with 2 quantities takes columns 2 and 3, channel 2 with 3 quantities
        // takes 4 to 6, and `columns` ends at 7.
        plan.firstColumn[c] = plan.columns;
        plan.quantities[c] = quantities;
        for (int q = 0; q < quantities; ++q)
            plan.decimals[plan.columns + q] = entry.decimals[q][device::kShownUnit];
        plan.columns += quantities;
    }
    return plan;
}

std::vector<HeadingCell> HeadingCells(const device::SensorTableEntry* table, const ColumnPlan& plan)
{
    std::vector<HeadingCell> cells{{kNumberColumn, u"번호"}, {kTimeColumn, u"시간(초)"}};
    for (int c = 0; c < device::kTableChannels; ++c) {
        // Unchosen channels have 0 quantities and add no heading.
        for (int q = 0; q < plan.quantities[c]; ++q)
            cells.push_back({plan.firstColumn[c] + q, HeaderText(table[c], q)});
    }
    return cells;
}

double TimeCell(float seconds)
{
    // The logger stamps whole microseconds; the float a time arrives in may lie a little under
    // one, which the cut to milliseconds must not take for the millisecond before.
    constexpr double kMicroseconds = 1e6;
    constexpr double kMilliseconds = 1e3;
    // Example: 0.003 s may arrive as 0.0029999; that is 2999.9 µs, rounded to 3000, cut to 3 ms,
    // giving 0.003. A plain cut would have given 0.002.
    const double microseconds = std::round(double(seconds) * kMicroseconds);
    return std::trunc(microseconds / kMilliseconds) / kMilliseconds;
}

RowBlock BuildRows(const SampleIntake& intake, const ColumnPlan& plan, int64_t from, int64_t to)
{
    RowBlock block;
    // Sample k goes in row `kFirstSampleRow + k`, so sample 0 is in row 3.
    block.firstRow = int32_t(kFirstSampleRow + from);
    // A `to` below `from` gives an empty block.
    block.rows = int32_t(std::max<int64_t>(to - from, 0));
    block.columns = plan.columns;
    const size_t size = size_t(block.rows) * size_t(block.columns);
    block.cells.assign(size, 0.0);
    block.filled.assign(size, 0);
    for (int32_t r = 0; r < block.rows; ++r) {
        const int64_t k = from + r;
        const size_t row = size_t(r) * size_t(block.columns);
        block.cells[row + kNumberColumn] = double(k + 1);
        block.filled[row + kNumberColumn] = 1;
        for (int c = 0; c < device::kTableChannels; ++c) {
            // A channel without sample k leaves its cells unfilled in this row.
            if (!plan.quantities[c] || !intake.Chosen(c) || k >= intake.Samples(c))
                continue;
            // The time comes from the lowest-numbered chosen channel that has sample k.
            if (!block.filled[row + kTimeColumn]) {
                block.cells[row + kTimeColumn] = TimeCell(intake.SampleTime(c, k));
                block.filled[row + kTimeColumn] = 1;
            }
            const float* values = intake.SampleValues(c, k);
            // Never more values than either the plan or the intake holds for the channel.
            const int32_t quantities = std::min(plan.quantities[c], intake.Quantities(c));
            for (int q = 0; q < quantities; ++q) {
                const size_t cell = row + size_t(plan.firstColumn[c] + q);
                block.cells[cell] = RoundToDecimals(values[q], plan.decimals[plan.firstColumn[c] + q]);
                block.filled[cell] = 1;
            }
        }
    }
    return block;
}

}  // namespace addin::dialogs
