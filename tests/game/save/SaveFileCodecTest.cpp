/*
 * Checks the save file's byte format from both sides: records go through the encoder and back, and
 * bodies built by hand reach the decoder with contents the encoder would not write. Body lays down
 * the fields of a record and File puts a header with matching length and checksum before them, so
 * a refusal then comes from the record parser and not from the header checks. Damaged copies of a
 * valid file cover the header and the checksum. The checked encoder is held to the decoder's
 * verdict, and truncated, flipped and random input must be refused as well.
 */
#include "game/save/SaveFileCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using game::Environment;
using game::PlayerData;
using game::SaveFileCodec;

namespace {

using Bytes = std::vector<uint8_t>;

// Passing nullopt for the list is not the same record as passing an empty list; the round trip
// below relies on the two staying distinct.
PlayerData Record(int level, int money, std::optional<std::vector<Environment>> envs) {
    PlayerData p;
    p.currentLevel = level;
    p.currentMoney = money;
    p.environmentsUnlocked = std::move(envs);
    return p;
}

// Builds record bodies by hand, for inputs the encoder would never write.
struct Body {
    Bytes b;
    Body& U8(uint8_t v) { b.push_back(v); return *this; }
    // Low byte first, and U32 builds on this with its low half first: 0x0102 becomes 02 01.
    Body& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    Body& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    Body& I32(int32_t v) { return U32(uint32_t(v)); }
    // A two-byte length and then the characters, with no terminator. The length is cast to 16
    // bits, so a string must stay below 65,536 bytes to be described correctly.
    Body& Str(const std::string& s) {
        U16(uint16_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A member is its name, a type tag and the value; tag 0x01 is followed by four bytes.
    Body& Int(const std::string& name, int32_t v) { return Str(name).U8(0x01).I32(v); }
    // Tag 0x02 is followed by the enum's name, a presence byte, the count and four bytes for each
    // value: {0, 3} gives a count of 2 and 8 bytes. The presence byte is 1 here even for an empty
    // list; a case that needs another value writes the member out by hand.
    Body& List(const std::string& name, const std::vector<int32_t>& values, const std::string& type = "Environment") {
        Str(name).U8(0x02).Str(type).U8(1).U32(uint32_t(values.size()));
        for (int32_t v : values) I32(v);
        return *this;
    }
};

// A file around `body` with a correct length and checksum.
Bytes File(const Bytes& body, uint16_t version = SaveFileCodec::kFormatVersion) {
    // Magic 4, version 2, reserved 2, length 4 and checksum 4 make 16 bytes. Length and checksum
    // cover the body alone.
    Body h;
    h.U8('F').U8('F').U8('S').U8('V').U16(version).U16(0).U32(uint32_t(body.size())).U32(SaveFileCodec::Crc32(body));
    h.b.insert(h.b.end(), body.begin(), body.end());
    return h.b;
}

// Announces three members. A case that appends fewer depends on the decoder meeting its bad member
// before it looks for the next one.
Body Standard() { return Body().Str("PlayerData").U16(3); }

TEST(SaveFileCodec, RoundTripsEveryShapeOfRecord) {
    const PlayerData records[] = {
        Record(0, 0, std::nullopt),
        Record(0, 0, std::vector<Environment>{}),
        Record(7, 1234, std::vector{Environment::punchIslands, Environment::desertOfPower}),
        Record(INT_MAX, INT_MAX, std::vector{Environment::forsetOfMight, Environment::punchIslands, Environment::forsetOfMight}),
    };
    // An absent list must come back absent and an empty one empty. The last record also shows that
    // order and repeated entries survive.
    for (const PlayerData& r : records) {
        std::string error;
        std::optional<PlayerData> back = SaveFileCodec::Decode(SaveFileCodec::Encode(r), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, r);
    }
}

TEST(SaveFileCodec, HeaderNamesTheFormatAndTheChecksumIsCrc32) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(SaveFileCodec::Crc32(check), 0xCBF43926u);  // the standard check value

    // The list is absent in this record, yet its name is looked for in the body below: the encoder
    // writes the member in either case.
    Bytes f = SaveFileCodec::Encode(Record(1, 2, std::nullopt));
    ASSERT_GE(f.size(), SaveFileCodec::kHeaderBytes);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "FFSV");
    EXPECT_EQ(f[4] | (f[5] << 8), SaveFileCodec::kFormatVersion);
    // The top byte is widened before the shift, since as a promoted int a value of 0x80 or more
    // would reach the sign bit.
    uint32_t length = f[8] | (f[9] << 8) | (f[10] << 16) | (uint32_t(f[11]) << 24);
    EXPECT_EQ(length, f.size() - SaveFileCodec::kHeaderBytes);
    const std::string body(f.begin() + 16, f.end());
    EXPECT_NE(body.find("PlayerData"), std::string::npos);
    EXPECT_LT(body.find("currentLevel"), body.find("currentMoney"));
    EXPECT_LT(body.find("currentMoney"), body.find("environmentsUnlocked"));
}

TEST(SaveFileCodec, MembersAreFoundByNameAndUnknownMembersOfKnownTypesAreSkipped) {
    // The members stand in another order than the encoder's, with two unknown ones between them.
    // Their type tags tell the decoder how many bytes to pass over, so the count of 5 includes
    // them.
    Bytes body = Body()
                     .Str("PlayerData")
                     .U16(5)
                     .List("environmentsUnlocked", {2})
                     .Int("gems", 99)
                     .Int("currentMoney", 40)
                     .List("hats", {1, 2, 3}, "Hat")
                     .Int("currentLevel", 6)
                     .b;
    std::string error;
    auto r = SaveFileCodec::Decode(File(body), &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(*r, Record(6, 40, std::vector{Environment::forsetOfMight}));
}

// A case passes only if decoding fails and the message contains this text, so a refusal for some
// other reason does not count.
struct BadCase {
    const char* name;
    Bytes bytes;
    const char* error;  // a part of the message
};

TEST(SaveFileCodec, RejectsMalformedFilesSayingWhatIsWrong) {
    Bytes good = SaveFileCodec::Encode(Record(3, 4, std::vector{Environment::desertOfPower}));
    // Changes one byte and leaves the stored checksum as it was. A header byte lies outside the
    // checksum, so its own check must catch it; a body byte shows up as a mismatch.
    auto with = [&](std::size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    auto version = [&](uint16_t v) {
        Bytes b = good;
        b[4] = uint8_t(v);
        b[5] = uint8_t(v >> 8);
        return b;
    };
    // The header still announces the old body length, so the added byte is one too many.
    Bytes longer = good;
    longer.push_back(0);

    // Cases made from `good` aim at the header and the checksum, those made with File at the
    // record parser. The negative numbers come from Encode itself, which writes them unchecked. In
    // the range case 0 is accepted and 3 is not, so the message names index 1.
    const BadCase cases[] = {
        {"empty", {}, "empty"},
        {"wrong magic", with(0, 'G'), "wrong magic"},
        {"short wrong magic", {'F', 'X'}, "wrong magic"},
        {"header cut short", Bytes(good.begin(), good.begin() + 9), "header is cut short"},
        {"newer version", version(2), "newer version"},
        {"version zero", version(0), "version 0"},
        {"reserved bytes", with(6, 1), "reserved"},
        {"extra byte", longer, "extra bytes"},
        {"huge body length", [&] { Bytes b = good; b[8] = b[9] = b[10] = b[11] = 0xFF; return b; }(), "announces 4294967295"},
        {"flipped body byte", with(30, uint8_t(good[30] ^ 0x01)), "checksum mismatch"},
        {"too large", Bytes(SaveFileCodec::kMaxFileBytes + 1, 0), "more than a save file can be"},
        {"wrong class", File(Body().Str("Settings").U16(0).b), "'Settings' is not PlayerData"},
        {"missing level", File(Body().Str("PlayerData").U16(1).Int("currentMoney", 1).b), "'currentLevel' is missing"},
        {"missing money", File(Body().Str("PlayerData").U16(1).Int("currentLevel", 1).b), "'currentMoney' is missing"},
        {"repeated member", File(Standard().Int("currentLevel", 1).Int("currentLevel", 2).Int("currentMoney", 0).b),
         "appears twice"},
        {"unknown type tag", File(Standard().Int("currentLevel", 1).Str("x").U8(0x7F).b), "unknown type tag 127"},
        {"level as a list", File(Standard().List("currentLevel", {1}).b), "should be an int32"},
        {"list as an int", File(Standard().Int("currentLevel", 1).Int("currentMoney", 1).Int("environmentsUnlocked", 1).b),
         "should be an enum list"},
        {"list of another enum", File(Standard().Int("currentLevel", 1).Int("currentMoney", 1).List("environmentsUnlocked", {0}, "Gate").b),
         "holds Gate values"},
        {"environment out of range",
         File(Standard().Int("currentLevel", 1).Int("currentMoney", 1).List("environmentsUnlocked", {0, 3}).b),
         "environmentsUnlocked[1]: 3 is not an Environment"},
        {"bad presence flag", File(Standard().Int("currentLevel", 1).Int("currentMoney", 1).Str("environmentsUnlocked").U8(2).Str("Environment").U8(7).b),
         "neither 0 nor 1"},
        {"huge list length",
         File(Standard().Int("currentLevel", 1).Int("currentMoney", 1).Str("environmentsUnlocked").U8(2).Str("Environment").U8(1).U32(0xFFFFFFFF).b),
         "longer than the record"},
        {"huge string length", File(Body().U16(0xFFFF).Str("PlayerData").b), "runs past the end"},
        {"huge member count", File(Body().Str("PlayerData").U16(0xFFFF).Int("currentLevel", 1).b), "runs past the end"},
        {"negative level", SaveFileCodec::Encode(Record(-1, 5, std::nullopt)), "'currentLevel' is negative (-1)"},
        {"negative money", SaveFileCodec::Encode(Record(2, INT_MIN, std::nullopt)), "'currentMoney' is negative"},
        {"trailing bytes", File(Standard().Int("currentLevel", 1).Int("currentMoney", 1).List("environmentsUnlocked", {}).U8(0).b),
         "1 unread bytes"},
    };
    for (const BadCase& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveFileCodec::Decode(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

// The encoder refuses exactly what the decoder would refuse, so the game never writes a file
// it cannot read back.
TEST(SaveFileCodec, TheCheckedEncoderRefusesWhatTheDecoderWould) {
    // The largest list a save file holds, and one entry more.
    const std::size_t fixed = SaveFileCodec::Encode(Record(0, 0, std::vector<Environment>{})).size();
    // An entry takes four bytes and the division rounds down: with 10 bytes to spare two entries
    // fit, and a third would need 12.
    const std::size_t most = (SaveFileCodec::kMaxFileBytes - fixed) / 4;
    const PlayerData largest = Record(INT_MAX, INT_MAX, std::vector<Environment>(most, Environment::desertOfPower));
    std::string error;
    std::optional<Bytes> bytes = SaveFileCodec::EncodeChecked(largest, &error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(SaveFileCodec::Decode(*bytes), largest);

    // Built whole rather than by a push_back on the copy: GCC 12 warns falsely about that.
    std::vector<Environment> oneMore(most + 1, Environment::desertOfPower);
    oneMore.back() = Environment::punchIslands;
    const PlayerData tooLarge = Record(INT_MAX, INT_MAX, oneMore);
    // Encode does not check the size, so the decoder can confirm that one more entry really passes
    // the limit.
    ASSERT_FALSE(SaveFileCodec::Decode(SaveFileCodec::Encode(tooLarge)));

    const struct {
        const char* name;
        PlayerData record;
        const char* field;
    } refused[] = {
        {"17,000 environments", Record(1, 1, std::vector<Environment>(17000, Environment::punchIslands)), "environmentsUnlocked"},
        {"one entry too many", tooLarge, "environmentsUnlocked"},
        {"negative level", Record(-1, 0, std::nullopt), "currentLevel"},
        {"negative money", Record(0, -7, std::nullopt), "currentMoney"},
        {"no such environment", Record(0, 0, std::vector{Environment::punchIslands, Environment(9)}), "environmentsUnlocked[1]"},
    };
    // Three answers must agree for each record: the decoder refuses the unchecked bytes,
    // FindProblem names the field, and EncodeChecked returns nothing with that field in its
    // message. For a bad list entry the name carries the index, here 1 for the second entry.
    for (const auto& c : refused) {
        EXPECT_FALSE(SaveFileCodec::Decode(SaveFileCodec::Encode(c.record))) << c.name << ": the decoder refuses it";
        std::optional<SaveFileCodec::Problem> problem = SaveFileCodec::FindProblem(c.record);
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->field, c.field) << c.name;
        EXPECT_FALSE(SaveFileCodec::EncodeChecked(c.record, &error)) << c.name;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SaveFileCodec, EveryTruncationAndEveryFlippedByteOfAValidFileIsRejected) {
    const Bytes good = SaveFileCodec::Encode(Record(12, 345, std::vector{Environment::punchIslands, Environment::desertOfPower}));
    // Stops one byte short of the full size, as the whole file is valid; n = 0 is the empty input.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::string error;
        EXPECT_FALSE(SaveFileCodec::Decode(std::span(good.data(), n), &error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Lowest bit, highest bit and all bits. No mask is zero, so the byte does change, and a
        // CRC-32 detects any change confined to a single byte of the body.
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            Bytes b = good;
            b[i] ^= mask;
            EXPECT_FALSE(SaveFileCodec::Decode(b)) << "byte " << i << " ^ " << int(mask);
        }
    }
}

TEST(SaveFileCodec, RandomBytesAreRejectedCleanly) {
    // A fixed seed gives the same inputs on each run with the same standard library. The
    // distribution draws ints because the standard does not allow it for byte types. Size 0 can be
    // drawn too: an empty body behind a valid header must also be refused, having no class name.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 300);
    for (int i = 0; i < 2000; ++i) {
        Bytes junk(static_cast<std::size_t>(size(rng)));
        for (auto& b : junk) b = static_cast<uint8_t>(byte(rng));
        EXPECT_FALSE(SaveFileCodec::Decode(junk));
        // The same junk behind a valid header and checksum reaches the record parser.
        EXPECT_FALSE(SaveFileCodec::Decode(File(junk)));
    }
}

}  // namespace
