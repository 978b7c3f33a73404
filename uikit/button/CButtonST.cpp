/*
 * Paints a flat button entirely from up to four state pictures indexed by the Slot values, with an
 * optional caption and a focus mark, and adds dialog helpers for keyboard focus and Enter.
 * ChooseButtonSlot is a pure function of a ButtonLook; CurrentSlot fills one from the widget's
 * checkable, down, checked and enabled state, and paintEvent draws that slot (or a plain panel),
 * then the caption, then the focus mark. Pictures, colour slots and caption settings are stored by
 * the setters and only read while painting, so each setter asks for a repaint when the change
 * should show at once.
 */
#include "uikit/button/CButtonST.h"

#include "uikit/paint/SkinPaint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace uikit {

namespace {

// Distance in pixels between the button edge and the dotted focus rectangle, on every side.
constexpr int kFocusInset = 3;
// Size hint used while no normal picture is set.
constexpr QSize kDefaultSize(90, 30);

}  // namespace

int ChooseButtonSlot(const ButtonLook& look)
{
    // With no pressed picture no slot is chosen, whatever other pictures exist; SetBitmaps keeps
    // all slots empty in that case anyway.
    if (!look.hasPressedBitmap)
        return -1;
    if (look.checkBoxMode) {
        // A disabled, unchecked check box shows the disabled picture, falling back to the pressed
        // one; a disabled but checked check box goes on to show its pressed picture, because
        // look.pressed is true while checked.
        if (look.disabled && !look.checked)
            return look.hasDisabledBitmap ? CButtonST::kSlotDisabled : CButtonST::kSlotPressed;
        return look.pressed ? CButtonST::kSlotPressed : CButtonST::kSlotNormal;
    }
    // Push mode: disabled wins over pressed, so a disabled button with no disabled picture yields
    // slot 0.
    if (look.disabled)
        return look.hasDisabledBitmap ? CButtonST::kSlotDisabled : CButtonST::kSlotPressed;
    return look.pressed ? CButtonST::kSlotPressed : CButtonST::kSlotNormal;
}

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent)
{
    // The four colour slots start from the palette: both background slots from Button, both text
    // slots from ButtonText.
    const QPalette& p = palette();
    colours_[kColourPressedBackground] = RefFromColor(p.color(QPalette::Button));
    colours_[kColourText] = RefFromColor(p.color(QPalette::ButtonText));
    colours_[kColourBackground] = RefFromColor(p.color(QPalette::Button));
    colours_[kColourSpareText] = RefFromColor(p.color(QPalette::ButtonText));
    // Nothing is painted behind the pictures: the parent's skin shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

CButtonST::~CButtonST() = default;

int CButtonST::SetBitmaps(const QPixmap& pressed, uint32_t keyPressed, const QPixmap& normal, uint32_t keyNormal,
                          const QPixmap& focus, uint32_t keyFocus, const QPixmap& disabled, uint32_t keyDisabled)
{
    // Every slot is emptied first, so pictures from an earlier call never survive a partial set.
    for (Picture& picture : pictures_)
        picture = Picture{};
    // A null pressed picture leaves all four slots empty even if others are given; otherwise only
    // the non-null pictures are stored, each with its own key colour.
    if (!pressed.isNull()) {
        const Picture given[kSlotCount] = {
            {pressed, keyPressed}, {normal, keyNormal}, {focus, keyFocus}, {disabled, keyDisabled}};
        for (int i = 0; i < kSlotCount; ++i) {
            if (!given[i].pixmap.isNull())
                pictures_[i] = given[i];
        }
    }
    // repaint() paints at once rather than queuing a paint as update() does.
    repaint();
    return 0;
}

int CButtonST::SetColor(int index, uint32_t colour, bool repaint)
{
    // Only the low byte selects the slot, so 0x102 gives slot 2; anything still above 3 after the
    // mask is refused with 3.
    const int slot = index & 0xFF;
    if (slot > 3)
        return 3;
    colours_[slot] = colour;
    if (repaint)
        update();
    return 0;
}

uint32_t CButtonST::GetColor(int index) const
{
    // Out-of-range indices read as 0.
    return index >= 0 && index < kColourCount ? colours_[index] : 0;
}

void CButtonST::SetCheck(int checked, bool repaint)
{
    // A non-checkable button ignores the call entirely, repaint included; any nonzero value checks
    // it.
    if (!isCheckable())
        return;
    setChecked(checked != 0);
    if (repaint)
        update();
}

void CButtonST::SetFlatFocus(bool on, bool repaint)
{
    flatFocus_ = on;
    if (repaint)
        update();
}

void CButtonST::SetCaption(const QString& text, const QFont* font, int format, int left, int top, int right,
                           int bottom, uint32_t colour)
{
    setText(text);
    // A null font clears the custom caption, so DrawCaption falls back to the button's own font
    // and layout and ignores the format, rectangle and colour stored here.
    captionFont_ = font ? std::optional<QFont>(*font) : std::nullopt;
    captionFormat_ = format;
    captionRect_ = RectFromEdges(left, top, right, bottom);
    captionColour_ = colour;
    update();
}

void CButtonST::SetFlag(bool on)
{
    // Read by DrawPicture: when set, each picture goes through KeyedPixmap with its slot's key
    // colour.
    drawWithKey_ = on;
    update();
}

void CButtonST::SetPlainWhenBare(bool on)
{
    plainWhenBare_ = on;
    update();
}

bool CButtonST::DrawsPlainPanel() const
{
    // Also true when CurrentSlot is -1, since SlotBitmap returns an empty pixmap for it.
    return plainWhenBare_ && SlotBitmap(CurrentSlot()).isNull();
}

void CButtonST::DrawPlainPanel(QPainter& painter) const
{
    const QPalette& p = palette();
    // A checkable button counts as down while checked, so a checked check box shows the sunken
    // panel.
    const bool down = Pressed();
    painter.fillRect(rect(), isEnabled() ? p.color(down ? QPalette::Mid : QPalette::Button)
                                         : p.color(QPalette::Window));
    painter.setPen(p.color(isEnabled() ? QPalette::Dark : QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel on the right and bottom because drawRect with a one-pixel pen covers one
    // pixel past those edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The light top and left edges appear only when raised; a pressed panel is just the darker
    // fill and frame.
    if (!down) {
        painter.setPen(p.color(QPalette::Light));
        painter.drawLine(1, 1, width() - 3, 1);
        painter.drawLine(1, 1, 1, height() - 3);
    }
}

bool CButtonST::Pressed() const
{
    return isCheckable() ? (isDown() || isChecked()) : isDown();
}

int CButtonST::CurrentSlot() const
{
    ButtonLook look;
    look.hasPressedBitmap = !pictures_[kSlotPressed].pixmap.isNull();
    look.checkBoxMode = isCheckable();
    look.pressed = Pressed();
    look.checked = isChecked();
    look.disabled = !isEnabled();
    look.hasDisabledBitmap = !pictures_[kSlotDisabled].pixmap.isNull();
    return ChooseButtonSlot(look);
}

const QPixmap& CButtonST::SlotBitmap(int slot) const
{
    // Static so a reference can be returned for slot -1 or any other out-of-range slot.
    static const QPixmap none;
    return slot >= 0 && slot < kSlotCount ? pictures_[slot].pixmap : none;
}

QSize CButtonST::sizeHint() const
{
    const QPixmap& normal = pictures_[kSlotNormal].pixmap;
    return normal.isNull() ? kDefaultSize : normal.size();
}

void CButtonST::DrawPicture(QPainter& painter, int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    const Picture& picture = pictures_[slot];
    if (picture.pixmap.isNull())
        return;
    // Drawn at the top-left corner at its own size; the picture is not scaled to the button.
    painter.drawPixmap(0, 0, drawWithKey_ ? KeyedPixmap(picture.pixmap, picture.key) : picture.pixmap);
}

void CButtonST::DrawCaption(QPainter& painter) const
{
    const QString caption = text();
    if (caption.isEmpty())
        return;
    QRect area;
    int format = 0;
    QColor colour;
    // With a caption font the stored rectangle, format and colour apply unchanged; without one the
    // whole button is the area.
    if (captionFont_) {
        painter.setFont(*captionFont_);
        area = captionRect_;
        format = captionFormat_;
        colour = ColorFromRef(captionColour_);
    } else {
        painter.setFont(font());
        area = rect();
        // A held push button nudges its caption one pixel right and down; checkable buttons never
        // do.
        if (isDown() && !isCheckable())
            area.translate(1, 1);
        format = kFormatCentredWrapped;
        colour = ColorFromRef(colours_[kColourText]);
    }
    // A disabled caption ignores the chosen colour and uses the palette's Light and Mid roles
    // instead.
    if (!isEnabled()) {
        // Embossed: a light copy one pixel down and right, the shadow in place.
        painter.setPen(palette().color(QPalette::Light));
        DrawFormattedText(painter, area.translated(1, 1), caption, format);
        painter.setPen(palette().color(QPalette::Mid));
        DrawFormattedText(painter, area, caption, format);
        return;
    }
    painter.setPen(colour);
    DrawFormattedText(painter, area, caption, format);
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The plain panel replaces the state picture; the two are never both drawn.
    if (DrawsPlainPanel())
        DrawPlainPanel(painter);
    else
        DrawPicture(painter, CurrentSlot());
    DrawCaption(painter);
    // The focus mark needs flat focus, real focus and showFocusRect_; SetUpSkinButton turns the
    // last off, so those buttons show no mark.
    if (flatFocus_ && hasFocus() && showFocusRect_) {
        // The focus picture goes over the state picture and caption, and only for an enabled
        // button without a caption.
        if (text().isEmpty() && isEnabled())
            DrawPicture(painter, kSlotFocus);
        painter.setPen(QPen(palette().color(QPalette::WindowText), focusLineWidth_, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The extra -1 on the far edges matches the one-pixel overhang of drawRect, keeping the
        // inset equal on all sides.
        painter.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    }
}

void ShowKeyboardFocus(CButtonST& button)
{
    // No immediate repaint here; the palette is still to change.
    button.SetFlatFocus(true, false);
    button.SetShowFocusRect(true);
    button.SetFocusLineWidth(2);
    // TabFocus lets the button take focus only by tabbing, so a click leaves the focus where it
    // was.
    button.setFocusPolicy(Qt::TabFocus);
    QPalette palette = button.palette();
    // WindowText is the pen colour of the dotted focus rectangle in paintEvent.
    palette.setColor(QPalette::WindowText, Qt::white);
    button.setPalette(palette);
}

bool PressOnEnter(const QWidget& dialog, const QKeyEvent& event, QAbstractButton& ok)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    auto* focused = qobject_cast<QAbstractButton*>(dialog.focusWidget());
    // A focused but disabled button, or focus on something that is not a button, hands the press
    // to ok.
    QAbstractButton& pressed = focused && focused->isEnabled() ? *focused : ok;
    // If ok is disabled too nothing is clicked, yet the key still counts as taken.
    if (pressed.isEnabled())
        pressed.click();
    return true;
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Treating the second press as an ordinary press lets the following release complete a click,
    // as for a single tap.
    mousePressEvent(event);
}

void CButtonST::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Ignored so the event goes on to the parent instead of QAbstractButton moving focus.
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

}  // namespace uikit
