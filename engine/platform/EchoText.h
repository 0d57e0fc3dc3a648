// Outside input quoted back in a message (a bad step, an argument, a name from a file).
//
// Model: EchoText makes any bytes safe to print and short. Control characters (C0, DEL and
// the C1 range), and bytes that are not UTF-8, are written as \n, \t, \r or \xNN, so a
// script cannot move the cursor, retitle the terminal or hide text; printable UTF-8 stays as
// it is. The echo is at most `maxChars` columns wide: a printable character takes one, an
// escape as many as it prints (\xNN four), so a line of bad bytes is cut as soon as a line of
// letters would be. A cut is marked with "...(N more bytes)", so a megabyte line gives a
// message of a line, and a message quoting several inputs stays a few hundred bytes.
//
// Not here: quoting for a shell or JSON; log sinks (Log.h) print what they are given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kEchoChars = 80;

std::string EchoText(std::string_view input, std::size_t maxChars = kEchoChars);

}  // namespace engine
