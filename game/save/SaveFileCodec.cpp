/*
 * Converts a PlayerData to and from a checksummed, little-endian binary image. Encode builds the
 * body first and then puts a header with its length and checksum in front; Decode checks the
 * header, length and checksum before it parses the body. FindProblem applies the value and size
 * rules before writing, and EncodeChecked adds a read-back through Decode. A change to the layout
 * or to a rule therefore has to be made on both the writing and the reading side.
 */
#include "game/save/SaveFileCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace game {

namespace {

// Each member carries its tag in the file, and the tag tells Decode how to read the bytes that
// follow. Changing a tag's value makes existing files unreadable.
constexpr uint8_t kTagInt32 = 0x01;
constexpr uint8_t kTagEnumList = 0x02;
constexpr std::string_view kClassName = "PlayerData";
constexpr std::string_view kEnvironmentType = "Environment";

// Builds the table for the reflected CRC-32, one entry per byte value. Entry 128 shows the steps:
// seven shifts bring it down to 1, and the eighth finds the low bit set and leaves 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Appends values low byte first, whatever the machine's own byte order: U16(0x0102) gives 02 01.
// Reader has to mirror each method.
class Writer {
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void String(std::string_view s) {
        // The length prefix has 16 bits. Only the short fixed names in Encode pass through here,
        // so the cast loses nothing; longer text would need a check first.
        U16(static_cast<uint16_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// Reads the body; every read checks what remains and records the first problem.
class Reader {
public:
    // `base` is where the body starts in the file, so that messages give file offsets: position 0
    // of a body behind a 16-byte header is reported as byte 16.
    Reader(std::span<const uint8_t> body, std::size_t base) : body_(body), base_(base) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t remaining() const { return body_.size() - pos_; }
    std::size_t offset() const { return base_ + pos_; }

    // Keeps the first problem only, as later ones tend to follow from it. The offset is where
    // reading stands, so a complaint about a value just read names the byte after it.
    void Fail(const std::string& what) {
        if (error_.empty()) error_ = "byte " + std::to_string(offset()) + ": " + what;
    }
    // Once a problem is recorded every read fails here, giving 0 or empty text without moving on.
    // Callers can thus read several fields in a row and test failed() once. Comparing with what
    // remains, not adding to the position, avoids overflow for a large n.
    bool Need(std::size_t n, const char* what) {
        if (failed()) return false;
        if (remaining() < n) {
            Fail(std::string(what) + " runs past the end of the record");
            return false;
        }
        return true;
    }
    uint8_t U8(const char* what) {
        if (!Need(1, what)) return 0;
        return body_[pos_++];
    }
    uint16_t U16(const char* what) {
        if (!Need(2, what)) return 0;
        uint16_t v = static_cast<uint16_t>(body_[pos_] | (body_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32(const char* what) {
        if (!Need(4, what)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(body_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
        pos_ += 4;
        return v;
    }
    int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
    std::string String(const char* what) {
        uint16_t n = U16(what);
        // If the length itself could not be read, n is 0, but Need still refuses because the
        // reader has already failed.
        if (!Need(n, what)) return {};
        std::string s(reinterpret_cast<const char*>(body_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    void Skip(std::size_t n, const char* what) {
        if (Need(n, what)) pos_ += n;
    }

private:
    std::span<const uint8_t> body_;
    std::size_t base_;
    std::size_t pos_ = 0;
    std::string error_;
};

// A range test, so it relies on the enumerators between these two having no gaps. An environment
// added after the last one has to move the upper bound, or records holding it are refused.
bool ValidEnvironment(int32_t v) {
    return v >= static_cast<int32_t>(Environment::punchIslands) && v <= static_cast<int32_t>(Environment::forsetOfMight);
}

std::optional<PlayerData> Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

}  // namespace

// Starts from all ones and inverts at the end, as standard CRC-32 does; the nine characters
// "123456789" give 0xCBF43926, and empty input gives 0.
uint32_t SaveFileCodec::Crc32(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes whatever it is given without checking values; EncodeChecked is the entry that refuses a
// bad record.
std::vector<uint8_t> SaveFileCodec::Encode(const PlayerData& record) {
    Writer body;
    body.String(kClassName);
    // Must equal the number of members written below: Decode reads exactly this many and reports
    // bytes left over.
    body.U16(3);
    body.String("currentLevel");
    body.U8(kTagInt32);
    body.I32(record.currentLevel);
    body.String("currentMoney");
    body.U8(kTagInt32);
    body.I32(record.currentMoney);
    body.String("environmentsUnlocked");
    body.U8(kTagEnumList);
    body.String(kEnvironmentType);
    // The flag keeps "no list" apart from an empty list; the length and values follow only when it
    // is 1.
    body.U8(record.environmentsUnlocked ? 1 : 0);
    if (record.environmentsUnlocked) {
        body.U32(static_cast<uint32_t>(record.environmentsUnlocked->size()));
        for (Environment e : *record.environmentsUnlocked) body.I32(static_cast<int32_t>(e));
    }

    Writer out;
    out.bytes.assign(std::begin(kMagic), std::end(kMagic));
    out.U16(kFormatVersion);
    out.U16(0);
    out.U32(static_cast<uint32_t>(body.bytes.size()));
    // Covers the body alone; Decode checks the header's fields one by one.
    out.U32(Crc32(body.bytes));
    out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
    return out.bytes;
}

// Stops at the first offending field, in the order level, money, list entries, file size. The
// entries are checked before the size, so a bad value in an overlong list is reported as the bad
// value.
std::optional<SaveFileCodec::Problem> SaveFileCodec::FindProblem(const PlayerData& record) {
    if (record.currentLevel < 0) return Problem{"currentLevel", std::to_string(record.currentLevel) + " is negative"};
    if (record.currentMoney < 0) return Problem{"currentMoney", std::to_string(record.currentMoney) + " is negative"};
    if (record.environmentsUnlocked) {
        const std::vector<Environment>& list = *record.environmentsUnlocked;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ValidEnvironment(static_cast<int32_t>(list[i])))
                return Problem{"environmentsUnlocked[" + std::to_string(i) + "]",
                               std::to_string(static_cast<int32_t>(list[i])) + " is not an Environment"};
        // Everything but the list has a fixed size: the list decides whether the file fits.
        const std::size_t bytes = Encode(PlayerData{0, 0, std::vector<Environment>{}}).size() + 4 * list.size();
        // An empty list makes a file of 109 bytes and each entry adds 4, so three entries make
        // 121.
        if (bytes > kMaxFileBytes)
            return Problem{"environmentsUnlocked", std::to_string(list.size()) + " entries make a save file of " +
                                                       std::to_string(bytes) + " bytes, more than the " +
                                                       std::to_string(kMaxFileBytes) + " one can be"};
    }
    return std::nullopt;
}

// Returns bytes only if they decode to an equal record. On success `error` is left as it was.
std::optional<std::vector<uint8_t>> SaveFileCodec::EncodeChecked(const PlayerData& record, std::string* error) {
    if (std::optional<Problem> problem = FindProblem(record)) {
        if (error) *error = "the record cannot be saved: " + problem->field + ": " + problem->what;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes = Encode(record);
    // FindProblem mirrors Decode's rules; reading back makes sure they never drift apart.
    std::string why;
    // The test for no result comes first, so the comparison never dereferences an empty optional.
    if (std::optional<PlayerData> back = Decode(bytes, &why); !back || *back != record) {
        if (error) *error = "the encoded record does not read back (" + (back ? std::string("it differs") : why) + ")";
        return std::nullopt;
    }
    return bytes;
}

// The order of the checks matters: each one makes the next meaningful, from total size through
// header to body. On failure the caller gets no partial record, only the message.
std::optional<PlayerData> SaveFileCodec::Decode(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) return Fail(error, "the file is empty");
    if (bytes.size() > kMaxFileBytes)
        return Fail(error, "the file is " + std::to_string(bytes.size()) + " bytes, more than a save file can be (" +
                               std::to_string(kMaxFileBytes) + ")");
    // Compares only as many bytes as there are, so a short file with a foreign start is called
    // "not a save file", while a three-byte file that starts correctly is reported as cut short
    // below.
    if (std::memcmp(bytes.data(), kMagic, std::min(bytes.size(), sizeof kMagic)) != 0)
        return Fail(error, "byte 0: not a save file (wrong magic number)");
    if (bytes.size() < kHeaderBytes)
        return Fail(error, "the header is cut short (" + std::to_string(bytes.size()) + " of " +
                               std::to_string(kHeaderBytes) + " bytes)");
    Reader header(bytes.first(kHeaderBytes), 0);
    header.Skip(sizeof kMagic, "magic");
    uint16_t version = header.U16("format version");
    uint16_t reserved = header.U16("reserved");
    uint32_t bodyLength = header.U32("body length");
    uint32_t crc = header.U32("checksum");
    if (version == 0) return Fail(error, "byte 4: format version 0 is not a valid version");
    // Lower versions from 1 up are accepted and parsed by the same code, so raising kFormatVersion
    // with a changed layout needs a branch on the version here.
    if (version > kFormatVersion)
        return Fail(error, "byte 4: written by a newer version of the game (format " + std::to_string(version) +
                               "; this build reads format " + std::to_string(kFormatVersion) + ")");
    if (reserved != 0) return Fail(error, "byte 6: reserved bytes are not 0");
    std::size_t actual = bytes.size() - kHeaderBytes;
    // An exact match is required: a 105-byte file, which is a record without a list, must announce
    // 89.
    if (bodyLength != actual)
        return Fail(error, "byte 8: the header announces " + std::to_string(bodyLength) + " bytes of record but " +
                               std::to_string(actual) + " follow (the file is cut short or has extra bytes)");
    std::span<const uint8_t> body = bytes.subspan(kHeaderBytes);
    if (Crc32(body) != crc) return Fail(error, "byte 12: checksum mismatch (the record is damaged)");

    Reader r(body, kHeaderBytes);
    std::string className = r.String("class name");
    if (!r.failed() && className != kClassName) r.Fail("record class '" + className + "' is not PlayerData");
    uint16_t members = r.U16("member count");

    PlayerData record;
    bool haveLevel = false, haveMoney = false, haveList = false;
    // Members may come in any order. One with an unfamiliar name but a known tag is read in full
    // and ignored, which keeps the reader lined up with the next member.
    for (uint16_t m = 0; m < members && !r.failed(); ++m) {
        std::string name = r.String("member name");
        uint8_t tag = r.U8("member type");
        if (r.failed()) break;
        // Marks a member as seen and refuses a second one, which would otherwise silently
        // overwrite the first.
        auto once = [&](bool& seen) {
            if (seen) r.Fail("member '" + name + "' appears twice");
            seen = true;
        };
        if (tag == kTagInt32) {
            int32_t v = r.I32("int32 value");
            if ((name == "currentLevel" || name == "currentMoney") && v < 0)
                r.Fail("member '" + name + "' is negative (" + std::to_string(v) + ")");
            if (name == "currentLevel") {
                once(haveLevel);
                record.currentLevel = v;
            } else if (name == "currentMoney") {
                once(haveMoney);
                record.currentMoney = v;
            } else if (name == "environmentsUnlocked") {
                r.Fail("member 'environmentsUnlocked' should be an enum list, not an int32");
            }
        } else if (tag == kTagEnumList) {
            std::string enumType = r.String("enum type name");
            uint8_t present = r.U8("list presence");
            if (present > 1) r.Fail("list presence flag " + std::to_string(present) + " is neither 0 nor 1");
            std::vector<int32_t> values;
            if (present == 1 && !r.failed()) {
                uint32_t count = r.U32("list length");
                // Checked before the loop, so that a damaged length cannot drive it: with 40 bytes
                // left, a count above 10 is refused at once. Dividing what remains avoids the
                // overflow that multiplying the count could cause.
                if (!r.failed() && count > r.remaining() / 4)
                    r.Fail("list of " + std::to_string(count) + " values is longer than the record");
                for (uint32_t i = 0; i < count && !r.failed(); ++i) values.push_back(r.I32("list value"));
            }
            // Leaves before a partly read list can reach the record.
            if (r.failed()) break;
            if (name == "environmentsUnlocked") {
                once(haveList);
                if (enumType != kEnvironmentType)
                    r.Fail("member 'environmentsUnlocked' holds " + enumType + " values, not Environment");
                // With the flag at 0 the record keeps no list; with 1 and a length of 0 it gets an
                // empty one.
                if (present == 1) {
                    std::vector<Environment> list;
                    for (std::size_t i = 0; i < values.size() && !r.failed(); ++i) {
                        if (!ValidEnvironment(values[i]))
                            r.Fail("environmentsUnlocked[" + std::to_string(i) + "]: " + std::to_string(values[i]) +
                                   " is not an Environment");
                        list.push_back(static_cast<Environment>(values[i]));
                    }
                    record.environmentsUnlocked = std::move(list);
                }
            } else if (name == "currentLevel" || name == "currentMoney") {
                r.Fail("member '" + name + "' should be an int32, not an enum list");
            }
        } else {
            // An unknown tag has to end the parse, since the length of its value is not known and
            // it cannot be skipped.
            r.Fail("member '" + name + "' has an unknown type tag " + std::to_string(tag));
        }
    }
    if (!r.failed() && r.remaining() != 0) r.Fail(std::to_string(r.remaining()) + " unread bytes after the last member");
    // Level and money are required. A missing list is accepted and means no list; haveList serves
    // only to catch duplicates.
    if (!r.failed() && !haveLevel) r.Fail("member 'currentLevel' is missing");
    if (!r.failed() && !haveMoney) r.Fail("member 'currentMoney' is missing");
    // Problems found in the body, including those that broke out of the loop, all leave through
    // here, so a half-filled record is never returned.
    if (r.failed()) return Fail(error, r.error());
    return record;
}

}  // namespace game
