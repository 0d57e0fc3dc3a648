/*
 * Holds the table of commands and reads each row's usage string back into groups of options.
 * FlagGroups is a small scanner over that string and Takes searches its result; both parse afresh
 * on every call and store nothing. The names they hand out are views into the table's string
 * literals, so callers may keep them for as long as the program runs.
 */
#include "app/common/Commands.h"

namespace app {

namespace {

// The order of the rows is the order in which help, usage lines and error messages list the
// commands. The two rows marked windowed, play and shot, are also the ones with a null run, so a
// caller has to look before calling it.
constexpr Command kCommands[] = {
    {"play", "[--content] [--data] [--window] [--seed] [--record]", "play the game in a window",
     "Plays the game in a window, at a fixed step of 1/60 s whatever the display's rate.", "", true, nullptr},
    {"sim", "[--content] [--data] [--saved-level] [--seed] [--dt] [--do | --script] [--max-time] [--trace] [--state]",
     "run the level headless at a fixed time step, driven by steps",
     "Runs the level scene without a window at a fixed time step. The same seed, steps and content give the same run, "
     "bit for bit.",
     "Exit codes: 0 done; 1 a step timed out (until, throw) or failed (click); 2 bad arguments or content.", false,
     RunSim},
    {"validate", "[--content]", "check every content file",
     "Loads every content file and prints each problem as 'file: object/path: field: what is wrong', and each fault the "
     "game works around (a repeated key in a map: the first pair is used) as 'warning: ...'.",
     "Exit codes: 0 no problem; 1 only warnings; 2 problems.", false, RunValidate},
    {"shot", "[--content] [--data] [--saved-level] [--do | --script] --out [--size] [--no-overlays] [--preview-movers]",
     "run like sim and write the last frame as a PNG",
     "Plays the steps like sim, renders the last frame offscreen and writes it as a PNG. Desktop only: it draws into "
     "an offscreen OpenGL ES context (EGL), which a browser has not; in the web build the page draws the game, and "
     "index.html?replay=FILE plays a step script in it (docs/web.md).",
     "Exit codes: 0 written; 1 a step timed out or failed (the picture is still written); 2 bad arguments or content; 3 "
     "no GL context.",
     true, nullptr},
    {"solve", "(--level | --all) [--content] [--json] [--jobs] [--players] [--seed]",
     "prove levels winnable and print their windows and winning scripts",
     "Plays levels headless and proves each can be won: at every throw it tries every value the throw bar shows at 60 "
     "frames a second, rising and falling, and follows the best line to the final minigame. Prints per level the base "
     "windows, the player's levels, the minigame's result and a winning step script (for flexfling sim). With --players N "
     "it also plays N attempts of a typical player, who aims at the middle of the widest window and releases with a "
     "human's timing error (normal, sigma = sqrt(2^2 + (0.05 * hold)^2) frames; --seed picks the errors), and prints "
     "the predicted pass rate, attempts to win, the throw where most attempts fail, cubes reached and his level at the "
     "boss. Desktop only: every try is a process forked from the held throw, and a browser or node has no fork.",
     "Exit codes: 0 every level won, each stop on a base with a window of at least design.json's minimumBaseWindow; 1 "
     "otherwise (each problem named by level and segment); 2 bad arguments or content.",
     false, RunSolve},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// An empty name matches no row, which HelpText uses to reach the overview.
const Command* FindCommand(std::string_view name) {
    for (const Command& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// Keeps the order of the string. "(--level | --all) [--content]" gives {{"--level", "--all"},
// true} and then {{"--content"}, false}.
std::vector<FlagGroup> FlagGroups(const Command& command) {
    std::vector<FlagGroup> groups;
    const std::string_view s = command.flags;
    // Tells whether the next option joins the last group or starts one of its own.
    bool open = false;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        // A bar is skipped like a space: the brackets alone decide which options belong together.
        if (c == ' ' || c == '|') {
            ++i;
            continue;
        }
        if (c == '[' || c == '(') {
            groups.push_back({{}, c == '('});
            open = true;
            ++i;
            continue;
        }
        if (c == ']' || c == ')') {
            open = false;
            ++i;
            continue;
        }
        // A closing bracket also ends a name: in "--script]" the scan stops at the bracket, and
        // the next round closes the group there.
        std::size_t end = s.find_first_of(" |])", i);
        // A bare option at the very end of the string has no character to stop at.
        if (end == std::string_view::npos) end = s.size();
        // An option outside brackets, like shot's --out, is a required group of one.
        if (!open) groups.push_back({{}, true});
        groups.back().flags.push_back(s.substr(i, end - i));
        i = end;
    }
    return groups;
}

// The flag is compared whole, with its dashes and without a value.
bool Takes(const Command& command, std::string_view flag) {
    for (const FlagGroup& g : FlagGroups(command))
        for (std::string_view f : g.flags)
            if (f == flag) return true;
    return false;
}

}  // namespace app
