#include "logger/analysis/core/AnalysisChoices.h"

#include <algorithm>

namespace analysis {

int ComboSelection(int stored, int itemCount)
{
    return stored >= 0 && stored < itemCount ? stored : 0;
}

CurveFitCombos CurveFitOpening(const project::AnalysisSettings& settings)
{
    CurveFitCombos combos;
    combos.model = ComboSelection(settings.curveModel, kCurveModelCount);
    // The dialog shows the order OK will use: a new set (order 0), or any value outside the items,
    // opens on the lowest order offered, 3.
    combos.order = ComboSelection(settings.polynomialOrder - kLowestOrder, kOrderChoiceCount);
    combos.form = ComboSelection(settings.expVariant, kExpFormCount);
    return combos;
}

CurveFitEnabling EnablingForModel(int model)
{
    return {model == 0, model == 2};
}

DetailsPager::DetailsPager(int lineCount, int clientHeight, int lineHeight)
    : lines_(std::clamp(lineCount, 0, kMaxLines))
{
    // A font that measures 0 pixels high would give no page at all.
    const int height = std::max(lineHeight, 1);
    rows_ = std::clamp(std::max(clientHeight, 0) / height, 0, kMaxLines);
    range_ = std::max(0, lines_ - rows_);
}

void DetailsPager::SetPosition(int position) { position_ = std::clamp(position, 0, range_); }

int DetailsPager::LineForRow(int row) const
{
    if (row < 0 || row >= rows_)
        return -1;
    const int line = row < kFixedRows ? row : row + position_;
    return line < lines_ ? line : -1;
}

}  // namespace analysis
