// Fuzz target: the save file decoder on raw bytes, as the game reads playerData.dat.
// Properties: SaveFileProperties.h.
#include "fuzz/SaveFileProperties.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::CheckSaveFile(std::span(data, size));
    return 0;
}
