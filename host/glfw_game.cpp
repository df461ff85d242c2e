// glfw_game.cpp: SKELETON - replaced by the host implementation.
#include "host/glfw_game.h"

int glfwGraphicsSeq = 0;
ZuGlfwGame* ZuGlfwGame::_glfwGame = nullptr;
ZuGlfwGame::ZuGlfwGame() { _glfwGame = this; }
ZuGlfwGame::~ZuGlfwGame() { if (_glfwGame == this) _glfwGame = nullptr; }
void ZuGlfwGame::Run() {}
void ZuGlfwGame::UpdateEvents() {}
double ZuGlfwGame::GetTime() { return 0; }
void ZuGlfwGame::Sleep(double) {}
void ZuGlfwGame::SetUpdateRate(int r) { ZuGame::SetUpdateRate(r); }
int ZuGlfwGame::Millisecs() { return 0; }
int ZuGlfwGame::CountJoysticks(bool) { return 0; }
bool ZuGlfwGame::PollJoystick(int, float*, float*, float*, bool*) { return false; }
void ZuGlfwGame::OpenUrl(const String&) {}
void ZuGlfwGame::SetMouseVisible(bool) {}
int ZuGlfwGame::GetDeviceWidth() { return _width; }
int ZuGlfwGame::GetDeviceHeight() { return _height; }
void ZuGlfwGame::SetDeviceWindow(int, int, int) {}
std::vector<ZuDisplayMode> ZuGlfwGame::GetDisplayModes() { return {}; }
std::shared_ptr<ZuDisplayMode> ZuGlfwGame::GetDesktopMode() { return nullptr; }
void ZuGlfwGame::SetSwapInterval(int) {}
String ZuGlfwGame::PathToFilePath(const String& p) { return p; }
void ZuGlfwGame::OnKey(GLFWwindow*, int, int, int, int) {}
void ZuGlfwGame::OnChar(GLFWwindow*, unsigned int) {}
void ZuGlfwGame::OnMouseButton(GLFWwindow*, int, int, int) {}
void ZuGlfwGame::OnCursorPos(GLFWwindow*, double, double) {}
void ZuGlfwGame::OnWindowSize(GLFWwindow*, int, int) {}
void ZuGlfwGame::OnWindowClose(GLFWwindow*) {}
int ZuKestleGame::Main(int, const char**, void (*createApp)()) { return 0; }
int TransKey(int) { return 0; }
int KeyToChar(int) { return 0; }
