// The data directory of the web build: emscripten's IndexedDB file system at /data.
//
// Model: the page mounts IDBFS at /data and reads it back from IndexedDB before main() runs
// (app/web/web-pre.js), so the game finds its save file, settings, device id and analytics
// queue where it left them. Files are then written in memory as on any file system
// (engine::Files: atomic replace, move aside); IndexedDB has them only once the page syncs.
// Install() makes every change the game keeps (a save point: Files' changed hook) ask for a
// sync, which runs at the end of the frame (FlushIfChanged) so one frame's saves go in one
// transaction; FlushNow() syncs at once (the page is being hidden or closed: no frame may
// follow). A sync asked for while one is under way runs when it ends, so none is lost.
//
// Not here: what is saved (the game), the pause that makes the game save (WebPlaySession).
#pragma once

namespace app::web {

constexpr const char* kDataDir = "/data";

void InstallStorage();
void FlushIfChanged();
void FlushNow();

}  // namespace app::web
