// EnemyController: a brawler with a level standing on the path (or on a cube of the final
// minigame). It does not act by itself: when the player's hit box touches its hurt box it
// reports the contact (OnEnemyGetHit) and the player decides the fight, then tells the enemy
// to take a knock-back.
//
// Knock-back (ReceiveKnockback): after `delay` scaled seconds the body turns into a ragdoll
// pushed by the impulse (Fsm::ReceiveKnockback), the hit effect plays and the label hides;
// 2 s later the enemy's object is deactivated. A new knock-back stops the one still pending
// or running, so a respawn never meets an older sequence that would hide the enemy again.
// RespawnEnemy puts him back as authored: label state, animator, bones kinematic, hurt box
// active, object active; his position and level are never touched (the ragdoll moves only
// the bones under the root, and the pose driver stands them up again).
// HandlePathCollapsed (the segment under him shattered) throws him straight up as a
// ragdoll; he stays active and falls with the fragments. A pending knock-back still follows.
//
// Label: "12 lv." for level 12. Skin: with the design's enemyDynamicSkinColor on and a
// skin-colour controller authored, the level's colour band is applied at set-up.
//
// Collaborators found once: the hurt box (the first active one on the enemy's object or
// below, at creation), the Fsm (first frame, CharacterController).
// Authored fields: the character's (level, hideLevelText, levelText, skinColorController)
// and punchHitParticle (an inactive object with the hit effect).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"
#include "game/character/CharacterController.h"
#include "game/character/Fsm.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"

#include <cstdint>

namespace game {

class EnemyController : public CharacterController, public IHurtboxResponder {
public:
    engine::Handle<Hurtbox> hurtbox;          // found at creation
    engine::ObjectHandle punchHitParticle;    // authored: the hit effect, inactive until a knock-back lands
    engine::SequenceHandle knockbackCo;       // the knock-back started last

    // Seconds from the knock-back landing to the enemy vanishing.
    static constexpr float kVanishDelay = 2.0f;
    // The straight upward push a collapsing segment gives every bone.
    static inline const engine::Vec3 kCollapseForce{0.0f, 1.0f, 0.0f};

    void OnCreate() override;

    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    // punchForce: x along the punch side, y up, z backwards from the enemy's facing.
    void ReceiveKnockback(Fsm::PunchDir punchDir, engine::Vec3 punchForce, float delay);
    void UpdateVisibleLevel(int32_t level, bool isSetup) override;
    void RespawnEnemy();
    void HandlePathCollapsed();

    static void Describe(engine::TypeBuilder<EnemyController>& t) { DescribeEnemy(t); }

    template <class T> static void DescribeEnemy(engine::TypeBuilder<T>& t) {
        DescribeBase(t);
        t.Field("punchHitParticle", &EnemyController::punchHitParticle);
    }

protected:
    void UpdateLevelText(int32_t level) override;

private:
    engine::Sequence ReceiveKnockbackCo(Fsm::PunchDir punchDir, engine::Vec3 punchForce, float delay);
    void ShowHitEffect();
};

}  // namespace game
