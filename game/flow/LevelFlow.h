// LevelFlow: the rules that move a run from level to level — advance the level, save,
// reload. One per world (world().Service<LevelFlow>(), or LevelFlow::Of(world)); it works on
// the world's session (Session.h).
//
//   StartLevel()     raises OnLevelStarted with the saved current level (the player's first
//                    accepted press of a level).
//   CompleteLevel()  advances the saved current level L to L + 1 (the last level the record
//                    can count stays the level played from then on), also when nobody
//                    listens, then raises OnLevelCompleted(L, 0).
//   FailLevel()      raises OnLevelFailed(saved current level, 0); the saved level stays, so
//                    the same level is played again.
// Both of the last two end an attempt and write the save file once the raise has returned,
// so what the handlers banked (the level, the attempt's money) survives a crash or the system
// killing the game; the record in memory stays the authority. Without an open session the
// saved level reads as 0, nothing is advanced and nothing is saved.
//
//   Reload()         what every "next" and "retry" button does: start the level the saved
//                    record names by reloading the active scene. It writes the record first
//                    (a save point of its own: whatever the screen's handlers changed since
//                    the end of the attempt — an unlocked environment — reaches the file
//                    before the scene is torn down), then asks the world to rebuild its
//                    active scene at the end of this frame. A request while one is already
//                    pending (a double tap, or two buttons in one frame) does nothing and
//                    returns false, so a scene is reloaded once. The session survives the
//                    reload (it is the world's); the scene is built afresh.
// The level-lifecycle events are raised only here.
#pragma once

#include "engine/scene/World.h"

namespace game {

class Session;

class LevelFlow : public engine::WorldService {
public:
    explicit LevelFlow(engine::World& world);
    static LevelFlow& Of(engine::World& world) { return world.Service<LevelFlow>(); }

    void StartLevel();
    void CompleteLevel();
    void FailLevel();
    bool Reload();

private:
    engine::World& world_;
    Session& session_;
};

}  // namespace game
