// LevelGenerator: puts the level to play into the scene on its first frame and announces it.
//
// On its first frame (OnStart, after every object of the scene load exists) it copies the
// template the session names (Session::LevelToSpawn) to the scene's root (keeping the template's
// position and rotation), then raises GameEvents::OnLevelGenerated with the LevelConfig on the
// copy's root. Every object of the copy has run OnCreate before the event, so handlers the
// copy adds are in place. With `doNotInstantiateLevel` it copies nothing and announces the
// first active LevelConfig already in the scene instead (a level placed by hand for testing).
// When no template or no LevelConfig can be found, it logs an error naming what is missing
// (the design lists no levels, or the level's template could not be built: its problems are
// logged as the content library finds them) and raises nothing; the commands then stop with
// the problems (HeadlessRunner.h) and `play` shows them instead of an empty world. Level templates are read when first played: the generator asks for its
// level when it is created, with the scene, so that reading it (and baking its decks) is part
// of the load and not of the first frame.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class LevelConfig;

class LevelGenerator : public engine::Component {
public:
    bool doNotInstantiateLevel = false;  // authored

    // The level copied in by this generator (empty before its first frame, with
    // doNotInstantiateLevel, or when nothing could be copied).
    engine::ObjectHandle spawnedLevel() const { return spawned_; }

    void OnCreate() override;
    void OnStart() override { SpawnLevel(); }

    static void Describe(engine::TypeBuilder<LevelGenerator>& t) {
        t.Field("doNotInstantiateLevel", &LevelGenerator::doNotInstantiateLevel);
    }

private:
    void SpawnLevel();

    engine::ObjectHandle spawned_;
};

}  // namespace game
