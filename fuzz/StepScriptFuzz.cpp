// Fuzz target: the step-script parser of the level runs (`sim --do`, `--script`), with the
// saved record's header words.
// Properties: parsing never crashes; a refused script gets one message, clipped in length;
// every accepted step, written back in its canonical form, parses to the same step.
#include "app/common/LevelSteps.h"
#include "engine/headless/StepScript.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
bool Same(const engine::Step& a, const engine::Step& b) {
    return a.kind == b.kind && a.seconds == b.seconds && a.fraction == b.fraction && a.frames == b.frames &&
           a.event == b.event && a.at == b.at && a.x == b.x && a.y == b.y && a.name == b.name && a.value == b.value && a.seed == b.seed;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const engine::StepScript language = app::LevelSteps();  // built once: the fuzzer calls this millions of times
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::Step> steps;
    std::string error;
    const bool ok = language.Parse(text, steps, error, "fuzz");
    fuzz::Require(ok == error.empty(), "a refused script says why, an accepted one has no error");
    fuzz::Require(error.size() < 1024, "a message quotes the script clipped");
    for (char c : error) fuzz::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "no raw control byte in a message");
    for (const engine::Step& step : steps) {
        std::vector<engine::Step> again;
        std::string why;
        const std::string canonical = engine::StepScript::Describe(step);
        fuzz::Require(language.Parse(canonical, again, why, "again"), "a described step parses");
        fuzz::Require(again.size() == 1 && Same(again[0], step), "a described step parses to the same step");
    }
    return 0;
}
