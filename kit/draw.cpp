// draw.cpp: the draw style, the record queue filled during the update, the image slots, and
// the replay of published records onto the graphics context at render time.
#include "kit/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/files.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "render/graphics.h"

namespace zolt {

std::array<float, 150000> ZOLT_Draw{};
std::array<float, 150000> ZOLT_Buffer{};

namespace {

// The default of style entries 0..8: opaque white, unscaled, unrotated, unskewed.
constexpr std::array<float, 9> kDefaultStyle{1, 255, 255, 255, 1, 1, 0, 0, 0};

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Room for one more record, with the style snapshot and the kind written and the parameters
// cleared; null when this update's queue is full (the call is then dropped).
float* NewRecord(int kind) {
  if (Sprtup > kMaxQueuedIndex) return nullptr;
  float* rec = ZOLT_Draw.data() + Sprtup * kRecordFloats;
  std::memcpy(rec, ZOLT_DrawStyle.data(), 9 * sizeof(float));
  std::fill(rec + 9, rec + kRecordFloats, 0.0f);
  rec[Kind] = static_cast<float>(kind);
  ++Sprtup;
  return rec;
}

// One channel of the colour wheel shared by InkRot and BGRot.
float WheelChannel(float angle, float phase, float range, float brightness) {
  const double rad = (static_cast<double>(angle) + phase) * (3.14159265358979323846 / 180.0);
  const double v = (std::cos(rad) * range / 2 + 0.5 + (brightness - 1.0)) * 255.0;
  return Clamp(static_cast<float>(v), 0, 255);
}

void WriteWheel(int redEntry, float angle, float range, float brightness) {
  ZOLT_DrawStyle[redEntry] = WheelChannel(angle, 0, range, brightness);
  ZOLT_DrawStyle[redEntry + 1] = WheelChannel(angle, 120, range, brightness);
  ZOLT_DrawStyle[redEntry + 2] = WheelChannel(angle, 240, range, brightness);
}

int QueueBox(int kind, float x, float y, float w, float h, float hx, float hy) {
  float* rec = NewRecord(kind);
  if (!rec) return 0;
  rec[P1] = x - w * hx * 0.5f;
  rec[P2] = y - h * hy * 0.5f;
  rec[P3] = w;
  rec[P4] = h;
  return 0;
}

}  // namespace

// --- Style calls ---

int SetCol(float r, float g, float b, float a) {
  ZOLT_DrawStyle[StyleRed] = Clamp(r, 0, 255);
  ZOLT_DrawStyle[StyleGreen] = Clamp(g, 0, 255);
  ZOLT_DrawStyle[StyleBlue] = Clamp(b, 0, 255);
  if (a != -100) ZOLT_DrawStyle[StyleAlpha] = Clamp(a, 0, 1);  // -100 keeps the alpha
  return 0;
}

int Alpha(float a) {
  ZOLT_DrawStyle[StyleAlpha] = Clamp(a, 0, 1);
  return 0;
}

int SetSize(float sx, float sy) {
  ZOLT_DrawStyle[StyleSizeX] = sx;
  ZOLT_DrawStyle[StyleSizeY] = sy == -37171 ? sx : sy;  // -37171 asks for a uniform size
  return 0;
}

int SetRot(float angle) {
  ZOLT_DrawStyle[StyleRotation] = angle;
  return 0;
}

int Ink(int type, float brightness) {
  struct Factors {
    float red, green, blue;
  };
  static constexpr Factors kPalette[] = {
      {0.3f, 0.3f, 0.3f},  // grey, for any unknown type
      {1, 0.1f, 0.1f},     // 1 red
      {1, 0.5f, 0.1f},     // 2 orange
      {1, 1, 0.1f},        // 3 yellow
      {0.1f, 1, 0.1f},     // 4 green
      {0.1f, 1, 1},        // 5 cyan
      {0.1f, 0.1f, 1},     // 6 blue
      {0.5f, 0.1f, 1},     // 7 purple
      {1, 0.1f, 0.5f},     // 8 pink
      {1, 1, 1},           // 9 white
  };
  const Factors& f = (type >= 1 && type <= 9) ? kPalette[type] : kPalette[0];
  ZOLT_DrawStyle[StyleRed] = Clamp(brightness * f.red * 255, 0, 255);
  ZOLT_DrawStyle[StyleGreen] = Clamp(brightness * f.green * 255, 0, 255);
  ZOLT_DrawStyle[StyleBlue] = Clamp(brightness * f.blue * 255, 0, 255);
  return 0;
}

int InkRot(float angle, float range, float brightness) {
  WriteWheel(StyleRed, angle, range, brightness);
  return 0;
}

int BGRot(float angle, float range, float brightness) {
  WriteWheel(ClsTargetRed, angle, range, brightness);
  ZOLT_DrawStyle[ClsAlpha] = 1;
  return 0;
}

int SetSkew(float x, float y) {
  ZOLT_DrawStyle[StyleSkewX] = x;
  ZOLT_DrawStyle[StyleSkewY] = y;
  NewRecord(KindSkew);  // the skew takes effect from this point of the replay
  return 0;
}

void ResetDrawGlobals() {
  ZOLT_DrawStyle.fill(0);
  std::copy(kDefaultStyle.begin(), kDefaultStyle.end(), ZOLT_DrawStyle.begin());
  ZOLT_Draw.fill(0);
  ZOLT_Buffer.fill(0);
  Sprtup = Bufferup = 0;
  ZOLT_Img.fill(nullptr);
  ZOLT_ImgW.fill(0);
  ZOLT_ImgH.fill(0);
  ZOLT_ImgD.fill(0);
}

int ResetDraw() {
  if (Sprtup > 0 && (ZOLT_DrawStyle[StyleSkewX] != 0 || ZOLT_DrawStyle[StyleSkewY] != 0)) {
    // Records after this point must be drawn unskewed again.
    ZOLT_DrawStyle[StyleSkewX] = 0;
    ZOLT_DrawStyle[StyleSkewY] = 0;
    NewRecord(KindSkew);
  }
  std::copy(kDefaultStyle.begin(), kDefaultStyle.end(), ZOLT_DrawStyle.begin());
  return 0;
}

// --- Record calls ---

int Rect(float x, float y, float w, float h, float hx, float hy) {
  return QueueBox(KindRect, x, y, w, h, hx, hy);
}

int Oval(float x, float y, float w, float h, float hx, float hy) {
  return QueueBox(KindOval, x, y, w, h, hx, hy);
}

int Line(float x1, float y1, float x2, float y2) {
  float* rec = NewRecord(KindLine);
  if (!rec) return 0;
  rec[P1] = x1;
  rec[P2] = y1;
  rec[P3] = x2;
  rec[P4] = y2;
  return 0;
}

int Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  float* rec = NewRecord(KindTriangle);
  if (!rec) return 0;
  rec[P1] = x1;
  rec[P2] = y1;
  rec[P3] = x2;
  rec[P4] = y2;
  rec[P5] = x3;
  rec[P6] = y3;
  return 0;
}

int DrawImg(int slot, float x, float y, int frame) {
  if (slot < 1 || slot > 99) return 0;
  float* rec = NewRecord(KindImage);
  if (!rec) return 0;
  // A slot drawn before anything was loaded into it (or before the first render fixed its
  // count) has no frames yet: count it as one frame rather than dividing by zero.
  const int frames = ZOLT_ImgD[slot] > 0 ? ZOLT_ImgD[slot] : 1;
  rec[ImageSlot] = static_cast<float>(slot);
  rec[P1] = x;
  rec[P2] = y;
  rec[P3] = static_cast<float>(frame % frames);
  return 0;
}

// --- Image slots ---

String ImagePath(int slot, const String& name) {
  String path = slot > 69 ? S("common/") : ToString(ZOLT_GameNum) + S("/");
  return path + name + S(".png");
}

// Whether frames of frameW x frameH, cut in reading order, all fit in a picture of w x h.
bool FramesFit(int w, int h, int frameW, int frameH, int frames) {
  if (frameW > w) return false;
  const int columns = w / frameW;
  const long rows = (frames + columns - 1) / columns;
  return rows * frameH <= h;
}

int LoadImg(int slot, const String& name, int frameW, int frameH, int frames) {
  if (slot < 0 || slot >= static_cast<int>(ZOLT_Img.size())) return 0;
  ZOLT_ImgD[slot] = frames;
  ZOLT_ImgW[slot] = static_cast<float>(frameW);
  ZOLT_ImgH[slot] = static_cast<float>(frameH);
  ZOLT_Img[slot] = nullptr;
  // Without a graphics device (or with a nonsensical frame layout) nothing can be loaded;
  // the slot then stays empty and drawing it draws nothing.
  if (!graphics::device || frameW <= 0 || frameH <= 0 || frames <= 0) return 0;
  std::shared_ptr<gxtkSurface> surface =
      graphics::device->LoadSurface(data::FixDataPath(ImagePath(slot, name)));
  if (!surface) return 0;
  // A picture too small for its frames is bad data, not a programming error: leave the slot
  // empty rather than letting the image cutter stop the program.
  const int w = surface->Width(), h = surface->Height();
  if (!FramesFit(w, h, frameW, frameH, frames)) return 0;
  auto image = std::make_shared<Image>();
  image->Init2(std::move(surface), 0, 0, frameW, frameH, frames, Image::MidHandle, nullptr, 0, 0,
               w, h);
  ZOLT_Img[slot] = std::move(image);
  return 0;
}

// --- Replay ---

void ReplayRecords(int count) {
  count = std::clamp(count, 0, kMaxRecords);
  // The transform the render set up (scale and overscan); skew records are laid over it.
  const GraphicsContext& ctx = *graphics::context;
  const float baseX = ctx.ix, baseY = ctx.jy, baseTx = ctx.tx, baseTy = ctx.ty;
  // One reusable vertex list for triangles, so the replay allocates nothing per record.
  static std::vector<float> triangle(6);

  for (int n = 0; n < count; ++n) {
    const float* rec = ZOLT_Buffer.data() + n * kRecordFloats;
    graphics::SetAlpha(rec[StyleAlpha]);
    graphics::SetColor(rec[StyleRed], rec[StyleGreen], rec[StyleBlue]);
    switch (static_cast<int>(rec[Kind])) {
      case KindImage: {
        const int slot = static_cast<int>(rec[ImageSlot]);
        if (slot < 0 || slot >= static_cast<int>(ZOLT_Img.size())) break;
        const Image* img = ZOLT_Img[slot].get();
        const int frame = static_cast<int>(rec[P3]);
        // An empty slot, or a frame the loaded picture does not have, draws nothing.
        if (!img || frame < 0 || frame >= img->Frames()) break;
        graphics::DrawImage2(*img, rec[P1], rec[P2], rec[StyleRotation], rec[StyleSizeX],
                             rec[StyleSizeY], frame);
        break;
      }
      case KindRect:
        graphics::DrawRect(rec[P1], rec[P2], rec[P3], rec[P4]);
        break;
      case KindOval:
        graphics::DrawOval(rec[P1], rec[P2], rec[P3], rec[P4]);
        break;
      case KindTriangle:
        std::copy(rec + P1, rec + P6 + 1, triangle.begin());
        graphics::DrawPoly(triangle);
        break;
      case KindLine:
        graphics::DrawLine(rec[P1], rec[P2], rec[P3], rec[P4]);
        break;
      case KindSkew:
        // x' = scale*x + skewX*y, y' = skewY*x + scale*y, keeping the overscan offset so that
        // skewed and later records stay where the rest of the frame is.
        graphics::SetMatrix(baseX, rec[StyleSkewY], rec[StyleSkewX], baseY, baseTx, baseTy);
        break;
      default:
        break;
    }
  }
}

}  // namespace zolt
