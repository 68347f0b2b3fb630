// site.js — what a volume's page in a site of volumes adds to the page's
// search: the words looked for in every other volume of the work too
// (their texts, NAME/text.json, loaded at the first search), each volume
// they occur in listed below the bar with a link to its first find; the
// words go along to the volume opened from there. It reads the page (the
// search field, window.docweb) and changes nothing of it.
'use strict';
(function () {
  const nav = document.getElementById('volumes');
  const field = document.getElementById('find');
  if (!nav || !field) return;
  const current = Number(nav.dataset.volume);
  const kCarried = 'docweb-site:words';  // sessionStorage: the words for the volume opened next
  const panel = document.createElement('p');
  panel.id = 'elsewhere';
  panel.hidden = true;
  panel.setAttribute('aria-live', 'polite');
  document.getElementById('bar').after(panel);

  // What a test can look at: the finds in the other volumes, {volume,
  // count, line}, once the latest words were looked for.
  const site = window.docwebSite = { searching: false, finds: null };

  // The panel takes room from the screen: the page fits it anew on resize.
  function say(text) {
    const height = panel.hidden ? 0 : panel.offsetHeight;
    panel.hidden = text === null;
    if (text !== null) panel.replaceChildren(...[].concat(text));
    if ((panel.hidden ? 0 : panel.offsetHeight) !== height) window.dispatchEvent(new Event('resize'));
  }

  let list = null;          // the volumes, as volumes.json lists them
  const texts = new Map();  // a volume's number → its lines, once asked for

  function json(url) {
    return fetch(url).then(r => {
      if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
      return r.json();
    });
  }

  function volumes() {
    if (!list) list = json('../volumes.json').then(v => v.volumes, e => { list = null; throw e; });
    return list;
  }

  function linesOf(number, volume) {
    if (!texts.has(number)) {
      texts.set(number, json('../' + volume.text).catch(e => { texts.delete(number); throw e; }));
    }
    return texts.get(number);
  }

  // As the page's own search counts: letters in either case, finds that do
  // not overlap.
  function finds(lines, words) {
    let count = 0, line = 0;
    lines.forEach((text, i) => {
      const lower = text.toLowerCase();
      for (let at = lower.indexOf(words); at >= 0; at = lower.indexOf(words, at + words.length)) {
        if (!count) line = i + 1;
        ++count;
      }
    });
    return { count, line };
  }

  function show(found) {
    if (!found.length) return say('Not in the other volumes.');
    const parts = ['In the other volumes: '];
    found.forEach((f, i) => {
      const a = document.createElement('a');
      const view = window.docweb && window.docweb.reading ? 'text&' : '';
      a.href = '../' + f.page + '#' + view + 'line=' + f.line;
      a.textContent = 'Volume ' + f.volume + ' (' + f.count + ')';
      if (f.entry) a.title = f.entry;
      a.addEventListener('click', () => {
        try { sessionStorage.setItem(kCarried, field.value); } catch (e) { /* the link still leads there */ }
      });
      if (i) parts.push(' · ');
      parts.push(a);
    });
    say(parts);
  }

  let asked = 0;  // the latest search; an older one still loading gives way
  async function search() {
    const words = field.value.toLowerCase(), mine = ++asked;
    site.finds = null;
    if (!words) {
      say(null);
      site.searching = false;
      return;
    }
    site.searching = true;
    say('Searching the other volumes…');
    try {
      const all = await volumes();
      const found = [];
      await Promise.all(all.map(async (volume, k) => {
        if (k + 1 === current) return;
        const f = finds(await linesOf(k + 1, volume), words);
        if (f.count) found.push({ volume: k + 1, count: f.count, line: f.line, page: volume.page, entry: volume.entry });
      }));
      if (mine !== asked) return;
      found.sort((a, b) => a.volume - b.volume);
      site.finds = found.map(f => ({ volume: f.volume, count: f.count, line: f.line }));
      show(found);
    } catch (error) {
      if (mine === asked) say('The other volumes cannot be searched: ' + error.message);
    }
    if (mine === asked) site.searching = false;
  }

  // Words brought from another volume: searched here once the page holds
  // its document (its own search needs it), so both searches show them.
  function takeCarried() {
    let words = null;
    try {
      words = sessionStorage.getItem(kCarried);
      sessionStorage.removeItem(kCarried);
    } catch (e) { /* no storage: nothing was carried */ }
    if (!words) return;
    field.value = words;
    const ready = () => window.docweb && (window.docweb.runs > 0 || window.docweb.loadFailed);
    const wait = setInterval(() => {
      if (!ready()) return;
      clearInterval(wait);
      field.dispatchEvent(new Event('input'));
    }, 50);
  }

  field.addEventListener('input', search);
  takeCarried();
})();
