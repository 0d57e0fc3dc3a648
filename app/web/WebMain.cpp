// The game's page: main() of the web build (index.html, index.js, index.wasm, index.data).
//
// The page (shell.html, web-pre.js) has already mounted the data directory (IndexedDB) and,
// for `?replay=FILE`, fetched the file into /replay before this runs. main() builds either the
// play session (WebPlaySession) or the replay (WebReplay) on the heap and hands it to the
// browser's main loop, which calls it once per animation frame. main() then ends without
// returning (emscripten unwinds its stack; the session lives on): the session is the page's
// for as long as the page lives, and a closed page is flushed by its pagehide handler, not
// by destructors. Log lines go to the console at their level (console.error only for
// errors), which is what the browser test reads.
//
// solve (it forks) and shot (an offscreen GL context) are desktop tools; sim and validate are
// in the headless program, which also builds for node.
#include "app/common/Options.h"
#include "app/web/WebPlaySession.h"
#include "app/web/WebReplay.h"
#include "app/web/WebStorage.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The replay file's name when the page was opened with ?replay=NAME (web-pre.js checked it
// and fetched it); empty otherwise. The caller frees the result.
EM_JS(char*, ff_replay_name, (), {
    const name = Module.ffReplayName;
    return name ? stringToNewUTF8(name) : 0;
});

// Whether the page was opened with ?trace: the play session prints its game events to the
// console as `sim --trace` prints them (what the browser test watches).
EM_JS(int, ff_trace_asked, (), { return new URLSearchParams(location.search).has('trace') ? 1 : 0; });

EM_JS(void, ff_log_line, (int level, const char* text), {
    const line = UTF8ToString(text);
    if (level >= 3) console.error(line);
    else if (level == 2) console.warn(line);
    else console.log(line);
});

// Shows a problem on the page instead of the game (the loading screen's message box).
EM_JS(void, ff_show_problem, (const char* text), {
    const line = UTF8ToString(text);
    if (Module.ffShowProblem) Module.ffShowProblem(line);
});

EM_JS(void, ff_publish, (int kind, void* session), {
    Module.ffSessionKind = kind;
    Module.ffSession = session;
});

void PlayFrame(void* session) { static_cast<app::web::WebPlaySession*>(session)->Frame(); }
void ReplayFrame(void* replay) { static_cast<app::web::WebReplay*>(replay)->Frame(); }

int Fail(const std::string& what) {
    const std::string line = "flexfling: " + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    ff_show_problem(line.c_str());
    return 1;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ff_web_page_hidden(void* session, int hidden) {
    if (session) static_cast<app::web::WebPlaySession*>(session)->SetHidden(hidden != 0);
}

int main() {
    engine::Log::SetSink([](engine::LogLevel level, std::string_view text) {
        const std::string line = "[" + std::string(engine::Log::LevelName(level)) + "] " + std::string(text);
        ff_log_line(int(level), line.c_str());
    });
    app::Options options;
    options.contentDir = "/content";
    std::string replay;
    if (char* name = ff_replay_name()) {
        replay = name;
        std::free(name);
    }
    if (replay.empty()) {
        options.command = "play";
        options.dataDir = app::web::kDataDir;
        options.trace = ff_trace_asked() != 0;
        app::web::InstallStorage();
        std::random_device device;
        engine::Random::Seed((uint64_t(device()) << 32) | device());
    } else {
        // As `flexfling sim --script FILE --trace --state`, in a scratch data directory: a
        // replay never touches the player's saved game.
        options.command = "replay";
        options.scriptFile = "/replay/" + replay;
        options.trace = true;
        options.state = true;
        options.dataDir = "/tmp/replay-data";
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
    }
    engine::DataDirectory::Set(options.dataDir);
    std::string error;
    if (!engine::DataDirectory::Ensure(&error)) return Fail(error);

    // The loop is started outside the try: it unwinds main's stack by a JavaScript exception
    // that must not meet a C++ handler.
    void (*frame)(void*) = nullptr;
    void* owned = nullptr;
    try {
        if (replay.empty()) {
            std::unique_ptr<app::web::WebPlaySession> session = app::web::WebPlaySession::Start(options, &error);
            if (!session) return Fail(error);
            owned = session.release();  // the page's, for its lifetime
            frame = PlayFrame;
            ff_publish(1, owned);
        } else {
            std::unique_ptr<app::web::WebReplay> session = app::web::WebReplay::Start(options, &error);
            if (!session) return Fail(error);
            owned = session.release();
            frame = ReplayFrame;
            ff_publish(2, nullptr);
        }
    } catch (const std::exception& e) {
        return Fail(std::string("internal error: ") + e.what());
    }
    emscripten_set_main_loop_arg(frame, owned, 0, 1);
    return 0;
}
