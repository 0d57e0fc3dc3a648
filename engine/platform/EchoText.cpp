// Walks the input one UTF-8 sequence at a time: a well-formed sequence of a printable code
// point is copied, anything else becomes escapes; each piece is charged the columns it prints,
// and the walk stops before a piece that would pass `maxChars`.
#include "engine/platform/EchoText.h"

#include <cstdint>
#include <cstdio>

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence at `s`, and its code point; 0 if malformed.
std::size_t Sequence(std::string_view s, uint32_t& cp) {
    const auto b = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t lead = b(0);
    std::size_t n = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) n = 2, cp = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, cp = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, cp = lead & 0x07u;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The columns Escape prints for `bytes`.
std::size_t EscapedWidth(std::string_view bytes) {
    std::size_t width = 0;
    for (char c : bytes) width += (c == '\n' || c == '\t' || c == '\r') ? 2 : 4;
    return width;
}

void Escape(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
                out += buf;
            }
        }
    }
}

}  // namespace

std::string EchoText(std::string_view input, std::size_t maxChars) {
    std::string out;
    std::size_t i = 0, columns = 0;
    while (i < input.size()) {
        uint32_t cp = 0;
        std::size_t n = Sequence(input.substr(i), cp);
        const bool printable = n > 0 && cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
        if (n == 0) n = 1;
        const std::string_view piece = input.substr(i, n);
        const std::size_t width = printable ? 1 : EscapedWidth(piece);
        if (columns + width > maxChars) break;
        if (printable) out.append(piece);
        else Escape(out, piece);
        i += n;
        columns += width;
    }
    if (i < input.size()) out += "...(" + std::to_string(input.size() - i) + " more bytes)";
    return out;
}

}  // namespace engine
