// HazardClearance: the content check that no hazard strikes where the player waits.
//
// In a built level (after its first frames, the movers' centres captured) it compares each
// hazard's reach (HazardReach.h) with the places the player stands between throws: every
// base (its hurt box, the space above its top where he lands) and the start of every
// segment (his hit box there, at his largest growth). A hazard's knock-back leaves him at the
// nearest point back along the path that no hazard reaches, and at the worst at the start of
// the segment, so with those places clear no knock-back leaves him in reach of a hazard.
// Each problem reads "HAZARD reaches base BASE" or "HAZARD reaches the start of segment N
// (where a knock-back may leave the player)", hazards and bases by object name.
// `flexfling validate` reports them for every level template; `scripts/generate-levels
// --verify` runs validate.
//
// Not here: the hazards' timing (a window a throw can pass), hazards off the path.
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

class HazardClearance {
public:
    static std::vector<std::string> Problems(engine::World& world);
};

}  // namespace game
