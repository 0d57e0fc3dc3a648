// Enemies from the real templates in a world with the two registries, for unit tests:
//     EnemyWorld w;
//     game::EnemyController& e = w.Spawn("templates/enemy", {0, 0, 5});
//     w.Run(0.5f);
#pragma once

#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/runtime/FrameLoop.h"
#include "game/GameTypes.h"
#include "game/character/CharacterRig.h"
#include "game/character/EnemyController.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace test {

inline constexpr float kDt = 1.0f / 60.0f;

struct EnemyWorld {
    explicit EnemyWorld(int savedLevel = 0) : reg(savedLevel) {
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());
        game::RegisterGameTypes(engine::TypeRegistry::Global());
    }

    // A copy of `name` at `position`, facing -z (toward a player coming along +z), after
    // its first frame.
    game::EnemyController& Spawn(const char* name, engine::Vec3 position = {0, 0, 0}) {
        const engine::Object* t = library.Template(name);
        EXPECT_NE(t, nullptr) << (library.errors().empty() ? "" : library.errors().front());
        engine::Object& o = reg.world.Instantiate(*t, position, engine::math::Euler(0, 180, 0));
        engine::RunFrame(reg.world, kDt);
        return *o.GetComponent<game::EnemyController>();
    }
    void Run(float seconds) {
        for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) engine::RunFrame(reg.world, kDt);
    }
    static engine::Vec3 Hips(const game::EnemyController& e) {
        return e.GetComponentInChildren<game::CharacterRig>()->Joint(game::BodyPose::hips)->position();
    }

    testsupport::TestSession reg;
    engine::ContentLibrary library{std::filesystem::path(FF_SOURCE_DIR) / "content"};
};

}  // namespace test
