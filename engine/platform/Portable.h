// What the C++ libraries we build with do not all have yet, given one way on every platform.
//
// Model: the desktop's libstdc++ has C++20's <coroutine> and floating-point
// std::to_chars/std::from_chars; the web's libc++ 13 (emscripten 3.1.6) has coroutines only as
// <experimental/coroutine> (names in std::experimental) and the character conversions only
// for integers. Code that needs either uses the names here, which are the standard ones where
// the library has them:
//   - engine::co::coroutine_handle, suspend_always, suspend_never;
//   - engine::ShortestFloat(float): the double whose shortest decimal reads back as that
//     float (0.1f gives 0.1, not 0.10000000149011612), what traces print;
//   - engine::ParseDouble(text, out): a whole-text decimal of std::from_chars's general
//     format (optional '-', digits, '.', exponent, "inf", "nan"; no space, no '+', no hex,
//     whatever the locale), true when all of `text` was read and the value is in range.
// The fallbacks: ShortestFloat tries 1 to 9 significant digits ("%.*g") and keeps the first
// that reads back as the same float, which is the standard's answer except when two decimals
// of that length both read back and the rounded one is the farther (near a power of two);
// there the last digit can differ, which is why traces are compared across platforms with a
// tolerance. ParseDouble checks the form itself and reads with strtod in the "C" locale.
//
// Not here: integer conversions (every library has them), formatting with a precision.
#pragma once

#include <charconv>
#include <string_view>

#if defined(__has_include)
#if __has_include(<coroutine>) && !defined(_LIBCPP_VERSION)
#define FF_HAS_STD_COROUTINE 1
#elif __has_include(<coroutine>) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000
#define FF_HAS_STD_COROUTINE 1
#endif
#endif

#if defined(FF_HAS_STD_COROUTINE)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::co
#endif

// libstdc++ has floating-point to_chars and from_chars from GCC 11; libc++ has from_chars
// for floating point only from 20 on.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 200000
#define FF_FLOAT_CHARCONV 0
#else
#define FF_FLOAT_CHARCONV 1
#endif

#if !FF_FLOAT_CHARCONV
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace engine {

inline double ShortestFloat(float v) {
#if FF_FLOAT_CHARCONV
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    std::from_chars(buf, res.ptr, d);
    return d;
#else
    if (!std::isfinite(v)) return v;
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) return std::strtod(buf, nullptr);
    }
    return v;
#endif
}

inline bool ParseDouble(std::string_view text, double& out) {
#if FF_FLOAT_CHARCONV
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
#else
    // The general format: [-] then digits with at most one '.', and an exponent; or inf,
    // infinity, nan (any case). Checked here so strtod's extras (space, '+', hex) are refused.
    std::string_view body = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    auto lower = [](std::string_view s) {
        std::string l(s);
        for (char& c : l) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return l;
    };
    const std::string word = lower(body);
    if (word == "inf" || word == "infinity" || word == "nan") {
        out = word == "nan" ? std::nan("") : HUGE_VAL;
        if (text[0] == '-') out = -out;
        return true;
    }
    std::size_t i = 0, digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++expDigits;
        if (expDigits == 0) return false;
        i = j;
    }
    if (i != body.size()) return false;
    const std::string copy(text);
    // The decimal point is the "C" locale's: the program never sets another one.
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE) return false;  // out of range either way, as from_chars reports it
    out = v;
    return true;
#endif
}

}  // namespace engine
