// Packs the game's page into one self-contained HTML file (the form ad networks and portals
// take): node pack-single-file.js PAGE_DIR OUT.html
//
// The page's own outputs are packed, not a second link of the game: index.js, index.wasm and
// index.data, each gzip-compressed and base64-encoded into the HTML in place of index.js's
// script tag. In the browser a small loader unpacks them with DecompressionStream (gzip),
// hands the wasm to emscripten as Module.wasmBinary and the content package through
// Module.getPreloadedPackage (the hook emscripten's package loader asks before it downloads),
// then runs index.js. So the single file is the same game byte for byte, about a third of
// what base64 of the raw files would be, and asks the network for nothing.
//
// A browser without DecompressionStream (Chrome and Edge before 80, Safari before 16.4,
// Firefox before 113) gets the page's problem message instead of a blank screen.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [pageDir, out] = process.argv.slice(2);
if (!pageDir || !out) {
  console.error('usage: node pack-single-file.js PAGE_DIR OUT.html');
  process.exit(2);
}
function read(name) {
  const file = path.join(pageDir, name);
  try {
    return fs.readFileSync(file);
  } catch (e) {
    console.error(`pack-single-file: ${file}: ${e.message}`);
    process.exit(1);
  }
}
const packed = (bytes) => zlib.gzipSync(bytes, {level: 9}).toString('base64');

const html = read('index.html').toString('utf8');
const tag = '<script async type="text/javascript" src="index.js"></script>';
const at = html.indexOf(tag);
if (at < 0 || html.indexOf(tag, at + 1) >= 0) {
  console.error(`pack-single-file: ${path.join(pageDir, 'index.html')}: expected exactly one ${tag}`);
  process.exit(1);
}

// Base64 holds no '<', so the strings cannot end the script element early.
const loader = `<script>
(function () {
  const packed = {js: "${packed(read('index.js'))}",
                  wasm: "${packed(read('index.wasm'))}",
                  data: "${packed(read('index.data'))}"};
  if (typeof DecompressionStream !== 'function') {
    Module.ffShowProblem('This browser is too old to unpack Flex Fling (it lacks DecompressionStream). ' +
                         'Try an up-to-date Chrome, Firefox or Safari.');
    return;
  }
  function unpack(base64) {
    return fetch('data:application/octet-stream;base64,' + base64)
      .then(function (r) { return new Response(r.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer(); });
  }
  Promise.all([unpack(packed.js), unpack(packed.wasm), unpack(packed.data)]).then(function (parts) {
    Module.wasmBinary = parts[1];
    Module.getPreloadedPackage = function () { return parts[2]; };
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(parts[0]);
    document.body.appendChild(script);
  }).catch(function (e) {
    Module.ffShowProblem('Flex Fling could not be unpacked (' + e.message + ')');
  });
})();
</script>`;

fs.writeFileSync(out, html.slice(0, at) + loader + html.slice(at + tag.length));
