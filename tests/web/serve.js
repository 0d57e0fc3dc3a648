// A static file server for the web build: scripts/play --web and the browser test.
//
// Serves the files of one folder (and, for the test, files of further folders beside them:
// a name missing from the first is looked up in the next) with the MIME types the page needs (application/wasm streams the module), no caching, and
// nothing outside those folders: a path is resolved and must stay inside its root, hidden
// names are refused, and only GET and HEAD are answered (a POST is counted and refused, so a
// test can see that nothing was uploaded). Listens on 127.0.0.1 unless told a host.
//
//   node serve.js DIR [--port 8000] [--host 127.0.0.1]
//   const {serve} = require('./serve'); const s = await serve({root, port: 0, more: [fixtures]});
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.steps': 'text/plain; charset=utf-8', '.txt': 'text/plain; charset=utf-8',
};

// The file `urlPath` names under `root`, or null when it would leave the root or is hidden.
function resolveInside(root, urlPath) {
  let rel;
  try { rel = decodeURIComponent(urlPath); } catch { return null; }
  if (rel.includes('\0')) return null;
  if (rel.split('/').some((part) => part.startsWith('.'))) return null;
  const full = path.resolve(root, '.' + path.posix.normalize('/' + rel));
  const base = path.resolve(root);
  return full === base || full.startsWith(base + path.sep) ? full : null;
}

function serve({root, port = 8000, host = '127.0.0.1', more = []}) {
  const stats = {posts: 0, requests: 0};
  const server = http.createServer((req, res) => {
    stats.requests++;
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      if (req.method === 'POST') stats.posts++;
      req.resume();
      res.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    let urlPath = new URL(req.url, 'http://x').pathname;
    if (urlPath.endsWith('/')) urlPath += 'index.html';
    const found = [root, ...more].map((dir) => resolveInside(dir, urlPath))
      .find((file) => { try { return file && fs.statSync(file).isFile(); } catch { return false; } });
    if (!found) { res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n'); return; }
    fs.stat(found, (err, st) => {
      if (err) { res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n'); return; }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(found)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-store',
      });
      if (req.method === 'HEAD') { res.end(); return; }
      fs.createReadStream(found).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve({server, stats, port: server.address().port, host}));
  });
}

module.exports = {serve, resolveInside};

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : dflt; };
  const port = Number(opt('--port', '8000'));
  const host = opt('--host', '127.0.0.1');
  const root = args[0];
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve.js: '${root || ''}' has no index.html (run scripts/build web first)`);
    process.exit(2);
  }
  serve({root, port, host}).then(({port: p}) => {
    const shown = host === '0.0.0.0' ? '<this machine\'s address>' : host;
    console.log(`serving ${root} on http://${shown}:${p}/ (Ctrl-C stops)`);
  }, (e) => { console.error(`serve.js: cannot listen on ${host}:${port}: ${e.message}`); process.exit(2); });
}
