// An overlay image: a coloured rectangle, plain or showing a picture, optionally filled.
//
// Model: the image covers its element's rectangle (UiRect; without one it draws nothing).
// `picture` names a picture (PictureLibrary: built-in shapes or PNGs from content); empty is
// plain colour. The picture is tinted by `color`. With a fill mode the image shows only the
// fraction `fillAmount` of itself, cut horizontally or vertically, growing from its start
// (left / bottom) or its end (right / top), and the picture is cut with it rather than
// squeezed. The fill amount is always kept in 0..1: larger values show the whole image,
// negative ones nothing.
// Authored fields: color, picture, fillMode (none, horizontal, vertical), fillOrigin
// (start, end), fillAmount.
//
// Not here: nine-slicing, radial fills, preserving a picture's aspect.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

#include <string>

namespace engine {

enum class FillMode { none, horizontal, vertical };
enum class FillOrigin { start, end };

class UiImage : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string picture;
    FillMode fillMode = FillMode::none;
    FillOrigin fillOrigin = FillOrigin::start;

    static void Describe(TypeBuilder<UiImage>& t);
    void OnEdited() override { SetFillAmount(fillAmount_); }

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    void SetColor(const Color& c) { color = c; }
    void SetPicture(std::string name) { picture = std::move(name); }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine

FF_ENUM_NAMES(engine::FillMode, {engine::FillMode::none, "none"}, {engine::FillMode::horizontal, "horizontal"},
              {engine::FillMode::vertical, "vertical"});
FF_ENUM_NAMES(engine::FillOrigin, {engine::FillOrigin::start, "start"}, {engine::FillOrigin::end, "end"});
