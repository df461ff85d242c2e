// reset.h: the kit's start-up state, restored in place.
#pragma once

namespace zolt {

// Puts every kit global, of the core and of the screens, back to the value a new process
// starts with, before any game exists: what the game's creation (OnCreate) expects to find.
// Programs that start the game more than once in one process (the whole-game fuzz front end,
// the kit tests) call it before each start. Each module resets its own globals in a function
// beside their definitions; this calls them all, so a module with new globals adds its reset
// here. Objects outside the kit (the host, the devices, the game's world) are not touched.
void ResetKit();

}  // namespace zolt
