// CharacterController: what every character (the player, enemies, the boss) has in common —
// its level, the floating level label above its head and its animation driver.
//
// Lifecycle: OnCreate caches the main camera and shows the level (UpdateVisibleLevel with
// isSetup, through the virtual slot, so the most derived set-up runs); OnStart finds the Fsm
// on the object or below it; OnLateUpdate keeps the label facing the camera and at a constant
// size however the character's root is scaled. OnEdited (after content is loaded) applies
// hideLevelText and writes the label text.
// Creation does not apply hideLevelText: the label keeps the active state it was authored
// with until a reset or respawn calls SetupLevelTextVisibleState().
// Every label operation does nothing when there is no label.
// Derived classes list the authored base fields in their own Describe through DescribeBase.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/character/SkinColorController.h"

#include <cstdint>

namespace game {

class Fsm;

class CharacterController : public engine::Component {
public:
    // Authored: the starting level (written through SetLevel, never negative).
    int32_t level = 1;
    // Authored: the level label is to be hidden (applied by SetupLevelTextVisibleState).
    bool hideLevelText = false;
    // Authored: the floating level label, or none.
    engine::Handle<engine::TextLabel> levelText;
    // Authored: recolours the character by level band, or none.
    engine::Handle<SkinColorController> skinColorController;
    // The animation driver, found on the first frame.
    engine::Handle<Fsm> fsm;
    // The camera the label faces, cached at creation (fetched again if it goes away).
    engine::Handle<engine::Camera> cam;

    // The level. Writing stores negative values as 0; there is no upper bound.
    int32_t Level() const { return level; }
    void SetLevel(int32_t value) { level = value < 0 ? 0 : value; }

    // Shows `level` on the label (and, in derived classes, the looks that go with it);
    // isSetup marks a set-up rather than a change during play.
    virtual void UpdateVisibleLevel(int32_t level, bool isSetup);

    void HideLevelText();
    void ShowLevelText();
    // Hides the label when hideLevelText is set, shows it otherwise.
    void SetupLevelTextVisibleState();

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnEdited() override;

    template <class T> static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("level", &CharacterController::level)
            .Field("hideLevelText", &CharacterController::hideLevelText)
            .Field("levelText", &CharacterController::levelText)
            .Field("skinColorController", &CharacterController::skinColorController);
    }

protected:
    virtual void UpdateLevelText(int32_t level) = 0;
    // Turns the label parallel to the screen and scales it by 1 / the root's local x scale.
    virtual void UpdateLevelTextTransform();

private:
    // The world rotation that turns a label parallel to the screen of `camera`.
    static engine::Quat FacingRotation(const engine::Camera& camera);
};

}  // namespace game
