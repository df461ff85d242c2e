// web_floor.js: the floor program's one function (bench/web_floor.cpp), linked with
// emcc --js-library: the WebGL context made as the game's page makes it.
mergeInto(LibraryManager.library, {
  floor_create_context__deps: ['$Browser', '$GL'],
  floor_create_context: function() {
    return Browser.createContext(Module['canvas'], true, true,
                                 {alpha: false, depth: false, stencil: false, antialias: false}) ? 1 : 0;
  },
});
