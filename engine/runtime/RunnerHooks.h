// Hooks through which a game reports to the headless runner without knowing it.
//
// Model: the runner installs a trace sink; the game calls ReportEvent for every raise of a
// bus event (with or without handlers), giving the event name and its arguments already
// rendered as JSON (enums by name, objects by object name, vectors as arrays). The game
// installs a state provider that describes its state as JSON for `sim --state`. Nothing else
// passes between the game and the runner here: what a runner needs of a particular game (how
// a `throw` step reads the bar) is given to it by the program that sets it up.
// With no sink installed ReportEvent costs one branch; callers check tracing() before they
// build the arguments.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace engine {

class World;

class RunnerHooks {
public:
    using TraceSink = std::function<void(std::string_view event, const nlohmann::json& args)>;
    using StateProvider = std::function<nlohmann::json(World&)>;

    static void SetTraceSink(TraceSink sink) { Sink() = std::move(sink); }
    static bool tracing() { return static_cast<bool>(Sink()); }
    static void ReportEvent(std::string_view event, const nlohmann::json& args) {
        if (Sink()) Sink()(event, args);
    }
    static void SetStateProvider(StateProvider p) { Provider() = std::move(p); }
    static nlohmann::json State(World& world) { return Provider() ? Provider()(world) : nlohmann::json::object(); }

private:
    static TraceSink& Sink() { static TraceSink s; return s; }
    static StateProvider& Provider() { static StateProvider p; return p; }
};

}  // namespace engine
