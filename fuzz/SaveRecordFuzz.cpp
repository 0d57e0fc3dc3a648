// Fuzz target: the save file's member parser. The input is a record body; the header
// (magic, version, length, checksum) is written around it, so mutations get past the checks
// that refuse almost every raw mutation of a whole file and reach the members.
// Properties: SaveFileProperties.h.
#include "fuzz/SaveFileProperties.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using game::SaveFileCodec;
    if (size > SaveFileCodec::kMaxFileBytes) return -1;  // refused unread: nothing to learn
    const std::span<const uint8_t> body(data, size);
    std::vector<uint8_t> file(std::begin(SaveFileCodec::kMagic), std::end(SaveFileCodec::kMagic));
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(SaveFileCodec::kFormatVersion, 2);
    put(0, 2);
    put(static_cast<uint32_t>(size), 4);
    put(SaveFileCodec::Crc32(body), 4);
    file.insert(file.end(), body.begin(), body.end());

    fuzz::CheckSaveFile(file);
    return 0;
}
