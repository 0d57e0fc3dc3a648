// The properties both save-file fuzz targets check on one whole file: decoding never
// crashes or allocates beyond the input's size, a refused file says why, and every file the
// decoder accepts holds a record the encoder writes again and reads back unchanged.
#pragma once

#include "fuzz/FuzzSupport.h"
#include "game/save/SaveFileCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

inline void CheckSaveFile(std::span<const uint8_t> file) {
    using game::SaveFileCodec;
    std::string error;
    const std::optional<game::PlayerData> record = SaveFileCodec::Decode(file, &error);
    Require(record.has_value() != !error.empty(), "a refused file says why, an accepted one has no error");
    if (!record) return;
    const std::optional<std::vector<uint8_t>> again = SaveFileCodec::EncodeChecked(*record, &error);
    Require(again.has_value(), "an accepted record can be saved again");
    Require(SaveFileCodec::Decode(*again) == record, "the saved record reads back unchanged");
}

}  // namespace fuzz
