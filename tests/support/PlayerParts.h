// The player's components added to an object by hand, in the order content/templates/
// player.json lists them (the order their hooks and handlers run in), for unit tests that
// build a player without content files:
//     testsupport::PlayerParts parts = testsupport::AddPlayerParts(object);
//     parts.player->levelText = label;   // authored fields, before the load ends
#pragma once

#include "engine/scene/Object.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerFight.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerState.h"
#include "game/player/PlayerThrowBar.h"
#include "game/player/PlayerThrowOutcome.h"

namespace testsupport {

struct PlayerParts {
    game::PlayerController* player = nullptr;
    game::PlayerState* state = nullptr;
    game::PlayerThrowBar* bar = nullptr;
    game::PlayerRun* run = nullptr;
    game::PlayerThrowOutcome* outcome = nullptr;
    game::PlayerFight* fight = nullptr;
};

inline PlayerParts AddPlayerParts(engine::Object& o) {
    PlayerParts parts;
    parts.player = &o.AddComponent<game::PlayerController>();
    parts.state = &o.AddComponent<game::PlayerState>();
    parts.bar = &o.AddComponent<game::PlayerThrowBar>();
    parts.run = &o.AddComponent<game::PlayerRun>();
    parts.outcome = &o.AddComponent<game::PlayerThrowOutcome>();
    parts.fight = &o.AddComponent<game::PlayerFight>();
    return parts;
}

}  // namespace testsupport
