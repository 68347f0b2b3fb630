// page.js — the page's part of reading a document in the browser: it loads
// the module and the document, runs the viewer on the chosen adapter, turns
// browser keys and touches into the key words of the PC's keyboard, and
// puts each picture the viewer leaves on the canvas. It draws nothing of the
// document itself: that is the viewer's own code in the module.
'use strict';
(function () {
  const config = JSON.parse(document.getElementById('docweb-config').textContent);
  const canvas = document.getElementById('screen');
  const note = document.getElementById('note');
  const choice = document.getElementById('adapter');
  const download = document.getElementById('download');
  const originalLink = document.getElementById('original');
  const again = document.getElementById('again');
  const dos = document.getElementById('dos');
  const dosText = document.getElementById('dos-text');
  const restartButton = document.getElementById('restart');

  // Key words of the BIOS keyboard service for the viewer's keys.
  const kKeyWords = {
    ArrowUp: 0x4800, ArrowDown: 0x5000, PageUp: 0x4900, PageDown: 0x5100,
    Home: 0x4700, End: 0x4F00, F1: 0x3B00, F2: 0x3C00, F5: 0x3F00, F6: 0x4000,
    F7: 0x4100, F8: 0x4200, F9: 0x4300, Escape: 0x011B,
    y: 0x1579, Y: 0x1559, n: 0x316E, N: 0x314E,
  };
  const kF2 = kKeyWords.F2;
  const kSaveKeys = [kKeyWords.F9, kKeyWords.y, kKeyWords.Y];  // F9 and its prompt's yes
  const kAdapters = ['cga', 'ega', 'vga', 'herc'];
  const kRunEnded = 0, kRunAbandoned = 1;
  const kFolder = '/doc';

  // What a test (or a curious reader) can look at.
  const state = window.docweb = {
    idle: false, keysTaken: 0, runs: 0, ended: false, failed: false, loadFailed: false,
    firstPageMs: null, adapter: null, savedCopy: null, endMessage: null,
  };

  let viewer = null;       // the module
  let original = null;     // the document's bytes as loaded
  let queue = [];          // key words typed, not yet handed over
  let waiting = null;      // the viewer's pending wait: {resolve, room}
  let restart = false;     // the next wait ends the run
  let mayHaveSaved = false;
  const path = kFolder + '/' + config.name;

  function say(text) { note.textContent = text; }

  // Hands typed keys to a waiting viewer; with a restart pending, none.
  function handOver() {
    if (!waiting) return;
    if (!restart && !queue.length) return;
    const w = waiting;
    waiting = null;
    state.idle = false;
    const keys = restart ? [] : queue.splice(0, w.room);
    state.keysTaken += keys.length;
    if (keys.some(k => kSaveKeys.includes(k))) mayHaveSaved = true;
    w.resolve(keys);
  }

  function nextKeys(room) {
    return new Promise(resolve => {
      waiting = { resolve, room };
      if (mayHaveSaved) offerSavedCopy();
      state.idle = !restart && !queue.length;
      handOver();
    });
  }

  function press(word) {
    if (state.loadFailed) return;  // the reason stays; the button tries again
    if (state.ended) { startRun(); return; }  // any key after the end reads again
    if (viewer) say(word === kF2 ? 'There is no command interpreter here: F2 shows the viewer\'s own message.' : '');
    queue.push(word);  // keys typed while the page loads go to the first run
    handOver();
  }

  // The picture the viewer left, at the mode's own size.
  function showPicture(rgb, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fit();
    }
    const ctx = canvas.getContext('2d');
    const image = ctx.createImageData(width, height);
    const px = image.data;
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      px[j] = rgb[i]; px[j + 1] = rgb[i + 1]; px[j + 2] = rgb[i + 2]; px[j + 3] = 255;
    }
    ctx.putImageData(image, 0, 0);
    if (state.firstPageMs === null) state.firstPageMs = Math.round(performance.now());
  }

  // As large as the stage allows, at the 4:3 of the PC's monitor whatever
  // the mode's pixel count; the browser scales by nearest neighbour (CSS).
  function fit() {
    const stage = canvas.parentElement;
    const w = Math.min(stage.clientWidth, stage.clientHeight * 4 / 3);
    canvas.style.width = Math.floor(w) + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) + 'px';
  }

  // F9 wrote the settings into the viewer's own file: offer that file.
  function offerSavedCopy() {
    mayHaveSaved = false;
    const now = viewer.FS.readFile(path);
    if (now.length === original.length && now.every((b, i) => b === original[i])) return;
    state.savedCopy = now;
    if (download.href) URL.revokeObjectURL(download.href);
    download.href = URL.createObjectURL(new Blob([now], { type: 'application/octet-stream' }));
    download.download = config.name;
    download.hidden = false;
    say('Settings saved into the copy of ' + config.name + ' (download it below the bar).');
  }

  function chosenAdapter() {
    const hash = location.hash.slice(1).toLowerCase();
    return kAdapters.includes(hash) ? hash : 'vga';
  }

  // One run from the start, on the chosen adapter. A run still waiting is
  // ended first; the new one starts when it has returned.
  let running = null;
  async function startRun() {
    if (running) {
      restart = true;
      handOver();
      await running;
      return startRun();
    }
    restart = false;
    if (state.runs) queue = [];  // keys typed while the page loaded go to the first run
    state.ended = state.failed = false;
    state.endMessage = null;
    dos.hidden = true;
    canvas.hidden = false;
    state.adapter = chosenAdapter();
    choice.value = state.adapter;
    state.runs += 1;
    say('');
    running = viewer.ccall('RunDocument', 'number', ['string', 'string', 'number'],
                           [path, config.dosPath, kAdapters.indexOf(state.adapter)],
                           { async: true });
    const result = await running;
    running = null;
    state.idle = false;
    if (result === kRunAbandoned) return;
    state.ended = true;
    state.failed = result !== kRunEnded;
    const message = viewer.ccall('ConsoleAfterLastPicture', 'string', [], []).replace(/\x07/g, '');
    if (message.trim()) showTextScreen(message);
    say(state.failed ? 'The viewer stopped unexpectedly. Press any key to start again.'
        : message.trim() ? 'The viewer has ended with this message. Press any key to start again.'
        : 'The viewer has ended (Esc). Press any key to read again.');
  }

  // What DOS's text screen shows when the viewer ends with a message: the
  // command, the message, the prompt.
  function showTextScreen(message) {
    state.endMessage = message.replace(/\r\n?/g, '\n').replace(/\n+$/, '');
    const command = config.dosPath.replace(/^.*[\\:]/, '').replace(/\..*$/, '');
    dosText.textContent = 'C:\\>' + command + ' /' + state.adapter.charAt(0).toUpperCase() +
                          '\n' + state.endMessage + '\n\nC:\\>';
    canvas.hidden = true;
    dos.hidden = false;
    restartButton.focus();
  }

  function onKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.target instanceof HTMLButtonElement || event.target instanceof HTMLAnchorElement) return;
    const word = kKeyWords[event.key];
    // On the adapter list only the arrows are the viewer's (a stray one
    // would switch the adapter and start again); the list opens with Alt+Down.
    if (event.target === choice && !(word === kKeyWords.ArrowUp || word === kKeyWords.ArrowDown)) return;
    if (word === undefined) {
      if (state.ended && event.key.length === 1) press(0);
      return;
    }
    event.preventDefault();
    press(word);
  }

  // Swipes on the screen page on, as PgDn and PgUp.
  let touchY = null;
  function onTouchStart(event) { touchY = event.touches[0].clientY; }
  function onTouchEnd(event) {
    if (touchY === null) return;
    const dy = event.changedTouches[0].clientY - touchY;
    touchY = null;
    if (Math.abs(dy) > 40) press(dy < 0 ? kKeyWords.PageDown : kKeyWords.PageUp);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // Bytes loaded so far of the module and the document, in the note.
  const loaded = {};
  function kib(n) { return (n / 1024).toFixed(n < 10240 ? 1 : 0) + ' KB'; }
  function showProgress() {
    if (state.loadFailed) return;  // the reason stays; a fetch still coming says nothing
    const parts = [];
    for (const [what, p] of Object.entries(loaded))
      parts.push(what + ' ' + kib(p.got) + (p.total ? ' of ' + kib(p.total) : ''));
    say('Loading ' + parts.join(', ') + '…');
  }

  // One of the page's own files, its bytes counted as they come.
  async function fetchCounted(url, what) {
    const response = await fetch(url);
    if (!response.ok) throw new Error('cannot load ' + decodeURIComponent(url) + ' (' + response.status + ')');
    const total = Number(response.headers.get('Content-Length')) || 0;
    loaded[what] = { got: 0, total };
    showProgress();
    const reader = response.body.getReader();
    const chunks = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      loaded[what].got += value.length;
      showProgress();
    }
    const bytes = new Uint8Array(loaded[what].got);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes;
  }

  function loadModuleBytes() {
    return config.moduleBase64 ? fromBase64(config.moduleBase64) : fetchCounted(config.moduleUrl, 'module');
  }

  function loadDocument() {
    return config.documentBase64 ? fromBase64(config.documentBase64)
                                 : fetchCounted(config.documentUrl, 'document');
  }

  // The original document to download: the folder's own file, or in a
  // single file a copy made here.
  function offerOriginal(bytes) {
    originalLink.href = config.documentUrl ||
        URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    originalLink.download = config.name;
    originalLink.hidden = false;
  }

  async function load() {
    state.loadFailed = false;
    again.hidden = true;
    say('Loading…');
    try {
      const [wasm, bytes] = await Promise.all([loadModuleBytes(), loadDocument()]);
      viewer = await window[config.factory]({ showPicture, nextKeys, wasmBinary: wasm });
      original = bytes;
      viewer.FS.mkdir(kFolder);
      viewer.FS.writeFile(path, bytes);
    } catch (error) {
      const hint = location.protocol === 'file:' && !config.documentBase64
                   ? ' (open the folder through a web server, or make the page with docweb --single-file)' : '';
      say('This page cannot show the document: ' + error.message + hint);
      state.failed = state.loadFailed = true;
      again.hidden = false;
      return;
    }
    offerOriginal(original);
    startRun();
  }

  function main() {
    document.title = config.name;
    window.addEventListener('keydown', onKey);
    window.addEventListener('resize', fit);
    window.addEventListener('hashchange', () => { if (viewer) startRun(); });
    choice.addEventListener('change', () => {
      history.replaceState(null, '', '#' + choice.value);
      canvas.focus();
      if (viewer) startRun();
    });
    for (const button of document.querySelectorAll('#touch button'))
      button.addEventListener('click', () => press(kKeyWords[button.dataset.key]));
    canvas.addEventListener('touchstart', onTouchStart, { passive: true });
    canvas.addEventListener('touchend', onTouchEnd, { passive: true });
    canvas.addEventListener('click', () => { if (state.ended) press(0); });
    again.addEventListener('click', load);
    restartButton.addEventListener('click', () => { canvas.focus(); startRun(); });
    canvas.focus();
    fit();
    load();
  }

  main();
})();
