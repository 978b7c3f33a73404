/*
 * Shows up to DetailsPager::kMaxLines result lines in a fixed skinned window, in one of two
 * layouts. The usual one is a scrolling list drawn row by row through the pager. A comparison run
 * instead gets a fixed two-column report in the larger font. ShowLines copies the lines and
 * rebuilds the pager and the scroll bar's range. The bar's value is the pager's position, and each
 * paint asks the pager which line a row shows. Keys and the wheel only move the bar, so all
 * scrolling passes through its valueChanged handler.
 */
#include "logger/analysis/CAnalyzeDetailsDlg.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "uikit/button/CButtonST.h"
#include "uikit/paint/SkinPaint.h"

namespace analysis {

namespace {

constexpr int kBackgroundId = 2375;
constexpr int kTextFontHeight = 16;
constexpr int kReportFontHeight = 24;
constexpr int kTextLeft = 10;
constexpr int kTextTop = 5;
constexpr int kTextRight = 510;
constexpr int kBarWidth = 16;
constexpr int kBarTop = 30;
constexpr uint32_t kTextColour = 0xFFFFFF;
// The conductivity report's eighth line, its verdict, in orange-red.
constexpr int kReportMarkedLine = 7;
constexpr uint32_t kReportMarkedColour = 0x0A32FF;
constexpr int kReportFirstColumnLines = 14;

}  // namespace

CAnalyzeDetailsDlg::CAnalyzeDetailsDlg(QWidget* owner, const ResultLines& lines, int analysisType)
    : CSkinnedDlg(owner, kWidth, kHeight, kBackgroundId, kTextFontHeight),
      comparison_(analysisType == kTypeComparison)
{
    setObjectName(QStringLiteral("CAnalyzeDetailsDlg"));
    CreateFont(&textFont_, kTextFontHeight, QStringLiteral("Malgun Gothic"), 0, kFontQuality);
    CreateFont(&reportFont_, kReportFontHeight, QStringLiteral("Malgun Gothic"), 0, kFontQuality);
    // Rows and the pager use the text font's height even in the comparison layout, which draws in
    // the larger report font and adds 8 pixels per line.
    lineHeight_ = QFontMetrics(textFont_).height();

    // One button closes it: the small Cancel picture in the top right corner.
    OkButton().hide();
    // No OK place is given, so the Cancel picture, 24 by 22 pixels at x 472 to 496, is the only
    // way out.
    PlaceOkCancel({}, uikit::RectFromEdges(kWidth - 28, 4, kWidth - 4, 26));
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setGeometry(kWidth - kBarWidth, kBarTop, kBarWidth, kHeight - kBarTop);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
    // The bar's value is the pager's position. ShowLines blocks this signal while it resets the
    // range, because it has already rebuilt the pager at position 0.
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        pager_.SetPosition(value);
        update();
    });
    ShowLines(lines, analysisType);
    PlaceAtOwnerOrigin();
}

void CAnalyzeDetailsDlg::ShowLines(const ResultLines& lines, int analysisType)
{
    comparison_ = analysisType == kTypeComparison;
    // A negative count becomes 0, and lines past kMaxLines are cut off.
    lineCount_ = std::clamp(lines.Count(), 0, DetailsPager::kMaxLines);
    // Every slot is rewritten, so lines left over from an earlier, longer run are cleared.
    for (int i = 0; i < DetailsPager::kMaxLines; ++i)
        lines_[size_t(i)] = i < lineCount_ ? QString::fromStdU16String(lines.Line(i)) : QString();
    pager_ = DetailsPager(lineCount_, height(), lineHeight_);
    const QSignalBlocker quiet(bar_);
    bar_->setRange(0, pager_.ScrollRange());
    bar_->setValue(0);
    // The bar is hidden for a comparison, and also when every line fits and the scroll range is 0.
    bar_->setVisible(!comparison_ && pager_.ScrollRange() > 0);
    update();
}

QString CAnalyzeDetailsDlg::RowText(int row) const
{
    const int line = pager_.LineForRow(row);
    // LineForRow gives a negative line for rows past the last line, and those rows draw empty.
    return line >= 0 ? lines_[size_t(line)] : QString();
}

// OK ends as Cancel too: the window only shows.
bool CAnalyzeDetailsDlg::TakeChoices()
{
    reject();
    return false;
}

void CAnalyzeDetailsDlg::PaintContent(QPainter& painter)
{
    if (comparison_) {
        PaintComparison(painter);
        return;
    }
    const int h = lineHeight_;
    for (int row = 0; row < pager_.RowsPerPage(); ++row) {
        DrawTextInRect(painter, RowText(row), kTextLeft, row * h + kTextTop, kTextRight, (row + 1) * h + kTextTop,
                       &textFont_, kTextColour, uikit::kFormatLeftLine);
    }
}

void CAnalyzeDetailsDlg::PaintComparison(QPainter& painter)
{
    const int h = lineHeight_;
    for (int c = 0; c < lineCount_; ++c) {
        const uint32_t colour = c == kReportMarkedLine ? kReportMarkedColour : kTextColour;
        if (c < kReportFirstColumnLines) {
            DrawTextInRect(painter, lines_[size_t(c)], kTextLeft, c * (h + 8) + 5, kTextRight, c * (h + 8) + h + 13,
                           &reportFont_, colour, uikit::kFormatLeftLine);
        } else {
            DrawTextInRect(painter, lines_[size_t(c)], 150, h * (c - 12) + 5, 650, h * (c - 11) + 5, &reportFont_,
                           colour, uikit::kFormatLeftLine);
        }
    }
}

void CAnalyzeDetailsDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    // QScrollBar::setValue clamps to the range, so a key at either end changes nothing.
    case Qt::Key_PageUp: bar_->setValue(bar_->value() - 1); break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: bar_->setValue(bar_->value() + 1); break;
    default: CSkinnedDlg::keyPressEvent(event); break;
    }
}

void CAnalyzeDetailsDlg::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units, so one notch is one line. A positive delta scrolls back.
    // Deltas under 120 give 0 steps by integer division.
    const int steps = event->angleDelta().y() / 120;
    bar_->setValue(bar_->value() - steps);
}

}  // namespace analysis
