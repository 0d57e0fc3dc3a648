/*
 * Turns tutorial stage events into what the overlay shows. Creation finds the canvas, hides it and
 * subscribes the handler; after that each event runs one switch case. The hand's motion is only
 * requested here, through animator triggers that TutorialHand consumes in its own update.
 */
#include "game/ui/TutorialCanvas.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameEvents.h"

namespace game {

namespace {

void SetActive(const engine::ObjectHandle& o, bool active) {
    // A handle that resolves to null is skipped, so one missing object does not stop the rest of a
    // stage.
    if (engine::Object* obj = o.Get()) obj->SetActive(active);
}

}  // namespace

void TutorialCanvas::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(false);
    Listen(GameEvents::OnTutorialStageChanged, &TutorialCanvas::HandleTutorialStateChanged);
}


void TutorialCanvas::HandleTutorialStateChanged(TutorialStage tutorialStage) {
    switch (tutorialStage) {
        case TutorialStage::hold:
            SetActive(handContainer, true);
            SetActive(holdText, true);
            SetActive(releaseText, false);
            if (canvas) canvas->SetEnabled(true);
            break;
        // Neither this stage nor release shows the canvas or the hand, so both count on hold
        // having come first.
        case TutorialStage::keepHolding:
            SetActive(holdText, false);
            SetActive(releaseText, false);
            if (handAnimator) handAnimator->SetTrigger("keepHolding");
            break;
        case TutorialStage::release:
            SetActive(holdText, false);
            SetActive(releaseText, true);
            if (handAnimator) handAnimator->SetTrigger("release");
            break;
        case TutorialStage::end:
            SetActive(handContainer, false);
            SetActive(holdText, false);
            SetActive(releaseText, false);
            if (canvas) canvas->SetEnabled(false);
            break;
    }
}

}  // namespace game
