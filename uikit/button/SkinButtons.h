#pragma once

#include <cstdint>

#include <QColor>
#include <QPixmap>
#include <QRect>

class QWidget;

namespace uikit {
class CButtonST;
}

// How every screen and dialog sets up its skinned buttons.
namespace uikit {

// Picture ids of a button's states; 0 for none.
struct SkinButtonPictures {
    int pressed = 0;
    int normal = 0;
    int focus = 0;
    int disabled = 0;
};

// One skinned button: its control id (also its object name), place and pictures.
struct SkinButtonSpec {
    int id = 0;
    QRect place;
    SkinButtonPictures pictures;
    bool checkBox = false;
};

// Where the pictures come from: the program's bitmap module with the skin's key colour unless
// a module of its own (the add-in's) is named.
struct SkinPictureSource {
    QPixmap (*bitmap)(int id) = nullptr;
    uint32_t key = 0xFF00FF;
};

// The button face the skins were drawn on: `face` lightened by 0x1E a channel, as a COLORREF.
uint32_t LiftedButtonFace(const QColor& face);

// The four state pictures of the button (a missing one stays empty).
void SetSkinPictures(uikit::CButtonST& button, const SkinButtonPictures& pictures,
                     const SkinPictureSource& source = {});

// The dialogs' look: the pictures, colour slot 0 the button's face lifted, flat focus without a
// focus rectangle, at `place`.
void SetUpSkinButton(uikit::CButtonST& button, const SkinButtonPictures& pictures, const QRect& place,
                     const SkinPictureSource& source = {});

// The screens' look: a new button on `parent` named by its id at its place, a check box when
// asked, the pictures drawn through their key colour.
uikit::CButtonST* MakeSkinButton(QWidget* parent, const SkinButtonSpec& spec, const SkinPictureSource& source = {});

}  // namespace uikit
