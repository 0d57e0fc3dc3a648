// The save file's encoding: one PlayerData record in a small self-describing binary format.
//
// Layout (all integers little-endian):
//   header, 16 bytes
//     0   4  magic "FFSV"
//     4   2  format version (kFormatVersion; files of a higher version are refused, not guessed at)
//     6   2  reserved, 0
//     8   4  body length in bytes (the file is exactly 16 + this long)
//     12  4  CRC-32 of the body (the IEEE polynomial, as zlib and PNG compute it)
//   body
//     string  the record's class name, "PlayerData"
//     u16     member count
//     member  string name, u8 type tag, value — in the record's member order:
//             currentLevel (int32), currentMoney (int32), environmentsUnlocked (enum list)
//   string = u16 byte count + bytes. Type tags and their values:
//     0x01 int32      4 bytes
//     0x02 enum list  string enum type name ("Environment"), u8 present (0: no list, 1: a list),
//                     then if present u32 count + count × int32
// Decoding reads by member name, so member order is free; an unknown member of a known type
// is skipped (a later build may add members without a new format version), a member of an
// unknown type, a missing currentLevel or currentMoney, a repeated member, a wrong type or an
// enum value outside Environment make the file unreadable.
// A negative currentLevel or currentMoney makes the file unreadable too: the game never
// writes one.
// Decoding is bounded: every length is checked against the bytes that remain before anything
// is allocated, and files larger than kMaxFileBytes are refused unread. The encoder holds to
// the same limits: EncodeChecked refuses a record Decode would refuse (FindProblem), so the game
// never writes a save it cannot read back.
#pragma once

#include "game/save/PlayerData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

class SaveFileCodec {
public:
    static constexpr uint16_t kFormatVersion = 1;
    static constexpr std::size_t kHeaderBytes = 16;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr uint8_t kMagic[4] = {'F', 'F', 'S', 'V'};

    // The bytes of `record`, whatever it holds (tests write damaged files with it).
    static std::vector<uint8_t> Encode(const PlayerData& record);
    // What keeps a record out of a save file: the member at fault and what is wrong with it.
    struct Problem {
        std::string field;  // "currentLevel", "environmentsUnlocked[2]"...
        std::string what;
    };
    // A negative level or money, a value outside Environment, more environments than
    // kMaxFileBytes holds; nothing if the record can be saved.
    static std::optional<Problem> FindProblem(const PlayerData& record);
    // The bytes of `record` if Decode reads them back as the same record, else nothing with
    // `error` (if given) saying why.
    static std::optional<std::vector<uint8_t>> EncodeChecked(const PlayerData& record, std::string* error = nullptr);
    // The record, or nothing with `error` (if given) saying what is wrong and at which byte.
    static std::optional<PlayerData> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);

    static uint32_t Crc32(std::span<const uint8_t> bytes);
};

}  // namespace game
