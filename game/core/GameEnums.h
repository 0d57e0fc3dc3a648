// The enumerations that travel on the event bus, key the design data and name the worlds.
//
// Each is stored as a 32-bit integer with the values listed (content files and traces use
// the names, through FF_ENUM_NAMES). The game design nests each one in the class that owns
// its meaning; since C++ cannot add a nested type to a class declared elsewhere, they are
// declared here at namespace scope and the owning classes re-export them:
//     class GateController : public engine::Component {
//     public:
//         using GateType = game::GateType;   // GateController::GateType::adder
//     ...
// Owners: GateType → GateController, TerrainType → TerrainModifier, TutorialStage →
// TutorialCanvas, Environment → EnvironmentProgressionBar, SkinColor → SkinColorController.
// (HitboxType is nested in Hitbox itself, see Hitbox.h.)
#pragma once

#include "engine/content/TypeRegistry.h"

#include <cstdint>

namespace game {

// A gate's operation on the player's level.
enum class GateType : int32_t { adder = 0, subtractor = 1, multiplier = 2, divider = 3 };

// The ground under the player; `normal` is what he runs on outside any terrain volume.
enum class TerrainType : int32_t { ice = 0, mud = 1, normal = 2 };

// The steps of the first level's hold-and-release tutorial.
enum class TutorialStage : int32_t { hold = 0, keepHolding = 1, release = 2, end = 3 };

// The three worlds. (`forsetOfMight` is spelt as the design spells it: the name is data.)
enum class Environment : int32_t { punchIslands = 0, desertOfPower = 1, forsetOfMight = 2 };

// Named skin colour bands.
enum class SkinColor : int32_t { grey = 0, blue = 1, green = 2, yellow = 3, orange = 4, red = 5, purple = 6 };

}  // namespace game

FF_ENUM_NAMES(game::GateType, {game::GateType::adder, "adder"}, {game::GateType::subtractor, "subtractor"},
              {game::GateType::multiplier, "multiplier"}, {game::GateType::divider, "divider"});
FF_ENUM_NAMES(game::TerrainType, {game::TerrainType::ice, "ice"}, {game::TerrainType::mud, "mud"},
              {game::TerrainType::normal, "normal"});
FF_ENUM_NAMES(game::TutorialStage, {game::TutorialStage::hold, "hold"},
              {game::TutorialStage::keepHolding, "keepHolding"}, {game::TutorialStage::release, "release"},
              {game::TutorialStage::end, "end"});
FF_ENUM_NAMES(game::Environment, {game::Environment::punchIslands, "punchIslands"},
              {game::Environment::desertOfPower, "desertOfPower"},
              {game::Environment::forsetOfMight, "forsetOfMight"});
FF_ENUM_NAMES(game::SkinColor, {game::SkinColor::grey, "grey"}, {game::SkinColor::blue, "blue"},
              {game::SkinColor::green, "green"}, {game::SkinColor::yellow, "yellow"},
              {game::SkinColor::orange, "orange"}, {game::SkinColor::red, "red"},
              {game::SkinColor::purple, "purple"});
