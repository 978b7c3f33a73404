/*
 * A frameless, fixed-size modal dialog base. It draws a background bitmap and static labels, then
 * hands the painter to the subclass's PaintContent. It owns small skinned OK and Cancel buttons
 * wired to accept and reject. A subclass must place them with PlaceOkCancel and decide in
 * TakeChoices whether OK may close the dialog.
 */
#include "logger/analysis/CSkinnedDlg.h"

#include <QPainter>

#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/ResourceModule.h"

namespace analysis {

namespace {

constexpr int kLabelLength = 64;
constexpr uint32_t kLabelColour = 0xFFFFFF;

// Small OK and Cancel pictures: pressed, normal, and disabled also for focus.
constexpr uikit::SkinButtonPictures kOkPictures = {2329, 2330, 2331, 2331};
constexpr uikit::SkinButtonPictures kCancelPictures = {2374, 2373, 2372, 2372};

}  // namespace

CSkinnedDlg::CSkinnedDlg(QWidget* owner, int width, int height, int backgroundId, int fontHeight)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), owner_(owner)
{
    setModal(true);
    // A background that fails to load leaves a null pixmap, and paintEvent then fills with the
    // palette's window colour instead.
    background_ = uikit::BitmapModule().Bitmap(backgroundId);
    CreateFont(&font_, fontHeight, QStringLiteral("Malgun Gothic"), 0, kFontQuality);
    setFont(font_);
    ok_ = new uikit::CButtonST(this);
    cancel_ = new uikit::CButtonST(this);
    ok_->setObjectName(QString::number(kOkId));
    cancel_->setObjectName(QString::number(kCancelId));
    // Each dialog places them itself.
    uikit::SetUpSkinButton(*ok_, kOkPictures, ok_->geometry());
    uikit::SetUpSkinButton(*cancel_, kCancelPictures, cancel_->geometry());
    // OK goes through the overridden accept, so a refusal from TakeChoices keeps the dialog open.
    connect(ok_, &QAbstractButton::clicked, this, &CSkinnedDlg::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &CSkinnedDlg::reject);
    setFixedSize(width, height);
    GetClientSize(this);
}

void CSkinnedDlg::AddLabel(int textId, int left, int top, int right, int bottom)
{
    labels_.push_back({LoadText(textId, kLabelLength), uikit::RectFromEdges(left, top, right, bottom)});
}

void CSkinnedDlg::PlaceOkCancel(const QRect& ok, const QRect& cancel)
{
    ok_->setGeometry(ok);
    cancel_->setGeometry(cancel);
}

void CSkinnedDlg::PlaceAtOwnerOrigin()
{
    // Puts the dialog's top-left corner on the owner's top-left corner in screen coordinates;
    // without an owner the position is left alone.
    if (owner_)
        move(owner_->mapToGlobal(QPoint(0, 0)));
}

// Example: an owner at global (100, 50) of size 400 x 300 has centre (299, 199), so a 320 x 220
// dialog moves to (139, 89).
void CSkinnedDlg::CentreOnOwner()
{
    if (owner_) {
        const QRect area(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void CSkinnedDlg::accept()
{
    // The dialog closes with kResultOk only when the subclass accepts its inputs.
    if (TakeChoices())
        done(kResultOk);
}

void CSkinnedDlg::reject() { done(kResultCancel); }

// Paint order: background or window fill, then the labels, then the subclass content last, so the
// subclass draws over both.
void CSkinnedDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), palette().window());
    else
        DrawBitmap(painter, background_, 0, 0, width(), height());
    for (const Label& label : labels_) {
        DrawTextInRect(painter, label.text, label.box.left(), label.box.top(), label.box.right() + 1,
                       label.box.bottom() + 1, &font_, kLabelColour, uikit::kFormatLeftLine);
    }
    PaintContent(painter);
}

}  // namespace analysis
