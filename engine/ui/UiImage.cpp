/*
 * Binds the image's authored fields and keeps its fill amount in 0..1.
 */
#include "engine/ui/UiImage.h"

#include <cmath>

namespace engine {

void UiImage::Describe(TypeBuilder<UiImage>& t) {
    t.Field("color", &UiImage::color)
        .Field("picture", &UiImage::picture)
        .Field("fillMode", &UiImage::fillMode)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillAmount", &UiImage::fillAmount_);
}

void UiImage::SetFillAmount(float amount) {
    // NaN becomes 0, an empty fill; 1.7 becomes 1.
    fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
}

}  // namespace engine
