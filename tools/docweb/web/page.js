// page.js — the page's part of reading a document in the browser: it loads
// the module and the document, runs the viewer on the chosen adapter, turns
// browser keys and touches into the key words of the PC's keyboard, and
// puts each picture the viewer leaves on the canvas. It draws nothing of the
// document itself: that is the viewer's own code in the module.
'use strict';
(function () {
  const config = JSON.parse(document.getElementById('docweb-config').textContent);
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const rowsLayer = document.getElementById('rows');
  const note = document.getElementById('note');
  const choice = document.getElementById('adapter');
  const download = document.getElementById('download');
  const originalLink = document.getElementById('original');
  const again = document.getElementById('again');
  const dos = document.getElementById('dos');
  const dosText = document.getElementById('dos-text');
  const restartButton = document.getElementById('restart');
  const whole = document.getElementById('whole');
  const fullButton = document.getElementById('full');
  const keyBar = document.getElementById('touch');

  // Key words of the BIOS keyboard service for the viewer's keys, by the
  // browser's key names: the build fills in the viewer's key table here,
  // and the adapter table's names and rows below.
  const kKeyWords = {
    @KEY_WORDS@
  };
  const kSpaceKey = 'PageDown';  // Space pages on, as in a browser
  // The on-screen keys: [key, label, versions]; Y and N only while the
  // save prompt waits.
  const kScreenKeys = [
    ['Home', 'Home'], ['PageUp', 'PgUp'], ['ArrowUp', '▲'], ['ArrowDown', '▼'],
    ['PageDown', 'PgDn'], ['End', 'End'], ['F1', 'F1 Help'], ['F2', 'F2 DOS'],
    ['F5', 'F5 ◁', 130], ['F6', 'F6 ▷', 130], ['F7', 'F7 Text'], ['F8', 'F8 Ground'],
    ['F9', 'F9 Save', 130], ['Y', 'Y'], ['N', 'N'], ['Escape', 'Esc'],
  ];
  const kF2 = kKeyWords.F2;
  const kSaveKeys = [kKeyWords.F9, kKeyWords.y, kKeyWords.Y];  // F9 and its prompt's yes
  const kAdapters = [@ADAPTER_NAMES@];
  // Text rows of a page on each adapter, as the viewer computes them.
  const kPageRows = { @PAGE_ROWS@ };
  // The colours F7 and F8 step through, in their order.
  const kColourCycle = [0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63];
  const kStorageKey = 'docweb:' + config.payloadHash;
  const kRunEnded = 0, kRunAbandoned = 1;
  const kFolder = '/doc';

  // What a test (or a curious reader) can look at.
  const state = window.docweb = {
    idle: false, keysTaken: 0, runs: 0, ended: false, failed: false, loadFailed: false,
    firstPageMs: null, adapter: null, savedCopy: null, endMessage: null,
    line: 1, colours: null,  // the page's top line and {background, text}, as the viewer last showed them
    rows: [],  // the text of each row on the screen, as the text layer holds it
  };

  let viewer = null;       // the module
  let original = null;     // the document's bytes as loaded
  let queue = [];          // key words typed, not yet handed over
  let replay = [];         // keys the page presses at a run's start: the colours and place kept
  let waiting = null;      // the viewer's pending wait: {resolve, room}
  let restart = false;     // the next wait ends the run
  let mayHaveSaved = false;
  const path = kFolder + '/' + config.name;

  function say(text) { note.textContent = text; }

  // Hands keys to a waiting viewer, the replayed ones first; with a
  // restart pending, none.
  function handOver() {
    if (!waiting) return;
    if (!restart && !queue.length && !replay.length) return;
    const w = waiting;
    waiting = null;
    state.idle = false;
    if (restart) return w.resolve([]);
    const keys = replay.splice(0, w.room);
    const typed = queue.splice(0, w.room - keys.length);
    state.keysTaken += typed.length;
    if (typed.some(k => kSaveKeys.includes(k))) mayHaveSaved = true;
    const last = keys.concat(typed).pop();
    showPromptKeys(config.version === 130 && last === kKeyWords.F9);
    w.resolve(keys.concat(typed));
  }

  function nextKeys(room, shown) {
    return new Promise(resolve => {
      waiting = { resolve, room };
      if (mayHaveSaved) offerSavedCopy();
      state.idle = !restart && !queue.length && !replay.length;
      if (state.idle) keepPlace(shown);
      handOver();
    });
  }

  // The place: the address (#ega&line=40) and, for this document, the
  // browser's storage, so that a copied link or the next visit opens there.
  function readAddress() {
    const place = {};
    for (const part of location.hash.slice(1).toLowerCase().split('&')) {
      const line = /^line=([0-9]+)$/.exec(part);
      if (kAdapters.includes(part)) place.adapter = part;
      else if (line) place.line = Math.max(1, Math.min(Number(line[1]), 1e6));
    }
    return place;
  }

  function writeAddress() {
    history.replaceState(null, '', '#' + state.adapter + (state.line > 1 ? '&line=' + state.line : ''));
  }

  function stored() {
    try { return JSON.parse(localStorage.getItem(kStorageKey)) || {}; } catch (e) { return {}; }
  }

  function keepPlace(shown) {
    const colours = { background: shown.background, text: shown.text };
    if (shown.topLine === state.line && state.colours &&
        state.colours.background === colours.background && state.colours.text === colours.text) return;
    state.line = shown.topLine;
    state.colours = colours;
    writeAddress();
    try {
      localStorage.setItem(kStorageKey, JSON.stringify({ line: state.line, colours }));
    } catch (e) { /* no storage here (a private window, say): the address still tells */ }
  }

  // The keys that bring a fresh run to the colours and the top line kept:
  // F7 and F8 as often as the cycle needs from the colours the file starts
  // with, then the place as Down pressed line - 1 times would reach it (as
  // PgDn for each whole page: the same page, clamped the same way).
  function replayKeys(file, line, colours) {
    const keys = [];
    if (colours) {
      const at = config.colourAt;
      const start = at && file.length > at + 1 ? { background: file[at], text: file[at + 1] }
                                               : { background: 0x00, text: 0x3F };
      const steps = (from, to) => {
        const a = kColourCycle.indexOf(from), b = kColourCycle.indexOf(to);
        return a < 0 || b < 0 ? 0 : (b - a + 16) % 16;
      };
      for (let i = steps(start.text, colours.text); i > 0; --i) keys.push(kKeyWords.F7);
      for (let i = steps(start.background, colours.background); i > 0; --i) keys.push(kKeyWords.F8);
    }
    const rows = kPageRows[state.adapter], down = line - 1;
    for (let i = Math.floor(down / rows); i > 0; --i) keys.push(kKeyWords.PageDown);
    for (let i = down % rows; i > 0; --i) keys.push(kKeyWords.ArrowDown);
    return keys;
  }

  function press(word) {
    if (state.loadFailed) return;  // the reason stays; the button tries again
    if (state.ended) { startRun(1); return; }  // any key after the end reads again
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

  // The screen's text rows over the canvas. Each character is given the
  // width of its cells through its letter spacing (the browser's font
  // draws it narrower or wider), so that selection and find-in-page mark
  // the place on the screen; characters of one width go in one span.
  const doubtfulCells = new Set(config.doubtfulCells), doubtfulGlyphs = new Set(config.doubtfulGlyphs);
  const kGlyphCell = 0x8000, kRightHalf = 0xFFFE, kUnknownCell = 0xFFFF;
  const measure = document.createElement('canvas').getContext('2d');
  const widths = new Map();

  function widthEm(ch) {
    let w = widths.get(ch);
    if (w === undefined) {
      measure.font = '100px ' + getComputedStyle(rowsLayer).fontFamily;
      w = Math.round(measure.measureText(ch).width) / 100;
      widths.set(ch, w);
    }
    return w;
  }

  // A row's cells as characters: [character, cells, doubtful].
  function rowCharacters(cells) {
    const out = [];
    for (const t of cells) {
      if (t === kRightHalf) continue;
      if (t === kUnknownCell) out.push([' ', 1, false]);
      else if (t & kGlyphCell) out.push([config.glyphs[t & 0x7FFF] || '\uFFFD', 2, doubtfulGlyphs.has(t & 0x7FFF)]);
      else {
        const ch = config.cells[t];
        out.push(!ch || ch === '\t' ? [' ', 1, false] : [ch, 1, doubtfulCells.has(t)]);
      }
    }
    while (out.length && out[out.length - 1][0] === ' ') out.pop();
    return out;
  }

  function rowElement(characters) {
    const row = document.createElement('div');
    let span = null, kind = '';
    for (const [ch, cells, doubt] of characters) {
      const em = widthEm(ch), k = cells + '/' + em + '/' + doubt;
      if (k !== kind) {
        span = row.appendChild(document.createElement('span'));
        span.style.letterSpacing = 'calc(var(--cell) * ' + cells + ' - ' + em + 'em)';
        if (doubt) span.className = 'doubt';
        kind = k;
      }
      span.textContent += ch;
    }
    return row;
  }

  // Rows whose cells are as before keep their element (a scroll moves
  // them); only the others are made anew.
  let rowElements = new Map();  // cells of a row → its elements
  function showRows(cells, tops) {
    const height = canvas.height, kept = new Map(), shown = [];
    state.rows = [];
    for (let r = 0; r < tops.length; ++r) {
      const row = cells.subarray(r * 80, r * 80 + 80), key = row.join(',');
      const old = rowElements.get(key);
      let element = old && old.pop();
      if (!element) {
        element = rowElement(rowCharacters(row));
        element.style.height = (15 / height * 100) + '%';
      }
      element.style.top = (tops[r] / height * 100) + '%';
      state.rows.push(element.textContent);
      shown.push(element);
      if (!kept.has(key)) kept.set(key, []);
      kept.get(key).push(element);
    }
    rowElements = kept;
    const now = rowsLayer.children;
    if (now.length !== shown.length || shown.some((e, i) => now[i] !== e)) rowsLayer.replaceChildren(...shown);
  }

  // As large as the stage allows, at the 4:3 of the PC's monitor whatever
  // the mode's pixel count; the browser scales by nearest neighbour (CSS).
  // With whole pixels each of the mode's pixels covers whole device pixels,
  // as many across as the width allows and down as near 4:3 as they come.
  function fit() {
    const stage = frame.parentElement;
    let w = Math.min(stage.clientWidth, stage.clientHeight * 4 / 3), h = w * 3 / 4;
    if (whole.checked) {
      const dpr = window.devicePixelRatio || 1;
      const across = Math.max(1, Math.floor(w * dpr / canvas.width));
      let down = Math.max(1, Math.round(across * canvas.width * 3 / 4 / canvas.height));
      while (down > 1 && canvas.height * down / dpr > stage.clientHeight) --down;
      w = canvas.width * across / dpr;
      h = canvas.height * down / dpr;
    }
    frame.style.width = (whole.checked ? w : Math.floor(w)) + 'px';
    frame.style.height = (whole.checked ? h : Math.floor(h)) + 'px';
    const row = h * 15 / canvas.height;
    rowsLayer.style.setProperty('--cell', (w / 80) + 'px');
    rowsLayer.style.fontSize = (row * 0.8) + 'px';
    rowsLayer.style.lineHeight = row + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else frame.parentElement.requestFullscreen().catch(() => {});
    canvas.focus();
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

  // One run on the chosen adapter, at `line` (the first page: 1) with the
  // colours kept. A run still waiting is ended first; the new one starts
  // when it has returned.
  let running = null;
  async function startRun(line) {
    if (running) {
      restart = true;
      handOver();
      await running;
      return startRun(line);
    }
    restart = false;
    if (state.runs) queue = [];  // keys typed while the page loaded go to the first run
    state.ended = state.failed = false;
    state.endMessage = null;
    dos.hidden = true;
    frame.hidden = false;
    state.adapter = readAddress().adapter || state.adapter || 'vga';
    choice.value = state.adapter;
    state.line = line;
    writeAddress();
    replay = replayKeys(viewer.FS.readFile(path), line, state.colours);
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
    frame.hidden = true;
    dos.hidden = false;
    restartButton.focus();
  }

  function onKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    // Enter and Space on a button, link or box are its own.
    const control = event.target instanceof HTMLButtonElement ||
                    event.target instanceof HTMLAnchorElement || event.target instanceof HTMLInputElement;
    if (control && (event.key === 'Enter' || event.key === ' ')) return;
    const word = kKeyWords[event.key === ' ' ? kSpaceKey : event.key];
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

  // Swipes of one finger on the screen page on, as PgDn and PgUp; a second
  // finger makes it a pinch, which the browser zooms, and no swipe.
  let touchY = null;
  function onTouchStart(event) {
    touchY = event.touches.length === 1 ? event.touches[0].clientY : null;
  }
  function onTouchEnd(event) {
    if (touchY === null || event.touches.length) { touchY = null; return; }
    const dy = event.changedTouches[0].clientY - touchY;
    touchY = null;
    if (Math.abs(dy) > 40) press(dy < 0 ? kKeyWords.PageDown : kKeyWords.PageUp);
  }

  // The wheel as Up and Down, a line for every 40 pixels it scrolls (a
  // notch of most mice is 100, three lines).
  let wheelRest = 0;
  function onWheel(event) {
    if (event.ctrlKey) return;  // the browser's zoom
    event.preventDefault();
    const unit = event.deltaMode === 1 ? 40 / 3 : event.deltaMode === 2 ? 400 : 1;
    wheelRest += event.deltaY * unit;
    for (; wheelRest >= 40; wheelRest -= 40) press(kKeyWords.ArrowDown);
    for (; wheelRest <= -40; wheelRest += 40) press(kKeyWords.ArrowUp);
  }

  function makeKeyBar() {
    for (const [key, label, version] of kScreenKeys) {
      if (version && version !== config.version) continue;
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = key;
      button.textContent = label;
      button.hidden = key === 'Y' || key === 'N';
      button.addEventListener('click', () => press(kKeyWords[key]));
      keyBar.appendChild(button);
    }
  }

  function showPromptKeys(shown) {
    for (const button of keyBar.querySelectorAll('[data-key=Y], [data-key=N]')) button.hidden = !shown;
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
      viewer = await window[config.factory]({ showPicture, showRows, nextKeys, wasmBinary: wasm });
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
    const kept = stored();
    if (kept.colours) state.colours = kept.colours;
    startRun(readAddress().line || kept.line || 1);
  }

  function main() {
    window.addEventListener('keydown', onKey);
    window.addEventListener('resize', fit);
    // An address typed anew: its adapter and line (the line kept without one).
    window.addEventListener('hashchange', () => { if (viewer) startRun(readAddress().line || state.line); });
    // Another adapter keeps the top line.
    choice.addEventListener('change', () => {
      state.adapter = choice.value;
      writeAddress();
      canvas.focus();
      if (viewer) startRun(state.line);
    });
    makeKeyBar();
    frame.addEventListener('touchstart', onTouchStart, { passive: true });
    frame.addEventListener('touchend', onTouchEnd, { passive: true });
    frame.parentElement.addEventListener('wheel', onWheel, { passive: false });
    whole.addEventListener('change', () => { fit(); canvas.focus(); });
    fullButton.addEventListener('click', toggleFullScreen);
    document.addEventListener('fullscreenchange', fit);
    frame.addEventListener('click', () => { if (state.ended) press(0); });
    again.addEventListener('click', load);
    restartButton.addEventListener('click', () => { canvas.focus(); startRun(1); });
    canvas.focus();
    fit();
    load();
  }

  main();
})();
