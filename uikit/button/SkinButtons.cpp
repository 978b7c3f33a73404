/*
 * Connects CButtonST buttons to skin pictures looked up by id, in two setups: SetUpSkinButton for
 * existing dialog buttons and MakeSkinButton for new screen buttons. Both go through
 * SetSkinPictures, which turns each picture id into a pixmap through the source's bitmap function
 * or the program's bitmap module, with one key colour for all four.
 */
#include "uikit/button/SkinButtons.h"

#include "uikit/button/CButtonST.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/ResourceModule.h"
#include "uikit/window/CVRDWindowBase.h"

#include <algorithm>

namespace uikit {

// Keeps the default key of SkinPictureSource equal to kSkinKey.
static_assert(SkinPictureSource{}.key == kSkinKey);

namespace {

QPixmap Picture(const SkinPictureSource& source, int id)
{
    // Id 0 or below means no picture; an empty pressed picture leaves the button with none at all.
    if (id <= 0)
        return {};
    if (source.bitmap)
        return source.bitmap(id);
    return uikit::BitmapModule().Bitmap(id);
}

}  // namespace

uint32_t LiftedButtonFace(const QColor& face)
{
    // Each channel rises by 0x1E, capped at 0xFF: 0x80 becomes 0x9E, 0xF0 becomes 0xFF.
    auto lift = [](int channel) { return std::min(channel + 0x1E, 0xFF); };
    return uikit::RefFromColor(QColor(lift(face.red()), lift(face.green()), lift(face.blue())));
}

void SetSkinPictures(uikit::CButtonST& button, const SkinButtonPictures& pictures, const SkinPictureSource& source)
{
    const uint32_t key = source.key;
    button.SetBitmaps(Picture(source, pictures.pressed), key, Picture(source, pictures.normal), key,
                      Picture(source, pictures.focus), key, Picture(source, pictures.disabled), key);
}

void SetUpSkinButton(uikit::CButtonST& button, const SkinButtonPictures& pictures, const QRect& place,
                     const SkinPictureSource& source)
{
    SetSkinPictures(button, pictures, source);
    button.SetColor(uikit::CButtonST::kColourPressedBackground,
                    LiftedButtonFace(button.palette().color(QPalette::Button)));
    button.SetFlatFocus(true);
    button.SetShowFocusRect(false);
    button.setGeometry(place);
}

uikit::CButtonST* MakeSkinButton(QWidget* parent, const SkinButtonSpec& spec, const SkinPictureSource& source)
{
    // With a non-null parent, Qt's object tree deletes the button with its parent.
    auto* button = new uikit::CButtonST(parent);
    button->setObjectName(QString::number(spec.id));
    button->setGeometry(spec.place);
    button->SetCheckBoxMode(spec.checkBox);
    SetSkinPictures(*button, spec.pictures, source);
    // Screen buttons draw through their key colour; SetUpSkinButton leaves this off.
    button->SetFlag(true);
    return button;
}

}  // namespace uikit
