// TutorialCanvas: the first level's hold-and-release tutorial overlay.
//
// Hidden at creation. Each OnTutorialStageChanged sets a fixed set of things, whatever came
// before (the handler keeps no state):
//   hold        hand shown, hold prompt shown, release prompt hidden, canvas shown
//   keepHolding hold and release prompts hidden, hand's "keepHolding" trigger set
//   release     hold prompt hidden, release prompt shown, hand's "release" trigger set
//   end         hand and both prompts hidden, canvas hidden
// Anything else does nothing. The player raises the stages only on the first level, so later
// levels never show the overlay. Things are shown and hidden by activating their objects;
// the overlay itself by its canvas (on the component's own object).
// Handlers are subscribed in OnCreate for the component's life.
//
// Authored fields: handContainer, holdText, releaseText (objects), handAnimator (the
// animator whose two triggers drive the hand; see TutorialHand).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameEnums.h"

namespace game {

class TutorialCanvas : public engine::Component {
public:
    using TutorialStage = game::TutorialStage;

    engine::ObjectHandle handContainer;             // authored
    engine::ObjectHandle holdText;                  // authored
    engine::ObjectHandle releaseText;               // authored
    engine::Handle<engine::Animator> handAnimator;  // authored
    engine::Handle<engine::Canvas> canvas;

    static void Describe(engine::TypeBuilder<TutorialCanvas>& t) {
        t.Field("handContainer", &TutorialCanvas::handContainer)
            .Field("holdText", &TutorialCanvas::holdText)
            .Field("releaseText", &TutorialCanvas::releaseText)
            .Field("handAnimator", &TutorialCanvas::handAnimator);
    }

    void OnCreate() override;

    void HandleTutorialStateChanged(TutorialStage tutorialStage);
};

}  // namespace game
