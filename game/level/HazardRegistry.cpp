/*
 * Keeps the world's hazards as handles in creation order, so that entries can be tested before
 * use.
 */
#include "game/level/HazardRegistry.h"

#include "game/level/HazardController.h"

#include <algorithm>

namespace game {

int HazardRegistry::Enrol(HazardController& hazard) {
    hazards_.emplace_back(&hazard);
    // Size after the insertion minus one: the third hazard gets 2.
    return static_cast<int>(hazards_.size()) - 1;
}

void HazardRegistry::Leave(const HazardController& hazard) {
    // Entries that already read empty go too; the rest keep their order.
    std::erase_if(hazards_, [&](const engine::Handle<HazardController>& h) {
        const HazardController* p = h.Get();
        return p == nullptr || p == &hazard;
    });
}

std::vector<HazardController*> HazardRegistry::hazards() const {
    std::vector<HazardController*> out;
    out.reserve(hazards_.size());
    for (const engine::Handle<HazardController>& h : hazards_)
        if (HazardController* p = h.Get()) out.push_back(p);
    return out;
}

}  // namespace game
