// page.js: starts Gorbulin on its page. It turns the page's query into the game's command line,
// shows the loading progress and the game's messages, the start screen after a quit, and the
// journal controls, then loads the program (its file names, which carry a hash of their
// content, come from this script's data attributes).
//
// Query: ?seed=N (every game starts with level seed N), ?record (the run is recorded; "Save
// journal" downloads the journal so far and shows the digest a replay of it reaches),
// ?replay=URL (a journal on this server replayed as fast as it goes; the digest is shown),
// ?stop-after=N (a test aid: the game stops after N updates and keeps showing that frame).
(function () {
  'use strict';
  var me = document.currentScript;
  var files = {'gorbulin.wasm': me.dataset.wasm, 'gorbulin.data': me.dataset.data};
  var query = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var messages = document.getElementById('messages');
  var digest = document.getElementById('digest');

  function message(kind, text) {
    var p = document.createElement('p');
    p.className = kind;
    p.textContent = text;
    messages.appendChild(p);
  }

  function showDigest(hex) {
    digest.textContent = 'digest ' + hex;
    document.getElementById('journal').hidden = false;
    document.body.dataset.digest = hex;
  }

  // A replay runs with the recorded run's seed, window and score server, so it is given none
  // (the game refuses them beside --replay). Otherwise the score server is the site this page
  // comes from: the page lies in its play/ folder.
  var replay = query.get('replay');
  var args = replay !== null ? ['--replay', '/replay.jrnl', '--headless']
                             : ['--score-url', new URL('../', window.location.href).href];
  var seed = query.get('seed');
  if (seed !== null) args.push('--seed', seed);
  var stopAfter = query.get('stop-after');
  if (stopAfter !== null) args.push('--stop-after', stopAfter);
  var recording = query.has('record');
  if (recording) args.push('--record', '/gorbulin.jrnl');

  var Module = window.Module = {
    canvas: canvas,
    arguments: args,
    gorbulinNoStorage: replay !== null,  // a replay neither reads nor writes the profile
    preRun: [],
    locateFile: function (name) { return files[name] || name; },
    print: function (text) {
      console.log(text);
      var m = /^digest ([0-9a-f]{16})$/.exec(text);
      if (m) showDigest(m[1]);
    },
    printErr: function (text) {
      // The OpenGL emulation announces itself; that is no news for the player.
      if (/^WARNING: using emscripten GL/.test(text)) return;
      console.warn(text);
      if (replay !== null) message('error', text);
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      status.textContent = !text ? '' : m ? 'Loading Gorbulin… ' + Math.floor(100 * m[1] / m[2]) + '%' : 'Loading Gorbulin…';
    },
    onAbort: function (what) { message('error', 'The game stopped: ' + what); },
    onExit: function (code) {
      if (replay !== null) document.body.dataset.replayExit = String(code);
    },
    gorbulinMessage: message,
    // A quit: the page cannot close itself, so it shows its start screen; the next key, click
    // or tap takes the player back into the game where it was.
    gorbulinQuitScreen: function (resume) {
      var start = document.getElementById('start');
      var play = document.getElementById('play');
      start.hidden = false;
      play.focus();
      var done = false;
      var go = function (e) {
        if (done) return;
        if (e && e.target && e.target.tagName === 'A') return;  // the scores link
        done = true;
        window.removeEventListener('keydown', go);
        start.removeEventListener('pointerup', go);
        start.hidden = true;
        canvas.focus();
        resume();
      };
      window.addEventListener('keydown', go);
      start.addEventListener('pointerup', go);
    },
  };

  if (recording) {
    document.getElementById('journal').hidden = false;
    document.getElementById('save-journal').addEventListener('click', function () {
      if (Module._gorbulin_web_journal) Module._gorbulin_web_journal();
    });
  }

  function load() {
    var script = document.createElement('script');
    script.src = me.dataset.program;
    script.onerror = function () { message('error', 'The game could not be loaded; reload the page to try again.'); };
    document.body.appendChild(script);
  }

  if (replay === null) {
    load();
  } else {
    // The journal is fetched first and put in the program's file system before it starts.
    status.textContent = 'Loading the journal…';
    fetch(replay, {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (bytes) {
      Module.preRun.push(function () { Module.FS.writeFile('/replay.jrnl', new Uint8Array(bytes)); });
      load();
    }, function (e) {
      status.textContent = '';
      message('error', 'The journal ' + replay + ' could not be loaded: ' + e.message);
    });
  }
}());
