// Easing functions: the shape of a tween's progress over its normalised time.
//
// Model: an easing maps normalised time t in 0..1 to eased progress, with 0 -> 0 and 1 -> 1.
// "In" curves start slowly, "Out" curves end slowly, "InOut" do both and pass 0.5 at t = 0.5.
// The Back curves overshoot (their progress leaves 0..1 for a while), so values built from
// them are extrapolated, not clamped. kDefaultEase (OutQuad) is what a tween uses when its
// creator sets no easing.
// Content names easings by their enumerator names ("InOutSine").
//
// Not here: curves authored as keys (AnimationCurve.h), loops and direction (TweenSystem.h).
#pragma once

#include "engine/content/TypeRegistry.h"

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InBack, OutBack, InOutBack,
};

// The easing a tween gets when none is set: ease-out quadratic (fast start, gentle stop).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for normalised time t. t is clamped to 0..1 first, so the result is exactly
// 0 at t <= 0 and exactly 1 at t >= 1 for every easing.
float ApplyEase(Ease ease, float t);

}  // namespace engine

FF_ENUM_NAMES(engine::Ease,
    {engine::Ease::Linear, "Linear"},
    {engine::Ease::InSine, "InSine"}, {engine::Ease::OutSine, "OutSine"}, {engine::Ease::InOutSine, "InOutSine"},
    {engine::Ease::InQuad, "InQuad"}, {engine::Ease::OutQuad, "OutQuad"}, {engine::Ease::InOutQuad, "InOutQuad"},
    {engine::Ease::InCubic, "InCubic"}, {engine::Ease::OutCubic, "OutCubic"}, {engine::Ease::InOutCubic, "InOutCubic"},
    {engine::Ease::InQuart, "InQuart"}, {engine::Ease::OutQuart, "OutQuart"}, {engine::Ease::InOutQuart, "InOutQuart"},
    {engine::Ease::InBack, "InBack"}, {engine::Ease::OutBack, "OutBack"}, {engine::Ease::InOutBack, "InOutBack"});
