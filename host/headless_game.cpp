// headless_game.cpp: SKELETON - replaced by the host implementation.
#include "host/headless_game.h"

#include "host/files.h"

ZuHeadlessGame::ZuHeadlessGame() = default;
int ZuHeadlessGame::Millisecs() { return static_cast<int>(now * 1000); }
void ZuHeadlessGame::SetDeviceWindow(int w, int h, int f) { windowRequests.push_back({w, h, f}); _width = w; _height = h; }
std::shared_ptr<ZuDisplayMode> ZuHeadlessGame::GetDesktopMode() { auto m = std::make_shared<ZuDisplayMode>(); m->width = desktopWidth; m->height = desktopHeight; return m; }
int ZuHeadlessGame::CountJoysticks(bool) { return 0; }
bool ZuHeadlessGame::PollJoystick(int, float*, float*, float*, bool*) { return false; }
String ZuHeadlessGame::PathToFilePath(const String& path) { return MapResourcePath(path, appDirectory.empty() ? ExecutableDirectory() : appDirectory); }
