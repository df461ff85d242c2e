// draw.h: the draw style, the draw records queued during the update and replayed at render,
// the image slots and the calls that queue records.
#pragma once

#include <array>
#include <memory>

#include "host/zu_string.h"

class Image;

namespace zolt {

// --- Draw style (ZOLT_DrawStyle entries) ---
enum : int {
  StyleAlpha = 0,
  StyleRed = 1,
  StyleGreen = 2,
  StyleBlue = 3,
  StyleSizeX = 4,
  StyleSizeY = 5,
  StyleRotation = 6,
  StyleSkewX = 7,
  StyleSkewY = 8,
  ClsRed = 11,
  ClsGreen = 12,
  ClsBlue = 13,
  ClsAlpha = 14,
  ClsTargetRed = 15,
  ClsTargetGreen = 16,
  ClsTargetBlue = 17,
};
inline std::array<float, 50> ZOLT_DrawStyle{1, 255, 255, 255, 1, 1, 0, 0, 0};

// --- Draw records: 20 floats each ---
enum : int { Kind = 9, ImageSlot = 10, P1 = 11, P2 = 12, P3 = 13, P4 = 14, P5 = 15, P6 = 16 };
enum : int { KindImage = 1, KindRect = 2, KindOval = 3, KindTriangle = 4, KindLine = 5, KindSkew = 101 };
inline constexpr int kRecordFloats = 20;
inline constexpr int kMaxRecords = 7500;  // 150,000 floats
// A record is queued only while Sprtup is at most this before the call: 5001 per update.
inline constexpr int kMaxQueuedIndex = 5000;
// At most this many published records are replayed by one render.
inline constexpr int kMaxReplayed = 4999;
extern std::array<float, 150000> ZOLT_Draw;    // queued during the update
extern std::array<float, 150000> ZOLT_Buffer;  // published, replayed at render
inline int Sprtup = 0;    // records queued in this update
inline int Bufferup = 0;  // records published

// --- Image slots ---
inline std::array<std::shared_ptr<Image>, 150> ZOLT_Img{};
inline std::array<float, 150> ZOLT_ImgW{};
inline std::array<float, 150> ZOLT_ImgH{};
inline std::array<int, 150> ZOLT_ImgD{};

// Puts every global above back to its start-up value: the default style, no records queued or
// published, every image slot empty (see ResetKit in kit/reset.h).
void ResetDrawGlobals();

// Style calls.
int SetCol(float r, float g, float b, float a = -100);
int Alpha(float a);
int SetSize(float sx, float sy = -37171);
int SetRot(float angle);
int Ink(int type, float brightness = 1);
int InkRot(float angle, float range = 1, float brightness = 1);
int BGRot(float angle, float range = 1, float brightness = 1);
int SetSkew(float x, float y);
int ResetDraw();

// Record calls.
int Rect(float x, float y, float w, float h, float hx = 0, float hy = 0);
int Oval(float x, float y, float w, float h, float hx = 0, float hy = 0);
int Line(float x1, float y1, float x2, float y2);
int Triangle(float x1, float y1, float x2, float y2, float x3, float y3);
int DrawImg(int slot, float x, float y, int frame = 0);

// The data-folder path of an image for a slot: "common/<name>.png" above slot 69, else
// "<ZOLT_GameNum>/<name>.png".
String ImagePath(int slot, const String& name);

// Loads "common/<name>.png" (slots above 69) or "<game>/<name>.png" into a slot, cut into
// frames of frameW x frameH with the handle at the centre.
int LoadImg(int slot, const String& name, int frameW, int frameH, int frames);

// Replays published records 0..count-1 onto the graphics context (used by RenderWorld, which
// sets up the scale transform first). Must run between graphics::BeginRender and EndRender.
void ReplayRecords(int count);

}  // namespace zolt
