// menu_frame.cpp: the desktop game's picture after a given number of updates, written as a PNG:
// the frame a browser test compares with the web game's at the same update. It runs the real
// game on the GLFW host in a 640 x 480 window (under an X server such as Xvfb), with a level
// seed so that every run looks alike (the clock the game sees counts updates), and no sound.
//   web_menu_frame DATA_PARENT SEED UPDATES OUT.png
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/my_game.h"
#include "host/files.h"
#include "host/glfw_game.h"
#include "kit/launch.h"

namespace {

// The GLFW host with the data folder of a given build.
class FrameHost : public ZuGlfwGame {
 public:
  explicit FrameHost(String dataParent) : dataParent_(std::move(dataParent)) {}
  String PathToFilePath(const String& path) override { return MapResourcePath(path, dataParent_); }

 private:
  String dataParent_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: web_menu_frame DATA_PARENT SEED UPDATES OUT.png\n", stderr);
    return 2;
  }
  setenv("ALSOFT_DRIVERS", "null", 1);
  zolt::ZOLT_Launch.seedGiven = true;
  zolt::ZOLT_Launch.seed = std::atoi(argv[2]);
  zolt::ZOLT_Launch.scoreUrl = std::string();  // nothing is sent
  const int updates = std::atoi(argv[3]);
  if (!glfwInit()) {
    std::fputs("web_menu_frame: no display\n", stderr);
    return 1;
  }
  auto* host = new FrameHost(FromBytes(argv[1]));
  std::make_shared<MyGame>()->New();
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  host->StartGame();
  for (int i = 0; i < updates; ++i) host->UpdateGame();
  host->RenderGame();
  const int w = host->GetDeviceWidth(), h = host->GetDeviceHeight();
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's rows run bottom-up.
  stbi_flip_vertically_on_write(1);
  const int ok = stbi_write_png(argv[4], w, h, 4, pixels.data(), w * 4);
  glfwTerminate();
  std::printf("web_menu_frame: %d x %d after %d updates\n", w, h, updates);
  return ok ? 0 : 1;
}
