// library_gorbulin.js: the page's side of the browser host (host/web_game.cpp), linked into the
// module by emcc --js-library. It owns what only JavaScript can reach: the WebGL context on the
// canvas, the page's input events (turned into device pixels and handed to the host in the
// order they came), the animation-frame loop, the canvas size, fullscreen, the Web Audio unlock,
// the profile in IndexedDB, the score server's fetch and the page's messages. The host calls the
// functions below; they call back into the host through its exported gorbulin_web_* functions.

mergeInto(LibraryManager.library, {
  $GorbulinWeb__deps: ['$Browser', '$GL'],
  $GorbulinWeb__postset: 'GorbulinWeb.preRun();',
  $GorbulinWeb: {
    canvas: null,
    started: false,
    quitScreen: false,
    touchSlots: [],   // touch identifier per slot 0..31, null when free
    fetches: {},      // AbortController per fetch id
    storage: {db: null, profile: null, refused: ''},

    // --- The page ---
    // A line for the player in the page's message area (kind: 'error', 'warning' or 'info');
    // the page's own script shows it (web/page.js), the console keeps it too.
    message: function(kind, text) {
      if (kind === 'error') console.error(text); else console.info(text);
      if (Module['gorbulinMessage']) Module['gorbulinMessage'](kind, text);
    },

    // --- The profile in IndexedDB ---
    // The profile is read before the program starts (a run dependency), so that the game's
    // synchronous LoadState finds it; each save is one put in one transaction, which the
    // browser commits whole or not at all, so a tab closed mid-save keeps the previous profile.
    preRun: function() {
      addOnPreRun(function() {
        // A replay or a benchmark keeps nothing, and Node.js (the unit tests) has no storage.
        if (Module['gorbulinNoStorage']) return;
        if (typeof process === 'object' && process.versions && process.versions.node) return;
        addRunDependency('gorbulin-profile');
        var done = false;
        var finish = function(refusal) {
          if (done) return;
          done = true;
          if (refusal) GorbulinWeb.storageRefused(refusal);
          removeRunDependency('gorbulin-profile');
        };
        // A storage that never answers must not hold the game back.
        setTimeout(function() { finish('the browser\'s storage did not answer'); }, 5000);
        var request;
        try {
          // Private windows and locked-down browsers may have no indexedDB at all, or one whose
          // every use throws.
          if (!window.indexedDB) throw new Error('no IndexedDB in this browser');
          request = window.indexedDB.open('gorbulin', 1);
        } catch (e) {
          finish(String(e && e.message || e));
          return;
        }
        request.onupgradeneeded = function() { request.result.createObjectStore('state'); };
        request.onerror = function() { finish(String(request.error && request.error.message || 'no database')); };
        request.onblocked = function() { finish('another tab holds an older version of the saved data'); };
        request.onsuccess = function() {
          var db = request.result;
          var read;
          try {
            read = db.transaction('state', 'readonly').objectStore('state').get('profile');
          } catch (e) {
            finish(String(e && e.message || e));
            return;
          }
          read.onsuccess = function() {
            if (done) return;
            GorbulinWeb.storage.db = db;
            var value = read.result;
            GorbulinWeb.storage.profile = value instanceof Uint8Array ? value :
                (value instanceof ArrayBuffer ? new Uint8Array(value) : null);
            finish('');
          };
          read.onerror = function() { finish(String(read.error && read.error.message || 'the saved data cannot be read')); };
        };
      });
    },
    storageRefused: function(why) {
      GorbulinWeb.storage.db = null;
      if (GorbulinWeb.storage.refused) return;  // said once
      GorbulinWeb.storage.refused = why || 'refused';
      GorbulinWeb.message('warning', 'This browser does not let the game keep its saved data (' +
          GorbulinWeb.storage.refused + '). The game plays, but your name, settings and scores ' +
          'are lost when the page closes.');
    },

    // --- Input ---
    // A position of a mouse or touch event in canvas device pixels (the canvas's backing store),
    // which is what the game's device size is measured in.
    devicePoint: function(clientX, clientY) {
      var c = GorbulinWeb.canvas;
      var r = c.getBoundingClientRect();
      var sx = r.width > 0 ? c.width / r.width : 1;
      var sy = r.height > 0 ? c.height / r.height : 1;
      return [(clientX - r.left) * sx, (clientY - r.top) * sy];
    },
    key: function(kind, e) {
      var sp = stackSave();
      try {
        var code = allocateUTF8OnStack(e.code || '');
        var key = allocateUTF8OnStack(kind === 1 ? (e.key || '') : '');
        var mods = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.metaKey ? 4 : 0) | (e.repeat ? 8 : 0);
        var used = _gorbulin_web_key(kind, code, key, mods);
        // Keys the game uses do not also scroll the page or open the browser's own F1 help,
        // F11 fullscreen or Backspace navigation; with Control, Alt or Meta they stay the
        // browser's (Ctrl+R reloads, Ctrl+W closes).
        if (used && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
      } finally {
        stackRestore(sp);
      }
    },
    installInput: function() {
      var c = GorbulinWeb.canvas;
      window.addEventListener('keydown', function(e) { GorbulinWeb.key(1, e); }, true);
      window.addEventListener('keyup', function(e) { GorbulinWeb.key(2, e); }, true);
      c.addEventListener('mousedown', function(e) {
        if (e.button > 2) return;
        var p = GorbulinWeb.devicePoint(e.clientX, e.clientY);
        _gorbulin_web_mouse(4, e.button, p[0], p[1]);
        e.preventDefault();
      });
      // Releases and moves outside the canvas still count: a drag that leaves it ends.
      window.addEventListener('mouseup', function(e) {
        if (e.button > 2) return;
        var p = GorbulinWeb.devicePoint(e.clientX, e.clientY);
        _gorbulin_web_mouse(5, e.button, p[0], p[1]);
      });
      window.addEventListener('mousemove', function(e) {
        var p = GorbulinWeb.devicePoint(e.clientX, e.clientY);
        _gorbulin_web_mouse(6, -1, p[0], p[1]);
      });
      c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      // Touches: each finger keeps one of the 32 touch slots from its start to its end. The
      // events are not passed on, so the page neither scrolls nor zooms nor makes mouse events
      // of them.
      var touches = function(kind, e) {
        for (var i = 0; i < e.changedTouches.length; ++i) {
          var t = e.changedTouches[i];
          var slot = GorbulinWeb.touchSlots.indexOf(t.identifier);
          if (kind === 7) {
            if (slot < 0) slot = GorbulinWeb.touchSlots.indexOf(null);
            if (slot < 0 && GorbulinWeb.touchSlots.length < 32) slot = GorbulinWeb.touchSlots.length;
            if (slot < 0) continue;  // a 33rd finger
            GorbulinWeb.touchSlots[slot] = t.identifier;
          }
          if (slot < 0) continue;
          var p = GorbulinWeb.devicePoint(t.clientX, t.clientY);
          _gorbulin_web_touch(kind, slot, p[0], p[1]);
          if (kind === 8) GorbulinWeb.touchSlots[slot] = null;
        }
        if (e.cancelable) e.preventDefault();
      };
      var opts = {passive: false};
      c.addEventListener('touchstart', function(e) { touches(7, e); }, opts);
      c.addEventListener('touchmove', function(e) { touches(9, e); }, opts);
      c.addEventListener('touchend', function(e) { touches(8, e); }, opts);
      c.addEventListener('touchcancel', function(e) { touches(8, e); }, opts);
      // Focus and visibility: a hidden tab suspends the game as a minimised window does, and
      // a page without focus as a window without it.
      var focus = function() {
        _gorbulin_web_focus(document.hasFocus() ? 1 : 0, document.visibilityState === 'hidden' ? 1 : 0);
      };
      window.addEventListener('focus', focus);
      window.addEventListener('blur', focus);
      document.addEventListener('visibilitychange', focus);
      focus();
    },

    // --- The canvas's size ---
    // The canvas fills its box on the page (web/style.css); its backing store has that box's
    // size in device pixels, so the picture is sharp on HiDPI screens and phones.
    resize: function() {
      var c = GorbulinWeb.canvas;
      var r = c.getBoundingClientRect();
      var dpr = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.round(r.width * dpr));
      var h = Math.max(1, Math.round(r.height * dpr));
      if (c.width !== w) c.width = w;
      if (c.height !== h) c.height = h;
      _gorbulin_web_resize(w, h);
    },
    installResize: function() {
      window.addEventListener('resize', GorbulinWeb.resize);
      document.addEventListener('fullscreenchange', GorbulinWeb.resize);
      // A change of devicePixelRatio alone (page zoom, a window moved to another screen)
      // fires no resize everywhere: a media query on the current ratio tells it.
      var watchRatio = function() {
        var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        var changed = function() {
          query.removeEventListener('change', changed);
          GorbulinWeb.resize();
          watchRatio();
        };
        query.addEventListener('change', changed);
      };
      if (window.matchMedia) watchRatio();
      GorbulinWeb.resize();
    },

    // --- Sound ---
    // Browsers start Web Audio suspended until the player acts on the page; the first key,
    // click or tap (an end of touch: a touch's start does not count as acting) resumes it.
    installAudioUnlock: function() {
      var events = ['keydown', 'mousedown', 'pointerup', 'touchend', 'click'];
      var unlock = function() {
        var ctx = (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
        if (!ctx) return;
        if (ctx.state === 'running') {
          events.forEach(function(name) { window.removeEventListener(name, unlock, true); });
          return;
        }
        ctx.resume().then(function() {
          if (ctx.state === 'running') {
            events.forEach(function(name) { window.removeEventListener(name, unlock, true); });
          }
        }, function() {});
      };
      events.forEach(function(name) { window.addEventListener(name, unlock, true); });
    },

    // --- The loop ---
    // One animation frame: the program's frame step (gorbulin_web_frame_step, exported by its
    // entry, runs the host's Frame). A quit (the menu's Quit, F4) unwinds out of
    // the step to here; the page then shows its start screen, and the next key, click or tap
    // resumes the game where it was.
    frame: function() {
      requestAnimationFrame(GorbulinWeb.frame);
      if (GorbulinWeb.quitScreen) return;
      var sp = stackSave();
      try {
        _gorbulin_web_frame_step();
      } catch (e) {
        stackRestore(sp);
        if (e !== GorbulinWeb.QUIT) throw e;
        GorbulinWeb.showQuitScreen();
      }
    },
    QUIT: {gorbulinQuit: true},
    showQuitScreen: function() {
      GorbulinWeb.quitScreen = true;
      if (Module['gorbulinQuitScreen']) {
        Module['gorbulinQuitScreen'](function() {
          GorbulinWeb.quitScreen = false;
          _gorbulin_web_resume();
        });
      }
    },
  },

  gorbulin_web_start__deps: ['$GorbulinWeb'],
  gorbulin_web_start: function() {
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    GorbulinWeb.canvas = canvas;
    // WebGL 1 without depth, stencil or antialiasing: the renderer draws 2D batches, and every
    // animation frame draws the whole picture.
    var ctx = Browser.createContext(canvas, true, true,
        {alpha: false, depth: false, stencil: false, antialias: false});
    if (!ctx) {
      GorbulinWeb.message('error', 'This browser cannot show the game: WebGL is not available.');
      return 0;
    }
    canvas.addEventListener('webglcontextlost', function(e) { e.preventDefault(); }, false);
    GorbulinWeb.installResize();
    GorbulinWeb.installInput();
    GorbulinWeb.installAudioUnlock();
    GorbulinWeb.started = true;
    requestAnimationFrame(GorbulinWeb.frame);
    return 1;
  },

  gorbulin_web_quit__deps: ['$GorbulinWeb'],
  gorbulin_web_quit: function() { throw GorbulinWeb.QUIT; },

  gorbulin_web_now: function() { return performance.now(); },

  gorbulin_web_message__deps: ['$GorbulinWeb'],
  gorbulin_web_message: function(kind, text) {
    GorbulinWeb.message(['info', 'warning', 'error'][kind] || 'info', UTF8ToString(text));
  },

  gorbulin_web_mark: function(name) { performance.mark(UTF8ToString(name)); },

  // --- Fullscreen ---
  gorbulin_web_fullscreen__deps: ['$GorbulinWeb'],
  gorbulin_web_fullscreen: function(on) {
    var target = document.documentElement;
    if (on) {
      if (document.fullscreenElement || !target.requestFullscreen) return;
      // Allowed within a few seconds of the player's last key or tap, as the update that asks
      // for it follows the key at once; a refusal leaves the page as it was.
      target.requestFullscreen({navigationUI: 'hide'}).catch(function() {});
    } else if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function() {});
    }
  },
  gorbulin_web_screen_size: function(wp, hp) {
    var dpr = window.devicePixelRatio || 1;
    HEAP32[wp >> 2] = Math.round(screen.width * dpr);
    HEAP32[hp >> 2] = Math.round(screen.height * dpr);
  },
  gorbulin_web_cursor: function(visible) {
    if (Module['canvas']) Module['canvas'].style.cursor = visible ? '' : 'none';
  },
  gorbulin_web_open_url: function(url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // --- Saved data ---
  // The profile's bytes (as the desktop's state file holds them) into a new malloc'ed block;
  // 0 when there is none. *length gets the byte count.
  gorbulin_web_profile_load__deps: ['$GorbulinWeb', 'malloc'],
  gorbulin_web_profile_load: function(lengthPtr) {
    var bytes = GorbulinWeb.storage.profile;
    HEAP32[lengthPtr >> 2] = 0;
    if (!bytes || !bytes.length) return 0;
    var p = _malloc(bytes.length);
    if (!p) return 0;
    HEAPU8.set(bytes, p);
    HEAP32[lengthPtr >> 2] = bytes.length;
    return p;
  },
  // Starts the save; 0 when it was handed to the browser, -1 when there is no storage to hand
  // it to. A save the browser refuses later (quota) is reported on the page.
  gorbulin_web_profile_save__deps: ['$GorbulinWeb'],
  gorbulin_web_profile_save: function(data, length) {
    var bytes = HEAPU8.slice(data, data + length);
    GorbulinWeb.storage.profile = bytes;  // what this page reads back if it loads again in place
    var db = GorbulinWeb.storage.db;
    if (!db) return -1;
    try {
      var tx = db.transaction('state', 'readwrite');
      tx.objectStore('state').put(bytes, 'profile');
      var failed = function() {
        GorbulinWeb.storageRefused(String(tx.error && tx.error.message || 'the save was refused'));
      };
      tx.onabort = failed;
      tx.onerror = failed;
    } catch (e) {
      GorbulinWeb.storageRefused(String(e && e.message || e));
      return -1;
    }
    return 0;
  },
  gorbulin_web_storage_refused__deps: ['$GorbulinWeb'],
  gorbulin_web_storage_refused: function() { return GorbulinWeb.storage.refused ? 1 : 0; },

  // --- The score server ---
  // One GET of url on this page's origin. Its end is handed to gorbulin_web_fetch_done(id,
  // status, bytes, length) with at most maxBytes of the body (status -1 and no body when no
  // answer came); ten seconds without progress end it with what had arrived, as a socket's
  // read deadline does on the desktop.
  gorbulin_web_fetch__deps: ['$GorbulinWeb', 'malloc'],
  gorbulin_web_fetch: function(id, url, maxBytes) {
    var controller = new AbortController();
    GorbulinWeb.fetches[id] = controller;
    var status = -1;
    var chunks = [];
    var total = 0;
    var timer = 0;
    var finished = false;
    var idle = function() {
      clearTimeout(timer);
      timer = setTimeout(function() { end(); controller.abort(); }, 10000);
    };
    var end = function() {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      if (GorbulinWeb.fetches[id] !== controller) return;  // abandoned meanwhile
      delete GorbulinWeb.fetches[id];
      var p = 0;
      if (total > 0) {
        p = _malloc(total);
        var at = 0;
        for (var i = 0; i < chunks.length && p; ++i) {
          HEAPU8.set(chunks[i], p + at);
          at += chunks[i].length;
        }
      }
      _gorbulin_web_fetch_done(id, status, p, p ? total : 0);
    };
    idle();
    if (typeof fetch !== 'function') {  // Node.js running the unit tests: no network here
      setTimeout(end, 0);
      return;
    }
    fetch(UTF8ToString(url), {signal: controller.signal, cache: 'no-store', credentials: 'same-origin',
                              redirect: 'error'}).then(function(response) {
      status = response.status;
      idle();
      if (!response.body) {
        return response.arrayBuffer().then(function(b) {
          var bytes = new Uint8Array(b);
          if (bytes.length > maxBytes) bytes = bytes.subarray(0, maxBytes);
          chunks.push(bytes);
          total = bytes.length;
          end();
        });
      }
      var reader = response.body.getReader();
      var pump = function() {
        return reader.read().then(function(part) {
          if (part.done) return end();
          idle();
          var bytes = part.value;
          if (total + bytes.length > maxBytes) bytes = bytes.subarray(0, maxBytes - total);
          chunks.push(bytes);
          total += bytes.length;
          if (total >= maxBytes) {
            end();
            controller.abort();
            return;
          }
          return pump();
        });
      };
      return pump();
    }).catch(function() { end(); });
  },
  gorbulin_web_fetch_abort__deps: ['$GorbulinWeb'],
  gorbulin_web_fetch_abort: function(id) {
    var controller = GorbulinWeb.fetches[id];
    if (!controller) return;
    delete GorbulinWeb.fetches[id];
    controller.abort();
  },

  // --- Journals ---
  // Offers a file of the module's file system as a download named `name`.
  gorbulin_web_download: function(path, name) {
    var bytes = FS.readFile(UTF8ToString(path));
    var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  },
});
