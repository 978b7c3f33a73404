/*
 * Shows one card per table channel, drawing each present channel's value lines and title over a
 * background bitmap. `display_` reads through `device_` and posts `DisplayEvent`s to this window,
 * each tagged with the value of `generation_`. `customEvent` drops events from an older
 * generation, then either copies a detection's sensor table or takes new readings. `ShowTexts`
 * then publishes the texts and schedules a repaint. A separate timer ticks every `look_.tickMs`:
 * each tick runs `TickHeld` only while the device layer's busy guard is held, and `TickDone`
 * decides whether the timer is armed again.
 */
#include "addin/dialogs/ChannelWindow.h"

#include "addin/device/CorvikApi.h"
#include "addin/dialogs/AddInPictures.h"
#include "addin/dialogs/DisplayEvent.h"

#include "uikit/paint/SkinPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

namespace addin::dialogs {

namespace {

// Each card's left edge is `kChannelPitch * c`, so channel 2's card starts at x = 320.
constexpr int kChannelPitch = 160;
constexpr int kLineHeight = 16;
// A channel card's value column (from the card's left) and its inner right edge.
constexpr int kValueLeft = 7;
constexpr int kValueRight = 113;
constexpr int kCardRight = 152;
constexpr int kCardCentre = 80;
constexpr int kTitleGap = 4;
constexpr int kBusyRetryMs = 50;
constexpr int kFontQuality = 4;

}  // namespace

// The explicit length keeps the whole string, including any embedded zero characters.
QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

ChannelWindow::ChannelWindow(const WindowLook& look, QWidget* parent)
    : QDialog(parent), look_(look), display_(device_, PostingSink(this, &generation_)), timers_(this)
{
    setObjectName(QString::number(look.dialogId));
    setWindowTitle(QString::fromUtf8(look.caption));
    setFixedSize(look.width, look.height);
    setFont(BaseFont());
    CreateFont(&valueFont_, 16, QStringLiteral("Arial"), 1, kFontQuality);
    CreateFont(&titleFont_, 16, QStringLiteral("Arial"), 1, kFontQuality);
    background_ = AddInBitmap(look.background);
    // Publishes the still-empty texts, so the property exists before the first update arrives.
    ShowTexts();
}

ChannelWindow::~ChannelWindow()
{
    // The timer stops first. The display then stops, which also raises the generation so any event
    // it already posted is ignored.
    StopTicks();
    StopDisplay();
}

void ChannelWindow::StartDisplay(bool detectFirst)
{
    // `table_` is whatever the last detection left, or all zeros before the first one.
    display_.Start(table_, detectFirst);
}

void ChannelWindow::StopDisplay()
{
    display_.Stop();
    // Any `DisplayEvent` still queued carries the old number and fails the check in `customEvent`.
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void ChannelWindow::StartTicks()
{
    // `timerEvent` ignores ticks while `ticking_` is false, and a tick still running does not
    // rearm the timer after `StopTicks`.
    ticking_ = true;
    timers_.SetTimer(kTimerId, look_.tickMs);
}

void ChannelWindow::StopTicks()
{
    ticking_ = false;
    timers_.KillAll();
}

void ChannelWindow::timerEvent(QTimerEvent* event)
{
    // Timers other than `kTimerId` go to the base class.
    if (timers_.IdOf(event) != kTimerId) {
        QDialog::timerEvent(event);
        return;
    }
    // A host call or an alert of this tick may run the event loop: the tick never runs twice.
    if (inTick_ || !ticking_)
        return;
    // `inTick_` is reset on every return path, including the busy retry.
    const QScopedValueRollback guard(inTick_, true);
    // The timer is killed so nothing queues while the tick runs; only the busy retry or the rearm
    // below start it again.
    timers_.KillTimer(kTimerId);
    {
        const device::CorvikApiBusyGuard busy;
        if (!busy.Acquired()) {
            // If the layer is busy, `TickHeld` is skipped and the tick is retried after
            // `kBusyRetryMs` (50 ms) instead of a full `tickMs`.
            timers_.SetTimer(kTimerId, kBusyRetryMs);
            return;
        }
        TickHeld();
    }
    // If `StopTicks` ran during this tick, `ticking_` is false and the timer stays off.
    if (TickDone() && ticking_)
        timers_.SetTimer(kTimerId, look_.tickMs);
}

void ChannelWindow::customEvent(QEvent* event)
{
    if (event->type() != DisplayEvent::Type()) {
        QDialog::customEvent(event);
        return;
    }
    const auto* posted = static_cast<const DisplayEvent*>(event);
    // A stale generation means the display was stopped after this event was posted.
    if (posted->generation != generation_.load(std::memory_order_acquire))
        return;
    if (posted->update.kind == DisplayUpdate::Kind::Detection)
        TakeDetection(posted->update);
    else
        TakeReadings(posted->update);
}

void ChannelWindow::TakeDetection(const DisplayUpdate& update)
{
    // The whole table is replaced, so `update.table` must hold at least `sizeof table_` bytes.
    std::memcpy(table_, update.table, sizeof table_);
    for (int c = 0; c < device::kTableChannels; ++c) {
        // A channel no longer present loses its old texts. Present channels keep theirs until new
        // readings arrive.
        if (table_[c].state != device::kEntryPresent)
            texts_[c] = ChannelTexts{};
    }
    ShowTexts();
}

void ChannelWindow::TakeReadings(const DisplayUpdate& update)
{
    for (int c = 0; c < device::kTableChannels; ++c) {
        // Only entries marked shown overwrite; the rest keep their last texts.
        if (update.channels[c].shown)
            texts_[c] = update.channels[c];
    }
    ShowTexts();
}

void ChannelWindow::ShowTexts()
{
    // One string per channel, in channel order: the title, then each line, joined by newlines. A
    // channel that is not shown gives an empty string, so positions still match channels.
    QStringList shown;
    for (const ChannelTexts& texts : texts_) {
        QStringList lines{ToQString(texts.title)};
        for (int i = 0; i < texts.lineCount; ++i)
            lines << ToQString(texts.lines[i]);
        shown << (texts.shown ? lines.join(QLatin1Char('\n')) : QString());
    }
    setProperty("channelTexts", shown);
    update();
}

void ChannelWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintChannels(painter);
}

void ChannelWindow::PaintChannels(QPainter& painter)
{
    // Without a background the card area is filled white first.
    if (background_.isNull())
        painter.fillRect(rect(), Qt::white);
    DrawBitmapNatural(painter, background_, 0, 0, look_.width, look_.height);
    const PanelLayout& layout = look_.panels;
    const QFontMetrics values(valueFont_);
    for (int c = 0; c < device::kTableChannels; ++c) {
        // A card is drawn only when it has shown texts and the current table marks its sensor
        // present.
        if (!texts_[c].shown || table_[c].state != device::kEntryPresent)
            continue;
        const int x = kChannelPitch * c;
        const int lines = texts_[c].lineCount;
        // The lines stay right-aligned on one edge: the usual one, or for a value wider than the
        // usual column (a pressure of four digits and its unit) the edge that centres the widest
        // line in the card, never past it.
        int widest = 0;
        for (int i = 0; i < lines; ++i)
            widest = std::max(widest, values.horizontalAdvance(ToQString(texts_[c].lines[i])));
        // Example for card 0: widest 80 px gives 0 + 80 + 40 = 120, within [113, 152]. Widest 40
        // gives 100, raised to 113. Widest 200 gives 180, capped at 152. `(widest + 1) / 2` rounds
        // the half up.
        const int right = std::clamp(x + kCardCentre + (widest + 1) / 2, x + kValueRight, x + kCardRight);
        for (int i = 0; i < lines; ++i) {
            const int top = layout.valueTop + kLineHeight * i;
            DrawTextInRect(painter, ToQString(texts_[c].lines[i]), uikit::RectFromEdges(x + kValueLeft, top, right, top + kLineHeight),
                           &valueFont_, kChannelColours[c], uikit::kTextRight | uikit::kTextSingleLine | uikit::kTextVCentre);
        }
        // Below the last value line when there are more lines than the usual two.
        const int titleTop = std::max(layout.titleTop, layout.valueTop + kLineHeight * lines + kTitleGap);
        DrawTextInRect(painter, ToQString(texts_[c].title),
                       uikit::RectFromEdges(x + kValueLeft, titleTop, x + 148, std::max(layout.titleBottom, titleTop + kLineHeight)),
                       &titleFont_, kChannelColours[c], uikit::kFormatCentredWrapped);
    }
}

}  // namespace addin::dialogs
