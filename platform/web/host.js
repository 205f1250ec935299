// SPDX-License-Identifier: MIT
// The page's side of the web host, as Module.qm: the game's clock, which stops while the
// game is paused; the waits the program's sleeps become, which a key or a pause ends
// early; the typed keys; the canvas; the speaker as square waves on the audio clock; the
// record in IndexedDB under a lock shared by the page's tabs, and the page's other files
// in memory; a replay given to the page, played instead of a game. The page (index.html)
// listens through Module.qm.on(...) and never reaches into the game.
Module.qm = (function () {
  // A notice is {kind, text}: kind "store" once, when a damaged store was set aside;
  // kind "lock" while the game waits for another tab's hold on the record, "" at its end.
  const listeners = { pause: [], resume: [], show: [], tone: [], end: [], replay: [],
                      notice: [] };
  // The program's end is told to a listener that comes after it, too: a program that
  // cannot start ends while the page's own script is still to run.
  let endStatus = null;
  function tell(what, detail) {
    if (what === 'end') endStatus = detail;
    for (const f of listeners[what]) f(detail);
  }

  // --- the clock: seconds since the program began, less the time spent paused
  let origin = performance.now();
  let pausedAt = null;
  let pausedTotal = 0;
  let running = false;
  // A playback takes no keys but Pause, and Escape, which asks the program to stop.
  let playingReplay = false;
  let stopAsked = false;
  function hostNow() {
    return ((pausedAt === null ? performance.now() : pausedAt) - origin - pausedTotal) / 1000;
  }

  // --- waits: a timer or a key ends the one in progress; a wait of no end (for a key,
  // with nothing blinking) has no timer at all
  let wake = null;
  function wakeUp() {
    const w = wake;
    wake = null;
    if (w) w();
  }
  // A message to ourselves gives the browser its turn without the 4 ms a chain of
  // zero timeouts costs, which a busy loop of a hundred thousand passes would feel.
  const channel = new MessageChannel();
  let turnTaken = null;
  channel.port1.onmessage = () => { const r = turnTaken; turnTaken = null; if (r) r(); };
  function wait(seconds) {
    if (seconds <= 0) {
      return new Promise((resolve) => { turnTaken = resolve; channel.port2.postMessage(0); });
    }
    return new Promise((resolve) => {
      // A browser takes a timer past 2^31 - 1 ms for one of none; the program waits
      // again when this one ends early.
      const timer = seconds === Infinity ? 0
        : setTimeout(() => { if (wake === done) wakeUp(); }, Math.min(seconds * 1000, 0x7fffffff));
      function done() { clearTimeout(timer); resolve(); }
      wake = done;
    });
  }

  // --- pause: a hidden page or a lost focus holds the game until a key
  let resumed = null;
  function pause() {
    if (!running || pausedAt !== null) return;
    pausedAt = performance.now();
    silence();
    tell('pause');
    wakeUp();
  }
  function resume() {
    if (pausedAt === null) return;
    pausedTotal += performance.now() - pausedAt;
    pausedAt = null;
    sound();
    tell('resume');
    const r = resumed;
    resumed = null;
    if (r) r();
  }
  document.addEventListener('visibilitychange', () => { if (document.hidden) pause(); });
  window.addEventListener('blur', pause);

  // --- keys: key texts of one or two bytes, oldest first
  const keys = [];
  const modifierOnly = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
                                'NumLock', 'ScrollLock', 'Fn', 'OS']);
  // The game's key text for a browser's key name ("a", "Enter", "é"), null for none.
  function keyText(key, shortcut) {
    const sp = stackSave();
    const name = stackAlloc(64);
    const out = stackAlloc(2);
    stringToUTF8(key, name, 64);
    const length = Module['_qm_key_text'](name, shortcut ? 1 : 0, out);
    const text = length ? Array.from(HEAPU8.subarray(out, out + length)) : null;
    stackRestore(sp);
    return text;
  }
  function textOf(event) {
    return keyText(event.key, (event.ctrlKey || event.metaKey) &&
                              !(event.getModifierState && event.getModifierState('AltGraph')));
  }
  // Typing a key text from the page's own buttons (the on-screen keys), as bytes.
  function type(bytes) {
    startAudio();
    if (pausedAt !== null) { resume(); return; }
    if (playingReplay) return;
    keys.push(bytes);
    wakeUp();
  }
  // Text the system's keyboard typed into the page's text field, a key for each
  // character the game has one for.
  function typeText(text) {
    for (const character of text) {
      const bytes = keyText(character, false);
      if (bytes) type(bytes);
    }
  }
  // The page's Stop button, for a screen with no Escape: stops a playback, held or not.
  function stopPlayback() {
    if (!playingReplay || !running) return;
    stopAsked = true;
    if (pausedAt !== null) resume();
    wakeUp();
  }
  // The page's Pause button: as the Pause key.
  function togglePause() {
    startAudio();
    if (pausedAt === null) pause(); else resume();
  }
  function onKeyDown(event) {
    // The page's text field hands its keys over itself (see typeText).
    if (event.target && event.target.dataset && 'ownKeys' in event.target.dataset) return;
    handleKey(event);
  }
  function handleKey(event) {
    if (!running || modifierOnly.has(event.key)) return;
    startAudio();
    if (event.key === 'Pause') {
      event.preventDefault();
      if (pausedAt === null) pause(); else resume();
      return;
    }
    if (pausedAt !== null) {
      // The key that ends a pause is the page's; the game never sees it.
      event.preventDefault();
      resume();
      return;
    }
    if (playingReplay) {
      if (event.key === 'Escape') {
        event.preventDefault();
        stopAsked = true;
        wakeUp();
      }
      return;
    }
    const text = textOf(event);
    if (text === null) return;
    event.preventDefault();
    keys.push(text);
    wakeUp();
  }
  document.addEventListener('keydown', onKeyDown);
  function takeKey(out) {
    const text = keys.shift();
    if (!text) return 0;
    HEAPU8.set(text, out);
    return text.length;
  }

  // --- the canvas, drawn only when the game's screen changed, sharp at any size, from the
  // raster of the screen's mode (320x200 in graphics, 360x400 in the text mode)
  let image = null;
  let firstShow = null;
  let started = null;      // when the program began, for the page benchmark's account
  // The picture's pixels are scaled by the program (sharp_picture.cpp), into its memory,
  // where the canvas takes them from. Its memory may grow, which leaves a view of the
  // old one empty: each is taken anew where it is used.
  function programScaler() {
    let self = 0;
    let output = null;
    let size = null;
    const instance = () => {
      if (!self) self = Module['_qm_picture_new']();
      return self;
    };
    return {
      resize(width, height) {
        Module['_qm_picture_resize'](instance(), width, height);
        size = { width, height };
        output = null;
      },
      frame(width, height) {
        const at = Module['_qm_picture_frame'](instance(), width, height);
        return HEAPU8.subarray(at, at + width * height * 4);
      },
      draw(whole) {
        const runs = Module['_qm_picture_draw'](instance(), whole ? 1 : 0);
        const at = Module['_qm_picture_rows'](self) >> 2;
        return HEAP32.slice(at, at + runs * 2);
      },
      output() {
        const at = Module['_qm_picture_output'](self);
        if (!output || output.data.buffer !== HEAPU8.buffer || output.data.byteOffset !== at) {
          output = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at,
                                                       size.width * size.height * 4),
                                 size.width, size.height);
        }
        return output;
      },
    };
  }
  // Sized and ready before the program starts, so that its first frame is only drawn.
  const picture = QmSharpCanvas(document.getElementById('screen'), programScaler());
  function show(rgba, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      image = new ImageData(width, height);
    }
    image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    picture.draw(image);
    if (firstShow === null) {
      firstShow = performance.now();
      // The title is out: the store is opened behind it, for when the record is wanted.
      setTimeout(openStore, 0);
    }
    tell('show', hostNow());
  }

  // --- sound: the PIT's square waves, started at the tone's own start on the audio
  // clock (never "now", or frames would stretch), the context running only while tones
  // sound: an idle AudioContext alone costs a browser several percent of a core
  // The window's loudness: a square wave peaking at a quarter of full scale at 100,
  // softer by the square of the volume.
  const kLevel = 0.25;
  const kLead = 0.03;      // seconds between scheduling a tone and the audio clock's "now"
  const kResync = 0.05;    // the clocks may part this far before the tones are re-anchored
  const kQuiet = 2.0;      // seconds of silence before the context is suspended
  let audio = null;
  let gain = null;
  let offset = null;       // audio clock minus host clock
  let muted = false;
  let volume = 100;        // 0 to 100
  let quietTimer = 0;
  // Whether the context should run. Its state changes only when a resume() or suspend()
  // completes, which may be long after it was asked for; asked again by the state, a
  // suspend could be skipped while a resume is on its way and the context run forever.
  let audioWanted = false;
  let tones = [];          // {start, end, frequency, oscillator}, host seconds
  function startAudio() {
    if (audio || typeof AudioContext === 'undefined') return;
    audio = new AudioContext();
    gain = audio.createGain();
    gain.gain.value = level();
    gain.connect(audio.destination);
    audio.suspend();
    audioWanted = false;
    sound();
  }
  function play(t, now) {
    if (!audioWanted) {
      audioWanted = true;
      audio.resume();
    }
    const want = audio.currentTime + kLead - now;
    if (offset === null || Math.abs(want - offset) > kResync) offset = want;
    const from = Math.max(t.start, now) + offset;
    const to = t.end + offset;
    if (to <= from) return;
    const o = audio.createOscillator();
    o.type = 'square';
    o.frequency.value = t.frequency;
    o.connect(gain);
    o.start(from);
    o.stop(to);
    t.oscillator = o;
  }
  function soundingUntil() { return tones.reduce((m, t) => Math.max(m, t.end), -Infinity); }
  function settle() {
    clearTimeout(quietTimer);
    if (!audio) return;
    const left = soundingUntil() + kQuiet - hostNow();
    if (left <= 0 || muted || pausedAt !== null) {
      if (audioWanted) {
        audioWanted = false;
        audio.suspend();
      }
      offset = null;
      return;
    }
    quietTimer = setTimeout(settle, left * 1000);
  }
  // Plays what of the schedule is still to come (after a pause, unmuting, a first key).
  function sound() {
    const now = hostNow();
    tones = tones.filter((t) => t.end > now);
    if (audio && !muted && pausedAt === null) {
      for (const t of tones) if (!t.oscillator) play(t, now);
    }
    settle();
  }
  function silence() {
    for (const t of tones) {
      if (t.oscillator) { t.oscillator.onended = null; t.oscillator.stop(); t.oscillator = null; }
    }
    settle();
  }
  function tone(start, end, frequency) {
    const now = hostNow();
    tones = tones.filter((t) => t.end > now);
    const t = { start, end, frequency, oscillator: null };
    tones.push(t);
    if (audio && !muted && pausedAt === null) play(t, now);
    settle();
    tell('tone', { start, end, frequency });
  }
  function stopFrom(at) {
    for (const t of tones) {
      if (t.end <= at) continue;
      t.end = Math.max(at, t.start);
      if (t.oscillator) {
        t.oscillator.stop(Math.max(t.end + offset, audio.currentTime));
      }
    }
    tones = tones.filter((t) => t.end > t.start);
    settle();
  }
  function level() { return kLevel * (volume / 100) * (volume / 100); }
  function setVolume(v) {
    volume = Math.min(100, Math.max(0, Math.round(Number(v) || 0)));
    if (gain) gain.gain.value = level();
  }
  function setMuted(on) {
    muted = on;
    if (on) silence(); else sound();
  }

  // --- the record, kept in IndexedDB where the page kept it before: database "/save",
  // its object store "FILE_DATA", the entry "/save/BrickDat.brk" with the file's bytes in
  // `contents`, so that a best score set by an earlier page is found again. The title
  // needs none of it: the store is opened once the first picture is out, and the program
  // waits for it only when it first opens the record (at "3", or after a game).
  const kStore = '/save';
  const kStoreVersion = 21;
  const kFiles = 'FILE_DATA';
  const kFileMode = 0o100644;   // what a plain file's entry says it is
  const kStoredNames = new Set(['BrickDat.brk']);
  let storeOpening = null;      // resolves to the database, or null where none can be had
  let setAside = [];            // what was found damaged and kept under another name
  const keyOf = (name) => `${kStore}/${name}`;
  const isFileEntry = (entry) => entry !== null && typeof entry === 'object' &&
    (entry.mode & 0o170000) === 0o100000 && entry.contents instanceof Uint8Array;
  function asked(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = (event) => { event.preventDefault(); reject(request.error); };
    });
  }
  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = transaction.onerror = (event) => {
        if (event) event.preventDefault();
        reject(transaction.error || new Error('the store refused the write'));
      };
    });
  }
  // The moment a thing was set aside, in its name: "2027-01-02 22:30:05".
  const stamp = () => new Date().toISOString().slice(0, 19).replace('T', ' ');
  function openAt(version) {
    const request = indexedDB.open(kStore, version);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(kFiles)) db.createObjectStore(kFiles);
    };
    return asked(request).then((db) => {
      // Another tab setting a damaged store aside needs this one closed; it is opened
      // again when next wanted.
      db.onversionchange = () => { db.close(); storeOpening = null; };
      return db;
    });
  }
  // A database the page cannot use (another version, no object store of ours) is copied
  // whole, every object store with its keys, under a name of its own, then deleted.
  async function setAsideDatabase(why) {
    const old = await asked(indexedDB.open(kStore));
    const name = `${kStore} (set aside ${stamp()})`;
    const stores = [];
    for (const storeName of old.objectStoreNames) {
      const store = old.transaction(storeName).objectStore(storeName);
      const [keys, values] = await Promise.all([asked(store.getAllKeys()), asked(store.getAll())]);
      stores.push({ storeName, keyPath: store.keyPath, autoIncrement: store.autoIncrement,
                    keys, values });
    }
    old.close();
    const copy = indexedDB.open(name, 1);
    copy.onupgradeneeded = () => {
      for (const s of stores) {
        copy.result.createObjectStore(s.storeName, s.keyPath === null
          ? { autoIncrement: s.autoIncrement }
          : { keyPath: s.keyPath, autoIncrement: s.autoIncrement });
      }
    };
    const kept = await asked(copy);
    if (stores.length) {
      const transaction = kept.transaction(stores.map((s) => s.storeName), 'readwrite');
      for (const s of stores) {
        const store = transaction.objectStore(s.storeName);
        s.values.forEach((value, i) => {
          if (s.keyPath === null) store.put(value, s.keys[i]); else store.put(value);
        });
      }
      await finished(transaction);
    }
    kept.close();
    await asked(indexedDB.deleteDatabase(kStore));
    setAside.push(`its store was ${why}, and is kept as "${name}"`);
  }
  // An entry of the record that is no file (a folder in its place) is moved aside.
  async function setAsideEntry(db, name, entry) {
    const key = `${keyOf(name)} (set aside ${stamp()})`;
    const transaction = db.transaction(kFiles, 'readwrite', { durability: 'strict' });
    transaction.objectStore(kFiles).put(entry, key);
    transaction.objectStore(kFiles).delete(keyOf(name));
    await finished(transaction);
    setAside.push(`its ${name} was no file, and is kept as "${key}"`);
  }
  async function openStoreNow() {
    if (typeof indexedDB === 'undefined') return null;
    let db = null;
    let why = null;
    try {
      db = await openAt(kStoreVersion);
      if (!db.objectStoreNames.contains(kFiles)) {
        db.close();
        db = null;
        why = 'without its files';
      }
    } catch (error) {
      if (!error || error.name !== 'VersionError') throw error;
      why = 'of another version';
    }
    if (why) {
      await setAsideDatabase(why);
      db = await openAt(kStoreVersion);
    }
    for (const name of kStoredNames) {
      const entry = await asked(db.transaction(kFiles).objectStore(kFiles).get(keyOf(name)));
      if (entry !== undefined && !isFileEntry(entry)) await setAsideEntry(db, name, entry);
    }
    return db;
  }
  // Opened once, and set right by one tab at a time: two tabs finding one damaged store
  // set it aside once.
  function openStore() {
    if (storeOpening) return storeOpening;
    const open = () => openStoreNow().catch((error) => {
      console.warn('Quillenmarsh: the stored best score cannot be kept', error);
      return null;
    });
    storeOpening = (navigator.locks ? navigator.locks.request('quillenmarsh store', open)
                                    : open()).then((db) => {
      if (setAside.length) tell('notice', { kind: 'store', text: setAside.join('; ') });
      setAside = [];
      return db;
    });
    return storeOpening;
  }
  // The stored bytes of a file the page keeps, or null for none.
  async function readStored(name) {
    const db = await openStore();
    if (!db) return null;
    const entry = await asked(db.transaction(kFiles).objectStore(kFiles).get(keyOf(name)));
    return isFileEntry(entry) ? entry.contents : null;
  }
  // True once the bytes are in the store to stay.
  async function writeStored(name, bytes) {
    const db = await openStore();
    if (!db) return false;
    try {
      const transaction = db.transaction(kFiles, 'readwrite', { durability: 'strict' });
      transaction.objectStore(kFiles).put({ timestamp: new Date(), mode: kFileMode,
                                            contents: bytes }, keyOf(name));
      await finished(transaction);
      return true;
    } catch (error) {
      console.warn('Quillenmarsh: the best score cannot be stored', error);
      return false;
    }
  }

  // --- the record's lock, across every tab of the page's origin: a game takes it to read
  // the record again and write it only if still beaten. A tab that closes lets go of it.
  const heldLocks = new Map();  // name -> the function that lets go
  function tryLock(name) {
    if (!navigator.locks) return Promise.resolve(2);
    return new Promise((resolve) => {
      navigator.locks.request(`quillenmarsh ${keyOf(name)}`, { ifAvailable: true }, (lock) => {
        if (!lock) { resolve(1); return undefined; }
        resolve(0);
        return new Promise((release) => heldLocks.set(name, release));
      }).catch(() => resolve(2));
    });
  }
  function unlock(name) {
    const release = heldLocks.get(name);
    heldLocks.delete(name);
    if (release) release();
  }

  // --- the page's other files, in memory: the title picture, fetched beside the page as
  // soon as this script runs, and a replay given to the page (below).
  const pageFiles = new Map();  // path -> promise of its bytes, or of null
  function fetched(url, options) {
    return fetch(url, options)
      .then((response) => (response.ok ? response.arrayBuffer() : null))
      .then((buffer) => (buffer ? new Uint8Array(buffer) : null), () => null);
  }
  pageFiles.set('/data/Bricks.efx', fetched('Bricks.efx'));
  // The bytes of the last file asked for, until the program copies them out.
  let fileBytes = null;
  function keep(bytes) {
    fileBytes = bytes;
    return bytes ? bytes.length : -1;
  }
  function takeFile(out) {
    if (fileBytes) HEAPU8.set(fileBytes, out);
    fileBytes = null;
  }

  // --- a replay given to the page: one the player picked, handed over the page's reload
  // in sessionStorage, a link's (#run=, see run_link.js), or ?replay=NAME, a file beside
  // the page. NAME is a plain file name, so that nothing else the server has is reachable
  // through it. The program is started as "--replay /given/NAME" and reads the replay's
  // bytes through the web host's files (web_files.cpp), which ask for them here
  // (pageFile): they live only in the page's memory, and the playback's record with them,
  // never in the store. Whatever hands the page a replay puts it in `given` before the
  // program starts.
  const kPicked = 'quillenmarsh-picked-replay';
  const kPlainName = /^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$/;
  let given = null;        // {name, bytes}, {name, link} or {name, url}
  let refusal = null;      // why ?replay= names nothing the page may fetch
  try {
    const bytes = sessionStorage.getItem(kPicked);
    const name = sessionStorage.getItem(kPicked + '-name');
    sessionStorage.removeItem(kPicked);
    sessionStorage.removeItem(kPicked + '-name');
    if (bytes !== null && name !== null) {
      given = { name, bytes: Uint8Array.from(bytes, (c) => c.charCodeAt(0)) };
    }
  } catch (error) {
    // No sessionStorage (a sandboxed frame): nothing was picked.
  }
  const linked = QmRunLink.codeIn(location.hash);
  if (!given && linked !== null) given = { name: 'link.rpl', link: QmRunLink.decode(linked) };
  // A link pasted over the page's address changes only its fragment: the page plays it.
  window.addEventListener('hashchange', () => {
    if (QmRunLink.codeIn(location.hash) !== null) location.reload();
  });
  const named = new URLSearchParams(location.search).get('replay');
  if (!given && named !== null) {
    if (kPlainName.test(named)) {
      given = { name: named, url: named };
    } else {
      refusal = `quillenmarsh: "${named.slice(0, 60)}": a replay is named by a plain file ` +
                'name beside the page';
    }
  }
  if (given) Module.arguments = ['--replay', '/given/' + given.name];
  if (refusal) {
    Module.noInitialRun = true;
    Module.postRun = [].concat(Module.postRun || [], () => replayEnded(2, refusal));
  }
  // Fetched or decoded while the .wasm compiles. One not there is no file: the program
  // says so itself. A link the page cannot decode is refused here, and the program is
  // never started: it waits for the decoding, which then never lets it go.
  if (given) {
    pageFiles.set('/given/' + given.name, given.bytes ? Promise.resolve(given.bytes)
      : given.link ? given.link.catch(() => null) : fetched(given.url, { cache: 'no-store' }));
  }
  if (given && given.link) {
    Module.preRun = [].concat(Module.preRun || [], () => {
      addRunDependency('qm-link');
      given.link.then(() => removeRunDependency('qm-link'),
                      (error) => replayEnded(2, `quillenmarsh: ${error.message}`));
    });
  }
  // The link to the run that ended, for the page's address; a refusal (Error) for a run
  // no link can carry.
  async function runLink() {
    if (replay === null) throw new Error('no run has ended');
    const code = await QmRunLink.encode(new TextEncoder().encode(replay));
    return location.origin + location.pathname + QmRunLink.marker + code;
  }
  // Hands a picked file to the page as it loads again; resolves to why it cannot, if so.
  function pickReplay(file) {
    const name = kPlainName.test(file.name) ? file.name : 'picked.rpl';
    return file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      try {
        sessionStorage.setItem(kPicked, text);
        sessionStorage.setItem(kPicked + '-name', name);
      } catch (error) {
        sessionStorage.removeItem(kPicked);
        sessionStorage.removeItem(kPicked + '-name');
        return `quillenmarsh: ${name}: too large for the page to take ` +
               `(${(bytes.length / 1048576).toFixed(1)} MB); play it with quillenmarsh --replay`;
      }
      location.assign(location.pathname);
      return null;
    });
  }

  // The replay of the program's run, in the runner's format, once it ended; the closing
  // line of a playback, or why the given replay was refused.
  let replay = null;
  let endLine = null;
  let replayStart = null;  // {name, record} once a playback began
  function replayEnded(status, line) {
    running = false;
    endLine = line;
    silence();
    tell('end', status);
  }

  return {
    // The host's calls.
    start() {
      running = true;
      origin = performance.now();
      if (started === null) started = origin;
      // A page opened behind another tab waits for its player like one hidden later.
      if (document.hidden) pause();
      const d = new Date();
      return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() +
             d.getMilliseconds() / 1000;
    },
    now: hostNow,
    wait,
    paused: () => pausedAt !== null,
    playingReplay() { playingReplay = true; },
    stopAsked: () => stopAsked,
    held: () => new Promise((resolve) => {
      if (pausedAt === null) resolve(); else resumed = resolve;
    }),
    takeKey,
    show,
    tone,
    stopFrom,
    // The page's files, each call giving the length of what the program then copies out
    // with takeFile, -1 for none.
    readStored: (name) => readStored(name).then(keep, () => -1),
    writeStored,
    pageFile: (path) => (pageFiles.get(path) || Promise.resolve(null)).then(keep),
    takeFile,
    tryLock,
    unlock,
    storedNames: kStoredNames,
    lockNotice: (text) => tell('notice', { kind: 'lock', text }),
    ended(status, text) {
      running = false;
      replay = text;
      silence();
      tell('end', status);
    },
    replayEnded,
    // A playback has passed its checks and begins.
    replayStarted(record) {
      replayStart = { name: given ? given.name : '', record };
      tell('replay', replayStart);
    },
    // The page's code could not be fetched or compiled: the page says why.
    cannotStart(error) {
      console.error('Quillenmarsh: the program cannot start', error);
      replayEnded(1, `quillenmarsh: the program cannot start: ${error && error.message || error}`);
    },
    // The page's.
    on(what, f) {
      listeners[what].push(f);
      if (what === 'end' && endStatus !== null) f(endStatus);
      if (what === 'replay' && replayStart !== null) f(replayStart);
    },
    type,
    pause,
    setMuted,
    setVolume,
    typeText,
    handleKey,
    togglePause,
    stopPlayback,
    firstShow: () => firstShow,
    started: () => started,
    audioState: () => (audio ? audio.state : 'none'),
    // The picture on the canvas (see sharp_canvas.js), null before the first show: its
    // raster holds the game's pixels as last shown, one canvas pixel each.
    picture: () => (firstShow !== null ? picture : null),
    raster: () => (firstShow !== null ? picture.raster() : null),
    replay: () => replay,
    endLine: () => endLine,
    givenReplay: () => (given ? given.name : null),
    runLink,
    pickReplay,
  };
})();
