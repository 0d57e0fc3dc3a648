// HazardRegistry: the obstacles of the current world that can strike the player. One per
// world (world().Service<HazardRegistry>()).
//
// Every HazardController enrols itself when it is created and leaves when it is destroyed,
// so asking costs nothing however large the scene is (a first world-wide search for a
// component type walks every component, about 0.4 M instructions on a full level, and the
// knock-back asks in the frame the player is hit). The list is in creation order; an entry
// reads empty once its hazard is gone, which only happens between its destruction and its
// leaving in the same call.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

#include <vector>

namespace game {

class HazardController;

class HazardRegistry : public engine::WorldService {
public:
    explicit HazardRegistry(engine::World&) {}

    // Returns how many hazards were enrolled before it (its turn to work out its reach).
    int Enrol(HazardController& hazard);
    void Leave(const HazardController& hazard);

    // The hazards alive now, in the order they were created.
    std::vector<HazardController*> hazards() const;

private:
    std::vector<engine::Handle<HazardController>> hazards_;
};

}  // namespace game
