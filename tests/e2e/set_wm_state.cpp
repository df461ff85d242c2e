// set_wm_state.cpp: minimises or restores an X window the way a window manager does (ICCCM):
// unmaps it and sets its WM_STATE to IconicState, or maps it and sets NormalState. The tests'
// X server runs no window manager, so this stands in for one.
// Usage: set_wm_state iconic|normal WINDOW-ID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "iconic") != 0 && std::strcmp(argv[1], "normal") != 0)) {
    std::fprintf(stderr, "usage: %s iconic|normal WINDOW-ID\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  const bool iconic = std::strcmp(argv[1], "iconic") == 0;
  const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  const long state[2] = {iconic ? IconicState : NormalState, None};
  if (iconic) {
    XUnmapWindow(display, window);
  }
  XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state), 2);
  if (!iconic) {
    // Restored windows get the focus back, once they are on screen again.
    XMapWindow(display, window);
    XSync(display, False);
    for (int tries = 0; tries < 100; ++tries) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        break;
      }
      usleep(20000);
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
