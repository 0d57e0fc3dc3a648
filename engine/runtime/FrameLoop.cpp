/*
 * Takes the world through one frame as a fixed sequence of calls, keeping no state between frames.
 */
#include "engine/runtime/FrameLoop.h"

#include "engine/scene/World.h"

namespace engine {

void RunFrame(World& world, float realDelta) {
    // Comes first so that everything below reads this frame's delta and count.
    world.time().Advance(realDelta);
    world.RunPhase(FramePhase::Input);
    world.RunStarts();
    world.RunPhase(FramePhase::Physics);
    world.RunUpdates();
    world.ResumeSequences();
    world.RunPhase(FramePhase::Tweens);
    world.RunLateUpdates();
    world.FlushDestroys();
    world.FlushSceneLoad();
    world.RunPhase(FramePhase::EndOfFrame);
}

}  // namespace engine
