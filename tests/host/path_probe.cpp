// path_probe.cpp: a small program for the install-path test. Copied into an oddly named
// folder with a data folder beside it, it loads a text, a picture and a sound from there
// through the host, as the game loads its assets, and prints what it found.
#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "host/headless_game.h"

int main() {
  ZuHeadlessGame host;  // no appDirectory set: the executable's own directory is used
  const String text = host.LoadString(data::FixDataPath(S("probe.txt")));
  int w = 0, h = 0, depth = 0;
  unsigned char* pixels = host.LoadImageData(data::FixDataPath(S("common/circle.png")), &w, &h, &depth);
  int length = 0, channels = 0, format = 0, hertz = 0;
  unsigned char* samples =
      host.LoadAudioData(data::FixDataPath(S("527/sfx/001.wav")), &length, &channels, &format, &hertz);
  std::printf("text=%s image=%dx%d sound=%d\n", ToUtf8(text).c_str(), pixels ? w : 0, pixels ? h : 0,
              samples ? length : 0);
  std::free(pixels);
  std::free(samples);
  return text.empty() || !pixels || !samples ? 1 : 0;
}
