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
  const reader = document.getElementById('reader');
  const viewButton = document.getElementById('view');
  const findField = document.getElementById('find');
  const found = document.getElementById('found');
  const offer = document.getElementById('offer');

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
    textPending: false, firstTextMs: null,  // rows not laid out yet; when the first were
    reading: false,  // the reading view instead of the DOS screen
    lines: null,     // the document's lines as the viewer reads them, as text
    matches: [], match: -1,  // the search's finds: {line, at}, and the one shown
  };

  let viewer = null;       // the module
  let original = null;     // the document's bytes as loaded
  let queue = [];          // key words typed, not yet handed over
  let replay = [];         // keys the page presses for the reader: the colours and place kept
  let lastShown = null;    // the place and colours at the viewer's last wait with nothing to do
  let pendingTop = null;   // a top line to move to once the viewer waits with nothing to do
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
    if (!restart) readRows();  // the text of the screen the keys leave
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
      wantRows();
      if (mayHaveSaved) offerSavedCopy();
      if (!restart && !queue.length && !replay.length) {
        lastShown = shown;
        if (pendingTop !== null) replay.push(...movingKeys(shown.topLine, pendingTop));
        pendingTop = null;
      }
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
      else if (part === 'text') place.reading = true;
      else if (line) place.line = Math.max(1, Math.min(Number(line[1]), 1e6));
    }
    return place;
  }

  function writeAddress() {
    history.replaceState(null, '', '#' + (state.reading ? 'text' : state.adapter) +
                                   (state.line > 1 ? '&line=' + state.line : ''));
  }

  function stored() {
    try { return JSON.parse(localStorage.getItem(kStorageKey)) || {}; } catch (e) { return {}; }
  }

  function keepPlace(shown) {
    const colours = { background: shown.background, text: shown.text };
    if (state.reading) return;  // the reading view has the place
    if (shown.topLine === state.line && state.colours &&
        state.colours.background === colours.background && state.colours.text === colours.text) return;
    state.line = shown.topLine;
    state.colours = colours;
    storePlace();
  }

  function storePlace() {
    writeAddress();
    try {
      localStorage.setItem(kStorageKey, JSON.stringify({ line: state.line, colours: state.colours }));
    } catch (e) { /* no storage here (a private window, say): the address still tells */ }
  }

  // The keys that bring a fresh run to the colours and the top line kept:
  // F7 and F8 as often as the cycle needs from the colours the file starts
  // with, then the place as Down pressed line - 1 times would reach it (as
  // PgDn for each whole page: the same page, clamped the same way).
  function replayKeys(line, colours) {
    const keys = [];
    if (colours) {
      const at = config.colourAt, file = at ? viewer.FS.readFile(path) : null;
      const start = at && file.length > at + 1 ? { background: file[at], text: file[at + 1] }
                                               : { background: 0x00, text: 0x3F };
      const steps = (from, to) => {
        const a = kColourCycle.indexOf(from), b = kColourCycle.indexOf(to);
        return a < 0 || b < 0 ? 0 : (b - a + 16) % 16;
      };
      for (let i = steps(start.text, colours.text); i > 0; --i) keys.push(kKeyWords.F7);
      for (let i = steps(start.background, colours.background); i > 0; --i) keys.push(kKeyWords.F8);
    }
    return keys.concat(movingKeys(1, line));
  }

  // The keys that move the viewer's top line from `from` to `to`: as many
  // Downs (or Ups) as lines between, a PgDn (PgUp) for each whole page of
  // them, which shows the same page and stops at the same edge.
  function movingKeys(from, to) {
    const keys = [], rows = kPageRows[state.adapter], n = Math.abs(to - from);
    const [page, line] = to > from ? [kKeyWords.PageDown, kKeyWords.ArrowDown]
                                   : [kKeyWords.PageUp, kKeyWords.ArrowUp];
    for (let i = Math.floor(n / rows); i > 0; --i) keys.push(page);
    for (let i = n % rows; i > 0; --i) keys.push(line);
    return keys;
  }

  // The viewer's screen to top line `line`, or as near as Down gets.
  function moveViewer(line) {
    if (!running || state.ended) return;
    pendingTop = line;
    if (!waiting || !state.idle || !lastShown) return;  // done at the next wait
    replay.push(...movingKeys(lastShown.topLine, line));
    pendingTop = null;
    handOver();
  }

  // The document's lines as the viewer indexes them, each as the text its
  // cells and glyphs draw (tabs kept): from the document's own bytes.
  function documentLines(bytes) {
    let text = bytes.subarray(config.textAt);
    const old = config.version === 110, end = old ? 13 : 0;
    if (old) text = text.subarray(0, 65535);  // what 1.10 reads of a longer text
    const starts = [0], most = old ? 2499 : 7000;
    for (let i = 0; i < text.length && starts.length < most; ++i) {
      if (old ? text[i] === 13 && text[i + 1] === 10 : text[i] === 0) starts.push(i + (old ? 2 : 1));
    }
    if (!old) starts.pop();  // the entry behind the last line end is no line
    const lead = b => b >= 0xA1 && b <= 0xF0;
    return starts.map(from => {
      let line = '';
      for (let i = from; i < text.length && text[i] !== end;) {
        const b = text[i], next = text[i + 1];
        if (lead(b) && i + 1 < text.length && next !== end && (old || lead(next))) {
          const glyph = lead(next) ? config.glyphs[(b - 0xA1) * 80 + next - 0xA1] : null;
          line += glyph || '\uFFFD';
          i += 2;
        } else {
          line += config.cells[b] || '\uFFFD';
          i += 1;
        }
      }
      return line;
    });
  }

  // The lines, made when search or the reading view first needs them.
  function textLines() {
    if (!state.lines && original) state.lines = documentLines(original);
    return state.lines;
  }

  // Search in the whole text: every place the words occur (letters in
  // either case), and each in turn brought to the top of the view.
  function search() {
    const query = findField.value.toLowerCase();
    state.matches = [];
    state.match = -1;
    if (query && textLines()) {
      state.lines.forEach((text, i) => {
        const lower = text.toLowerCase();
        for (let at = lower.indexOf(query); at >= 0; at = lower.indexOf(query, at + query.length))
          state.matches.push({ line: i + 1, at });
      });
    }
    found.textContent = !query ? '' : state.matches.length ? state.matches.length + ' found' : 'not found';
  }

  function showMatch(step) {
    if (state.match < 0 && state.matches.length) search();
    const n = state.matches.length;
    if (!n) return;
    if (state.match < 0) {  // the first at or after the top line, or the last before it
      const next = state.matches.findIndex(m => m.line >= state.line);
      state.match = step > 0 ? (next < 0 ? 0 : next) : ((next < 0 ? n : next) - 1 + n) % n;
    } else {
      state.match = (state.match + step + n) % n;
    }
    const line = state.matches[state.match].line;
    found.textContent = (state.match + 1) + ' of ' + n;
    if (state.reading) return scrollToLine(line, true);
    // Which of the line's finds it is, to mark it on the screen.
    let nth = 0;
    for (let i = state.match - 1; i >= 0 && state.matches[i].line === line; --i) ++nth;
    toMark = { line, nth, query: findField.value.toLowerCase() };
    moveViewer(line);
  }

  // The find shown, selected in the text layer once its row is there.
  let toMark = null;
  function markFind() {
    const row = toMark && rowsLayer.children[toMark.line - state.line];
    if (!row || toMark.line < state.line) return;
    const text = row.textContent.toLowerCase();
    let at = -1;
    for (let i = 0; i <= toMark.nth; ++i) at = text.indexOf(toMark.query, at + 1);
    if (at < 0) return;
    const range = document.createRange(), walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    let start = at, end = at + toMark.query.length;
    for (let node; (node = walker.nextNode());) {
      const n = node.length;
      if (start >= 0 && start <= n) { range.setStart(node, start); start = -1; }
      if (end <= n) { range.setEnd(node, end); break; }
      if (start >= 0) start -= n;
      end -= n;
    }
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    toMark = null;
  }

  // The reading view: the text in the browser's fonts. A line with box
  // drawing, or with columns kept by tabs or runs of blanks inside it, is a
  // table's line and stays whole, in a monospace font made small enough to
  // fit; every other line is prose and wraps.
  function isTableLine(text) {
    return /[\u2500-\u259F]/.test(text) || /\S(\t|   )+\S/.test(text);
  }

  function columnsOf(text) {  // tabs to the next multiple of 8
    let out = '';
    for (const ch of text) out += ch === '\t' ? ' '.repeat(8 - out.length % 8) : ch;
    return out;
  }

  let lineElements = [];
  function buildReader() {
    if (lineElements.length || !textLines()) return;
    const fresh = document.createDocumentFragment();
    state.lines.forEach((text, i) => {
      const p = document.createElement('p');
      p.dataset.line = i + 1;
      if (isTableLine(text)) {
        p.className = 'fixed';
        p.textContent = columnsOf(text);
      } else {
        p.textContent = text;
      }
      lineElements.push(p);
      fresh.appendChild(p);
    });
    reader.replaceChildren(fresh);
  }

  function fitTableLines() {
    if (!state.reading) return;
    const room = reader.clientWidth - parseFloat(getComputedStyle(reader).paddingLeft) * 2;
    const base = parseFloat(getComputedStyle(reader).fontSize);
    measure.font = '100px monospace';
    for (const p of reader.querySelectorAll('.fixed')) {
      const em = measure.measureText(p.textContent).width / 100;
      p.style.fontSize = Math.min(base, Math.floor(room / Math.max(em, 1) * 100) / 100) + 'px';
    }
  }

  function scrollToLine(line, mark) {
    const p = lineElements[Math.min(Math.max(line, 1), lineElements.length) - 1];
    if (!p) return;
    window.scrollTo(0, line <= 1 ? 0 : p.getBoundingClientRect().top + window.scrollY);
    if (mark) {
      for (const old of reader.querySelectorAll('.found')) old.classList.remove('found');
      p.classList.add('found');
    }
    state.line = Number(p.dataset.line);
    storePlace();
  }

  // The top line of the reading view: the first whose bottom lies below the
  // window's top.
  function readingTopLine() {
    let low = 0, high = lineElements.length - 1;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (lineElements[mid].getBoundingClientRect().bottom > 1) high = mid;
      else low = mid + 1;
    }
    return low + 1;
  }

  let scrollPending = false;
  function onScroll() {
    if (!state.reading || scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      const line = readingTopLine();
      if (line !== state.line) { state.line = line; storePlace(); }
    });
  }

  function setView(reading) {
    if (reading && !textLines()) return;
    const line = state.line;
    state.reading = reading;
    offer.hidden = true;
    document.body.classList.toggle('reading', reading);
    reader.hidden = !reading;
    viewButton.textContent = reading ? 'DOS view' : 'Reading view';
    if (reading) {
      buildReader();
      fitTableLines();
      scrollToLine(line, false);
    } else {
      window.scrollTo(0, 0);
      fit();
      writeAddress();
      moveViewer(line);
      canvas.focus();
    }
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
  // the place on the screen; characters of one width go in one span. The
  // browser's monospace font draws every single-width character alike and
  // its CJK font every double-width one: one of each is measured (each
  // character measured would cost a font lookup apiece on the first page).
  const doubtfulCells = new Set(config.doubtfulCells), doubtfulGlyphs = new Set(config.doubtfulGlyphs);
  const kGlyphCell = 0x8000, kRightHalf = 0xFFFE, kUnknownCell = 0xFFFF;
  const measure = document.createElement('canvas').getContext('2d');
  const widths = [];  // by cells: the width in em

  function widthEm(ch, cells) {
    if (widths[cells] === undefined) {
      measure.font = '100px ' + getComputedStyle(rowsLayer).fontFamily;
      widths[cells] = Math.round(measure.measureText(cells === 1 ? 'M' : ch).width) / 100;
    }
    return widths[cells];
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
      const em = widthEm(ch, cells), k = cells + '/' + doubt;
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
  // The rows of a picture are read from the waiting viewer once the
  // picture has been painted (the first page waits for nothing), or at once
  // when keys are about to change the screen.
  let rowsWanted = false, rowsAsked = false;
  function wantRows() {
    rowsWanted = state.textPending = true;
    if (rowsAsked) return;
    rowsAsked = true;  // a run that ended meanwhile leaves them wanted for the next wait
    requestAnimationFrame(() => setTimeout(() => { rowsAsked = false; readRows(); }));
  }

  function readRows() {
    if (!rowsWanted || !waiting) return;
    rowsWanted = false;
    viewer._ReadScreenRows();  // calls showRows
  }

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
    state.textPending = false;
    if (toMark && waiting && !replay.length && !queue.length && pendingTop === null) markFind();
    if (state.firstTextMs === null) state.firstTextMs = Math.round(performance.now());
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
    replay = replayKeys(line, state.colours);
    lastShown = pendingTop = null;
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
    if (state.reading || event.target === findField) return;  // the browser's own keys there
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
    if (event.ctrlKey || state.reading) return;  // the browser's zoom; the reading view's scroll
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
  let progressShown = false;
  function showProgress() {
    if (progressShown) return;  // once a frame
    progressShown = true;
    requestAnimationFrame(() => { progressShown = false; sayProgress(); });
  }

  function sayProgress() {
    if (state.loadFailed || viewer) return;  // the reason stays; so does the page once loaded
    const parts = [];
    for (const [what, p] of Object.entries(loaded))
      parts.push(what + ' ' + kib(p.got) + (p.total ? ' of ' + kib(p.total) : ''));
    say('Loading ' + parts.join(', ') + '…');
  }

  // The module's file, its bytes counted as they pass to the compiler.
  async function fetchCounted(url, what, type) {
    const response = await fetch(url);
    if (!response.ok) throw new Error('cannot load ' + decodeURIComponent(url) + ' (' + response.status + ')');
    loaded[what] = { got: 0, total: Number(response.headers.get('Content-Length')) || 0 };
    showProgress();
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, out) { loaded[what].got += chunk.length; showProgress(); out.enqueue(chunk); },
    }));
    return new Response(counted, { headers: { 'Content-Type': type } });
  }

  // The module's options: its bytes from the single file, or from the
  // folder compiled while they come.
  function moduleOptions(failed) {
    const options = { showPicture, showRows, nextKeys };
    if (config.moduleBase64) {
      options.wasmBinary = fromBase64(config.moduleBase64);
      return options;
    }
    const wasm = fetchCounted(config.moduleUrl, 'module', 'application/wasm');
    options.instantiateWasm = (imports, done) => {
      wasm.then(r => WebAssembly.instantiateStreaming(r, imports))
          .then(got => done(got.instance, got.module), failed);
      return {};
    };
    return options;
  }

  // The document, its bytes counted as they come (no stream to pass them
  // through: the module's compiling keeps the page busy meanwhile).
  async function loadDocument() {
    if (config.documentBase64) return fromBase64(config.documentBase64);
    const response = await fetch(config.documentUrl);
    if (!response.ok) throw new Error('cannot load ' + decodeURIComponent(config.documentUrl) + ' (' + response.status + ')');
    const count = loaded.document = { got: 0, total: Number(response.headers.get('Content-Length')) || 0 };
    const reader = response.body.getReader(), chunks = [];
    for (let chunk; !(chunk = await reader.read()).done;) {
      chunks.push(chunk.value);
      count.got += chunk.value.length;
      showProgress();
    }
    const bytes = new Uint8Array(count.got);
    chunks.reduce((at, c) => (bytes.set(c, at), at + c.length), 0);
    return bytes;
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
      let failed;
      const failure = new Promise((_, reject) => { failed = reject; });
      const documentBytes = loadDocument();  // asked for first: the module's start takes a while
      const module = window[config.factory](moduleOptions(failed));
      const [made, bytes] = await Promise.all([Promise.race([module, failure]), documentBytes]);
      viewer = made;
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
    setTimeout(() => offerOriginal(original));  // after the first page
    const kept = stored(), place = readAddress();
    if (kept.colours) state.colours = kept.colours;
    startRun(place.line || kept.line || 1);
    if (place.reading) setView(true);
    else if (matchMedia('(max-width: 600px)').matches) offer.hidden = false;
  }

  function main() {
    window.addEventListener('keydown', onKey);
    new ResizeObserver(fit).observe(frame.parentElement);  // the window, or the bar growing
    // An address typed anew: its view, adapter and line (the line kept
    // without one).
    window.addEventListener('hashchange', () => {
      if (!viewer) return;
      const place = readAddress();
      if (place.reading) {
        if (place.line) state.line = place.line;
        if (state.reading) scrollToLine(state.line, false);
        else setView(true);
        return;
      }
      if (state.reading) setView(false);
      startRun(place.line || state.line);
    });
    window.addEventListener('scroll', onScroll, { passive: true });
    window.addEventListener('resize', fitTableLines);
    viewButton.addEventListener('click', () => setView(!state.reading));
    document.getElementById('offer-text').addEventListener('click', () => setView(true));
    findField.addEventListener('input', search);
    findField.addEventListener('keydown', event => {
      if (event.key === 'Enter') { event.preventDefault(); showMatch(event.shiftKey ? -1 : 1); }
    });
    document.getElementById('find-next').addEventListener('click', () => showMatch(1));
    document.getElementById('find-previous').addEventListener('click', () => showMatch(-1));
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
