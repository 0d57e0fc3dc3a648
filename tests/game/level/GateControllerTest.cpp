// Gates: the normalisation of authored values, firing once, and content that cannot work.
#include "game/level/GateController.h"

#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using game::GateController;
using game::GateType;

namespace {

// Record is a plain function with no object to keep its results in, so they land here. The list
// outlives each test, so a test that reads it has to clear it first.
std::vector<std::pair<GateType, int>> fired;
void Record(GateType t, int32_t v) { fired.emplace_back(t, v); }

// One gate with its hurt box on the same object and its graphics on child objects. Switching off
// the Visuals child therefore hides label and graphics together while the gate object itself stays
// active.
struct Rig {
    engine::World world;
    GateController* gate = nullptr;
    game::Hurtbox* hurtbox = nullptr;
    engine::TextLabel* label = nullptr;
    engine::Object* visuals = nullptr;
    engine::Object* positive = nullptr;
    engine::Object* negative = nullptr;
    game::Hitbox* small = nullptr;
    game::Hitbox* large = nullptr;

    Rig(GateType type, int value) {
        world.BeginLoad();
        engine::Object& o = world.CreateObject("Gate");
        gate = &o.AddComponent<GateController>();
        hurtbox = &o.AddComponent<game::Hurtbox>();
        visuals = &world.CreateObject("Visuals", &o);
        positive = &world.CreateObject("Positive", visuals);
        negative = &world.CreateObject("Negative", visuals);
        label = &world.CreateObject("Label", visuals).AddComponent<engine::TextLabel>();
        gate->gateType = type;
        gate->value = value;
        gate->text = label;
        gate->positiveGraphic = positive->handle();
        gate->negativeGraphic = negative->handle();
        gate->graphicContainer = visuals->handle();
        // Comes after the type, value and references are in place, because it reads the first two
        // and writes its results through the label and the two graphics.
        gate->Normalise();
        world.EndLoad();
        // Keeps the default hitboxType, which the default hurt box accepts. The other one differs
        // only in its type, so it serves as the contact that must be turned away.
        small = &world.CreateObject("PlayerHitbox").AddComponent<game::Hitbox>();
        large = &world.CreateObject("OtherHitbox").AddComponent<game::Hitbox>();
        large->hitboxType = game::Hitbox::HitboxType::large;
    }
};

}  // namespace

TEST(GateController, NormalisationGivesTheLabelTheSignedValueAndTheGraphic) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The type alone decides the sign: a subtractor stores minus the magnitude, the others store
    // the plain magnitude. The magnitude of kMin would be 2147483648, one more than an int32_t
    // holds, so it is held at kMax and gives -2147483647. A type outside the enum, here 9, behaves
    // as an adder: -6 becomes "+6".
    const struct {
        GateType type;
        int authored;
        const char* label;
        int value;
        bool positive;
    } cases[] = {
        {GateType::adder, 5, "+5", 5, true},          {GateType::adder, -4, "+4", 4, true},
        {GateType::subtractor, 3, "-3", -3, false},   {GateType::subtractor, -3, "-3", -3, false},
        {GateType::multiplier, -2, "X2", 2, true},    {GateType::divider, 2, "\u00F72", 2, false},
        {GateType::adder, 0, "+0", 0, true},          {GateType::subtractor, kMin, "-2147483647", -kMax, false},
        {static_cast<GateType>(9), -6, "+6", 6, true},
    };
    // Each case gets its own world, so the value and active states of one gate cannot leak into
    // the next.
    for (const auto& c : cases) {
        Rig r(c.type, c.authored);
        SCOPED_TRACE(c.label);
        EXPECT_EQ(r.label->text, c.label);
        EXPECT_EQ(r.gate->value, c.value);
        // Exactly one of the two graphics is on. The choice follows the type and not the number,
        // so a divider shows the negative one although its value 2 is above zero.
        EXPECT_EQ(r.positive->activeSelf(), c.positive);
        EXPECT_EQ(r.negative->activeSelf(), !c.positive);
        r.gate->Normalise();  // twice gives the same
        EXPECT_EQ(r.label->text, c.label);
        // A subtractor shows why this matters: its stored -3 must stay -3, where a plain negation
        // would flip it back to 3.
        EXPECT_EQ(r.gate->value, c.value);
        EXPECT_EQ(r.positive->activeSelf(), c.positive);
    }
}

// Contacts go in through the hurt box, so this covers both its type filter and the gate's own
// memory of having fired.
TEST(GateController, FiresOnceOnTheFirstAcceptedContactAndIgnoresEverythingAfter) {
    Rig r(GateType::subtractor, 2);
    fired.clear();
    game::GameEvents::OnGateTriggered.Add(&Record);
    r.hurtbox->GetHitBy(*r.large);  // the other type is not let in
    // A refused contact must not use up the single firing, so the gate has to be untouched here
    // and still ready for the next one.
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(r.visuals->activeSelf());
    r.hurtbox->GetHitBy(*r.small);
    // Leaving and entering again makes the next call a fresh contact, which the gate has to ignore
    // by its own state.
    r.hurtbox->TriggerExitBy(*r.small);
    r.hurtbox->GetHitBy(*r.small);
    // Skips the hurt box altogether, so only a check inside the gate can stop a second event.
    r.gate->HandleGateTriggered();
    // The event is shared by all tests in the process. A listener left behind would break the next
    // test, which needs the list to be empty.
    game::GameEvents::OnGateTriggered.Remove(&Record);
    // One entry for all the calls above, carrying the normalised value: authored 2, reported as
    // -2.
    EXPECT_EQ(fired, (std::vector<std::pair<GateType, int>>{{GateType::subtractor, -2}}));
    EXPECT_TRUE(r.gate->triggered);
    EXPECT_FALSE(r.visuals->activeSelf());
}

TEST(GateController, WithNobodyListeningItStillVanishes) {
    Rig r(GateType::adder, 1);
    // A precondition of this test: with a leftover listener it would no longer check the case it
    // is named for.
    ASSERT_TRUE(game::GameEvents::OnGateTriggered.empty());
    r.gate->HandleGateTriggered();
    EXPECT_TRUE(r.gate->triggered);
    EXPECT_FALSE(r.visuals->activeSelf());
}

// Content the level objects and the muscle drivers refuse, each with its location.
TEST(LevelContentChecks, ImpossibleValuesAreRefusedWhereTheyAreWritten) {
    // The content below names its components by type, so both sets of types must be registered
    // before a library loads it.
    engine::RegisterEngineTypes(engine::TypeRegistry::Global());
    game::RegisterGameTypes(engine::TypeRegistry::Global());
    // Each row pairs a piece of content with the full error line: file, object path, component and
    // field, then the reason. The path grows with nesting, so the child G is reported as L/G.
    const struct {
        const char* json;
        const char* line;
    } cases[] = {
        {R"({"name": "L", "children": [{"name": "G", "components": [{"type": "GateController", "gateType": "divider", "value": 0}]}]})",
         "case.json: L/G: GateController.value: a divider of 0 has no result (write a magnitude of 1 or more)"},
        {R"({"name": "L", "components": [{"type": "CircularMultiplierController", "multipliersValue": [5],
             "multiplierRings": ["A", "B"]}], "children": [
             {"name": "A", "components": [{"type": "CircularMultiplierZone"}]},
             {"name": "B", "components": [{"type": "CircularMultiplierZone"}]}]})",
         "case.json: L: CircularMultiplierController.multipliersValue: 1 values for 2 rings (every ring needs a value)"},
        {R"({"name": "L", "components": [{"type": "LevelConfig", "playerMaxMusclesLevel": 2}]})",
         "case.json: L: LevelConfig.playerMaxMusclesLevel: must be 3 or more, got 2"},
        {R"({"name": "P", "components": [{"type": "PlayerMuscleControllerLvlup", "remapMuscleAmountDivider": 0}]})",
         "case.json: P: PlayerMuscleControllerLvlup.remapMuscleAmountDivider: must be above 0, got 0.000000"},
        {R"({"name": "P", "components": [{"type": "PlayerMuscleControllerLvlup", "musclesRef": [{"key": "pacca", "value": []}]}]})",
         "case.json: P: PlayerMuscleControllerLvlup.musclesMaxScale: has no scale for 'pacca', which musclesRef lists"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the library reads it.
        std::ofstream(dir.path() / "case.json") << c.json;
        engine::ContentLibrary lib(dir.path());
        EXPECT_EQ(lib.Template("case"), nullptr) << c.line;
        // Counts exact matches, so the line must appear once and not be repeated. The message
        // shows the first error actually found, or "nothing".
        EXPECT_EQ(std::count(lib.errors().begin(), lib.errors().end(), c.line), 1)
            << c.line << "\ngot: " << (lib.errors().empty() ? "nothing" : lib.errors().front());
    }
    // A divider of 1 and a target with a value per ring load.
    testsupport::TempDir dir;
    // The magnitude 1 is the smallest a divider accepts, and the minus sign shows that the check
    // looks at the magnitude.
    std::ofstream(dir.path() / "fine.json")
        << R"({"name": "L", "components": [{"type": "GateController", "gateType": "divider", "value": -1}]})";
    engine::ContentLibrary lib(dir.path());
    const engine::Object* fine = lib.Template("fine");
    ASSERT_NE(fine, nullptr);
    // No call to Normalise is made here, so the change from -1 to 1 can only come from loading.
    EXPECT_EQ(fine->GetComponent<GateController>()->value, 1) << "normalised when loaded";
}
