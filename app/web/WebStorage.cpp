#include "app/web/WebStorage.h"

#include "engine/platform/Files.h"

#include <emscripten/emscripten.h>

namespace app::web {

namespace {

// Set by a kept change, cleared when a sync is started. The file system is the process's,
// and so is this flag (see Files::SetChangedHook).
bool changed = false;

// FS.syncfs(false) writes the memory file system into IndexedDB. Syncs are chained: one
// asked for while another runs waits for it (IDBFS refuses overlapping syncs).
EM_JS(void, ff_sync_to_indexeddb, (), {
    const fs = Module.ffStorage || (Module.ffStorage = {busy: false, again: false});
    if (fs.busy) { fs.again = true; return; }
    fs.busy = true;
    FS.syncfs(false, function(err) {
        fs.busy = false;
        if (err) console.warn('flexfling: saving to IndexedDB failed: ' + err);
        Module.ffSyncs = (Module.ffSyncs || 0) + 1;
        if (fs.again) { fs.again = false; _ff_web_sync_again(); }
    });
});

}  // namespace

void InstallStorage() {
    engine::Files::SetChangedHook([] { changed = true; });
}

void FlushIfChanged() {
    if (!changed) return;
    changed = false;
    ff_sync_to_indexeddb();
}

void FlushNow() {
    changed = false;
    ff_sync_to_indexeddb();
}

}  // namespace app::web

extern "C" EMSCRIPTEN_KEEPALIVE void ff_web_sync_again() { app::web::FlushNow(); }
