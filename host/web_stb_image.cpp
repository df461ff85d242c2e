// web_stb_image.cpp: stb_image's decoder compiled into the browser's module (the desktop links
// Debian's libstb instead). The host itself refuses pictures that are not PNG, as on the desktop.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
