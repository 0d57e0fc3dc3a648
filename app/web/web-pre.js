// Runs inside index.js before main(): the data directory and the replay file, then the
// page's visibility. Module comes from shell.html (canvas, status, the problem box).
//
// - Play: IDBFS is mounted at /data and read back from IndexedDB before main() starts (a run
//   dependency), so the save file, settings, device id and analytics queue are there.
// - ?replay=NAME: NAME must be a plain file name (letters, digits, '.', '_', '-'; not starting
//   with '.'), fetched from beside the page into /replay/NAME. Anything else is refused with a
//   message: the parameter never names a path or another site.
// - visibilitychange and pagehide tell the play session (hidden: pause and save at once;
//   shown: resume). pagehide also fires when the tab is closed or the page navigated away.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const params = new URLSearchParams(location.search);
  const replay = params.get('replay');
  if (replay !== null) {
    if (!/^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(replay) || replay.length > 200) {
      Module.ffShowProblem('?replay= takes the name of a recording served beside the page, such as tutorial.steps');
      throw new Error('flexfling: bad replay name');
    }
    Module.ffReplayName = replay;
    addRunDependency('ff-replay');
    fetch(replay).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (bytes) {
      FS.mkdirTree('/replay');
      FS.writeFile('/replay/' + replay, new Uint8Array(bytes));
      removeRunDependency('ff-replay');
    }).catch(function (e) {
      Module.ffShowProblem('the recording ' + replay + ' could not be loaded (' + e.message + ')');
    });
    return;
  }
  FS.mkdirTree('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('ff-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('flexfling: the saved data could not be read from IndexedDB (' + err + '); playing without it');
    removeRunDependency('ff-data');
  });
});

(function () {
  function tell(hidden) {
    if (Module.ffSession && Module._ff_web_page_hidden) Module._ff_web_page_hidden(Module.ffSession, hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { tell(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { tell(true); });
  window.addEventListener('pageshow', function (e) { if (e.persisted) tell(false); });
})();
