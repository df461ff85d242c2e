// sheets.cpp: every picture sheet of the data folder except the fonts: the play sprites,
// particles and stars, icons, option icons, backdrops, score board, menu and the logos.
// Pictures that the game tints at draw time (particles, stars, glows, the enemy) are drawn
// white or light so that the tint shows.
#include <cmath>
#include <string>

#include "assetgen.h"

namespace assetgen {
namespace {

const Rgba kInk = {0.09f, 0.08f, 0.16f, 1};  // the dark rim around solid pictures
const Rgba kShadow = {0, 0, 0, 0.35f};

// --- Shared drawing helpers ---

// A centred symbol (any codepoint of the font) of the given cap height.
void Symbol(Canvas& c, const FontFace& face, int codepoint, float cap, float cx, float cy,
            Rgba colour, float outline = 0, Rgba outlineColour = kInk) {
  float scale = face.ScaleForCapHeight(cap);
  int left, top;
  Mask g = RenderGlyph(face, codepoint, scale, scale, 0, &left, &top);
  int x0, y0, x1, y1;
  if (!g.Bounds(&x0, &y0, &x1, &y1)) return;
  int pad = static_cast<int>(outline) + 2;
  Mask m(g.width + 2 * pad, g.height + 2 * pad);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) m.At(x + pad, y + pad) = g.At(x, y);
  }
  int ox = static_cast<int>(std::lround(cx - (x0 + x1 + 1) * 0.5f)) - pad;
  int oy = static_cast<int>(std::lround(cy - (y0 + y1 + 1) * 0.5f)) - pad;
  if (outline > 0) FillMaskColor(c, m.Dilated(outline), ox, oy, outlineColour);
  FillMaskColor(c, m, ox, oy, colour);
}

// A line of text centred on (cx, cy), scaled down to at most maxWidth.
void Caption(Canvas& c, const FontFace& face, const std::string& text, float cap, float cx,
             float cy, float maxWidth, Rgba colour, float outline = 0, Rgba outlineColour = kInk) {
  float scale = face.ScaleForCapHeight(cap);
  Mask probe = RenderLine(face, text, scale, 0, 2);
  int x0, y0, x1, y1;
  if (!probe.Bounds(&x0, &y0, &x1, &y1)) return;
  if (x1 - x0 + 1 > maxWidth) scale *= maxWidth / (x1 - x0 + 1);
  DrawTitle(c, face, text, scale, 0, cx, cy, outline, outlineColour,
            [colour](float, float) { return colour; });
}

// A glossy ball: drop shadow, dark rim, shaded body lit from the top left, highlight.
void GlossyBall(Canvas& c, float cx, float cy, float r, Rgba body, bool rim = true) {
  FillNear(c, cx, cy + r * 0.12f, r * 1.2f, Circle{cx + r * 0.06f, cy + r * 0.12f, r * 1.04f},
           [](float, float) { return kShadow; }, std::max(1.5f, r * 0.12f));
  if (rim) FillNear(c, cx, cy, r + 2, Circle{cx, cy, r + std::max(1.0f, r * 0.07f)},
                    [](float, float) { return kInk; });
  FillNear(c, cx, cy, r, Circle{cx, cy, r},
           Radial(cx - r * 0.35f, cy - r * 0.4f, r * 1.7f, Shade(body, 1.45f), Shade(body, 0.55f)));
  FillNear(c, cx, cy, r, Ellipse{cx - r * 0.28f, cy - r * 0.42f, r * 0.5f, r * 0.3f},
           Linear(0, cy - r * 0.72f, 0, cy - r * 0.1f, Gray(1, 0.9f), Gray(1, 0.05f)));
  FillNear(c, cx, cy, r, Circle{cx + r * 0.45f, cy + r * 0.45f, r * 0.1f},
           [](float, float) { return Gray(1, 0.45f); });
}

// A round icon button: the disc that the pause menu and other icons share.
void IconDisc(Canvas& c, Rgba body) {
  const float cx = c.width * 0.5f, cy = c.height * 0.5f, r = c.width * 0.42f;
  FillColor(c, Circle{cx + 2, cy + 5, r + 3}, kShadow, 6.0f);
  FillColor(c, Circle{cx, cy, r + 4}, kInk);
  Fill(c, Circle{cx, cy, r}, Radial(cx - r * 0.3f, cy - r * 0.45f, r * 1.8f, Shade(body, 1.35f),
                                    Shade(body, 0.6f)));
  FillColor(c, Ring{cx, cy, r - 4, 2.5f}, Gray(1, 0.3f));
  Fill(c, Ellipse{cx, cy - r * 0.5f, r * 0.7f, r * 0.35f},
       Linear(0, cy - r * 0.85f, 0, cy - r * 0.15f, Gray(1, 0.55f), Gray(1, 0.0f)));
}

// Soft white glow: alpha falls from a to 0 at radius r.
void Glow(Canvas& c, float cx, float cy, float r, float a) {
  FillNear(c, cx, cy, r, Circle{cx, cy, r}, [=](float x, float y) {
    float t = Clamp01(std::hypot(x - cx, y - cy) / r);
    return Gray(1, a * (1 - t) * (1 - t));
  });
}

// --- 527/gfx.png: play sprites, 49 frames of 36 x 36 ---

struct Theme {
  float hue, sat;
};
// Eight tile sets: meadow, sand, ice, lava, violet, candy, lagoon, slate.
const Theme kThemes[8] = {{105, 0.55f}, {40, 0.55f}, {195, 0.5f}, {12, 0.65f},
                          {270, 0.45f}, {325, 0.45f}, {165, 0.55f}, {220, 0.18f}};

Canvas FloorTile(const Theme& t, bool withGoal) {
  Canvas c(36, 36);
  // 32 pixels wide, so that at the game's scale 0.75 neighbouring floors just meet.
  Fill(c, RoundRect{18, 18, 16, 16, 4},
       Linear(2, 2, 34, 34, Hsv(t.hue, t.sat, 0.7f), Hsv(t.hue + 8, t.sat, 0.55f)));
  FillColor(c, Subtract(RoundRect{18, 18, 16, 16, 4}, RoundRect{18, 18, 14.5f, 14.5f, 3}),
            Hsv(t.hue, t.sat * 0.6f, 0.95f, 0.55f));
  Lcg rng(static_cast<unsigned>(t.hue * 10));
  for (int i = 0; i < 5; ++i) {  // a few pebbles so the floor is not flat
    float x = rng.Range(7, 29), y = rng.Range(7, 29);
    FillColor(c, Circle{x, y, rng.Range(0.8f, 1.6f)}, Hsv(t.hue, t.sat, 0.45f, 0.6f));
  }
  if (withGoal) {
    // A dark pit ringed in gold: the goal, unmistakable even at half alpha.
    FillColor(c, Circle{18, 18, 13}, kInk);
    Fill(c, Ring{18, 18, 11, 4}, Linear(0, 6, 0, 30, Hex(0xfff0a0), Hex(0xd08a10)));
    Fill(c, Circle{18, 18, 8}, Radial(18, 20, 9, Hex(0x100820), Hex(0x3a2a70)));
    FillColor(c, Ring{18, 18, 4.5f, 1.5f}, Gray(1, 0.25f));
  }
  return c;
}

Canvas WallTile(const Theme& t) {
  Canvas c(36, 36);
  RoundRect block{18, 18, 17, 17, 5};
  FillColor(c, Grow(block, 0.5f), kInk);
  // A raised block: bright face, light top-left bevel, dark bottom-right bevel.
  Fill(c, block, Linear(1, 1, 35, 35, Hsv(t.hue, t.sat * 0.55f, 1.0f), Hsv(t.hue, t.sat, 0.6f)));
  Fill(c, RoundRect{18, 18, 12.5f, 12.5f, 3},
       Linear(0, 5, 0, 31, Hsv(t.hue, t.sat * 0.45f, 1.0f), Hsv(t.hue, t.sat * 0.8f, 0.82f)));
  // Brick joints across the face.
  Rgba joint = Hsv(t.hue, t.sat, 0.45f, 0.8f);
  FillColor(c, RoundRect{18, 14, 12.5f, 0.6f, 0.5f}, joint);
  FillColor(c, RoundRect{18, 22.5f, 12.5f, 0.6f, 0.5f}, joint);
  FillColor(c, RoundRect{13, 10, 0.6f, 3.6f, 0.5f}, joint);
  FillColor(c, RoundRect{23, 18.3f, 0.6f, 3.7f, 0.5f}, joint);
  FillColor(c, RoundRect{15, 26.8f, 0.6f, 3.8f, 0.5f}, joint);
  FillColor(c, Capsule{6, 4.5f, 30, 4.5f, 1.0f}, Gray(1, 0.55f));
  return c;
}

Canvas Blob() {
  Canvas c(36, 36);
  GlossyBall(c, 18, 18.5f, 14, Hex(0x2fd08a));
  // Friendly eyes, looking slightly up.
  for (float ex : {13.0f, 22.0f}) {
    FillColor(c, Ellipse{ex, 17, 3.2f, 4.0f}, Gray(1));
    FillColor(c, Circle{ex + 0.5f, 16.2f, 1.9f}, kInk);
    FillColor(c, Circle{ex + 1.1f, 15.4f, 0.7f}, Gray(1));
  }
  FillColor(c, Intersect(Ring{17.5f, 21.5f, 4, 1.4f}, [](float, float y) { return 22.5f - y; }),
            kInk);
  return c;
}

Canvas Enemy() {
  // Near white with grey shading, so the red the game tints it with stays bright.
  Canvas c(36, 36);
  Polygon spikes = Star(18, 18, 10, 16.5f, 11.5f);
  FillColor(c, Offset(spikes, 0.6f, 1.2f), kShadow, 2.0f);
  FillColor(c, Grow(spikes, 1.0f), Gray(0.3f));
  Fill(c, spikes, Radial(13, 12, 26, Gray(1.0f), Gray(0.8f)));
  Fill(c, Circle{18, 18, 10}, Radial(14, 13, 15, Gray(1.0f), Gray(0.82f)));
  // Angry eyes and brows.
  for (float d : {-1.0f, 1.0f}) {
    FillColor(c, Circle{18 + 4.2f * d, 18.5f, 2.6f}, Gray(0.08f));
    FillColor(c, Circle{18 + 4.6f * d, 18.0f, 0.8f}, Gray(1));
    FillColor(c, Capsule{18 + 1.5f * d, 15.2f, 18 + 7.0f * d, 13.0f, 0.9f}, Gray(0.08f));
  }
  return c;
}

Canvas KeyShaft() {  // top layer: the key itself, upright so that it spins about its shaft
  Canvas c(36, 36);
  auto key = Union(Union(Ring{18, 10, 5.5f, 3.6f}, RoundRect{18, 22, 1.9f, 10, 1}),
                   Union(RoundRect{21.5f, 29, 3, 1.6f, 0.6f}, RoundRect{21, 24.5f, 2.5f, 1.4f, 0.6f}));
  FillColor(c, Grow(key, 1.2f), Hex(0x5a3500));
  Fill(c, key, Linear(12, 3, 24, 33, Hex(0xfff6b0), Hex(0xe09a10)));
  FillColor(c, Circle{15.5f, 7.5f, 1.1f}, Gray(1, 0.9f));
  return c;
}

Canvas KeyRing() {  // middle layer: a thin golden hoop
  Canvas c(36, 36);
  FillColor(c, Ring{18, 18, 13, 3.4f}, Hex(0x6a4000, 0.8f));
  Fill(c, Ring{18, 18, 13, 2.2f}, Linear(0, 4, 0, 32, Hex(0xfff0a0), Hex(0xe0a020)));
  return c;
}

Canvas KeyGlow() {  // bottom layer: a warm halo
  Canvas c(36, 36);
  Fill(c, Circle{18, 18, 17}, [](float x, float y) {
    float t = Clamp01(std::hypot(x - 18, y - 18) / 17);
    return Rgba{1.0f, 0.85f, 0.35f, 0.8f * (1 - t) * (1 - t)};
  });
  return c;
}

Canvas GoalOpen() {  // drawn over an open goal: a bright star
  Canvas c(36, 36);
  Glow(c, 18, 18, 17, 0.9f);
  Polygon star = Star(18, 18, 5, 13, 5.5f);
  FillColor(c, Grow(star, 1.0f), Hex(0x8a5000));
  Fill(c, star, Radial(16, 14, 14, Hex(0xffffff), Hex(0xffc020)));
  return c;
}

Canvas Gem(int i) {  // spare sprites: small gems in the palette
  Canvas c(36, 36);
  Rgba body = Hsv(i * 47.0f, 0.6f, 0.95f);
  Polygon g = Regular(18, 18, 6, 11, 30);
  FillColor(c, Grow(g, 1.2f), kInk);
  Fill(c, g, Linear(8, 8, 28, 28, Shade(body, 1.4f), Shade(body, 0.6f)));
  FillColor(c, Regular(18, 18, 6, 5, 30), Shade(body, 1.5f));
  return c;
}

bool WriteGfx(const std::string& dir) {
  Sheet s(36, 36, 49, 7);
  for (int f = 0; f < 49; ++f) {
    if (f < 18 || f > 41) s.Put(f, Gem(f));
  }
  s.Put(3, GoalOpen());
  s.Put(7, Blob());
  s.Put(8, Enemy());
  s.Put(14, KeyShaft());
  s.Put(15, KeyRing());
  s.Put(16, KeyGlow());
  s.Put(17, Canvas(36, 36));
  for (int t = 0; t < 8; ++t) {
    s.Put(18 + 3 * t, FloorTile(kThemes[t], false));
    s.Put(19 + 3 * t, WallTile(kThemes[t]));
    s.Put(20 + 3 * t, FloorTile(kThemes[t], true));
  }
  return SaveReported(dir + "/527/gfx.png", s.canvas);
}

// --- Particles and stars: soft white shapes, 16 frames of 32 x 32 ---

// A shape for frame i of the particle sets: star, diamond, disc, ring, plus and more.
Polygon ParticleShape(int i, float r) {
  switch (i % 8) {
    case 0: return Star(16, 16, 5, r, r * 0.45f, i * 7.0f);
    case 1: return Regular(16, 16, 4, r, 0);
    case 2: return Star(16, 16, 4, r, r * 0.3f, 45);
    case 3: return Regular(16, 16, 3, r, i * 11.0f);
    case 4: return Regular(16, 16, 6, r * 0.85f, 0);
    case 5: return Star(16, 16, 6, r, r * 0.55f, 0);
    case 6: return Regular(16, 16, 12, r * 0.8f, 0);
    default: return Star(16, 16, 8, r, r * 0.6f, 0);
  }
}

bool WriteParticles(const std::string& dir) {
  Sheet shape(32, 32, 16, 4), full(32, 32, 16, 4), smoke(32, 32, 16, 4), cluster(32, 32, 16, 4),
      stars(32, 32, 16, 4);
  for (int i = 0; i < 16; ++i) {
    // Sparks: a soft glow under a crisp white shape.
    Canvas a(32, 32);
    Glow(a, 16, 16, 15, 0.6f);
    FillColor(a, ParticleShape(i, i < 8 ? 11.0f : 8.5f), Gray(1));
    shape.Put(i, a);
    // Filled shapes without glow.
    Canvas b(32, 32);
    Fill(b, ParticleShape(i, 14), Radial(13, 12, 18, Gray(1), Gray(0.8f)));
    full.Put(i, b);
    // Smoke: a few overlapping blurred puffs.
    Canvas m(32, 32);
    Lcg rng(100u + i);
    for (int k = 0; k < 4; ++k) {
      float x = rng.Range(11, 21), y = rng.Range(11, 21), r = rng.Range(5, 8);
      Fill(m, Circle{x, y, r}, [=](float px, float py) {
        float t = Clamp01(std::hypot(px - x, py - y) / (r + 4));
        return Gray(1, 0.55f * (1 - t));
      }, 4.0f);
    }
    smoke.Put(i, m);
    // Clusters of small dots.
    Canvas cl(32, 32);
    for (int k = 0; k < 5 + i % 4; ++k) {
      float x = rng.Range(7, 25), y = rng.Range(7, 25);
      FillColor(cl, Circle{x, y, rng.Range(1.5f, 3.5f)}, Gray(1));
    }
    cluster.Put(i, cl);
    // Stars: twinkles of several sizes; frame 0 is a clear five-pointed star (chart marker).
    Canvas st(32, 32);
    if (i == 0) {
      FillColor(st, Star(16, 17, 5, 14, 6), Gray(1));
    } else {
      float r = 5.0f + (i % 5) * 2.2f;
      Glow(st, 16, 16, r + 3, 0.5f);
      FillColor(st, Star(16, 16, 4, r, r * 0.22f, (i % 2) * 45.0f), Gray(1));
      FillColor(st, Circle{16, 16, 1.8f}, Gray(1));
    }
    stars.Put(i, st);
  }
  const std::string c = dir + "/common/";
  return SaveReported(c + "parts_shape.png", shape.canvas) &&
         SaveReported(c + "part-shapefull.png", full.canvas) &&
         SaveReported(c + "parts_smoke.png", smoke.canvas) &&
         SaveReported(c + "parts_cluster.png", cluster.canvas) &&
         SaveReported(c + "parts_stars.png", stars.canvas);
}

// --- common/icons.png: 16 frames of 128 x 128 ---

Canvas Icon(const Fonts& f, int frame) {
  Canvas c(128, 128);
  const float cx = 64, cy = 64;
  switch (frame) {
    case 0:  // pause
      IconDisc(c, Hex(0x5a7fb0));
      FillColor(c, RoundRect{cx - 13, cy, 7, 24, 3}, Gray(1));
      FillColor(c, RoundRect{cx + 13, cy, 7, 24, 3}, Gray(1));
      break;
    case 1:  // end the game
      IconDisc(c, Hex(0xe0483c));
      FillColor(c, Rotated(RoundRect{cx, cy, 7, 30, 3}, cx, cy, 45), Gray(1));
      FillColor(c, Rotated(RoundRect{cx, cy, 7, 30, 3}, cx, cy, -45), Gray(1));
      break;
    case 3:  // resume
      IconDisc(c, Hex(0x3cbf4a));
      FillColor(c, Grow(Tri(cx - 14, cy - 24, cx - 14, cy + 24, cx + 26, cy), 0), Gray(1));
      break;
    case 6:  // highlight around the selected button
      FillColor(c, Ring{cx, cy, 58, 10}, Gray(1, 0.35f), 3.0f);
      FillColor(c, Ring{cx, cy, 58, 5}, Gray(1));
      break;
    case 8:  // a life: a small heart (lives stand 16 pixels apart)
      FillColor(c, Union(Circle{cx - 3.1f, cy - 2.5f, 4.4f}, Circle{cx + 3.1f, cy - 2.5f, 4.4f}),
                kInk);
      FillColor(c, Grow(Tri(cx - 6.2f, cy - 1, cx + 6.2f, cy - 1, cx, cy + 7.5f), 1.2f), kInk);
      Fill(c, Union(Union(Circle{cx - 3.1f, cy - 2.5f, 3.3f}, Circle{cx + 3.1f, cy - 2.5f, 3.3f}),
                    Tri(cx - 6.0f, cy - 1.5f, cx + 6.0f, cy - 1.5f, cx, cy + 6.5f)),
           Linear(0, cy - 6, 0, cy + 7, Hex(0xff8a8a), Hex(0xd01c3c)));
      FillColor(c, Circle{cx - 4, cy - 3.5f, 1.1f}, Gray(1, 0.85f));
      break;
    case 9: {  // the framework's badge, shown under "Created using"
      RoundRect badge{cx, cy, 56, 26, 12};
      FillColor(c, Offset(badge, 2, 4), kShadow, 4.0f);
      FillColor(c, Grow(badge, 3), kInk);
      Fill(c, badge, Linear(0, cy - 26, 0, cy + 26, Hex(0x4a4f60), Hex(0x23262f)));
      FillColor(c, Regular(cx - 38, cy, 4, 9), Hex(0xff9a30));
      Caption(c, f.heavy, "Kestle", 20, cx + 9, cy, 78, Gray(1));
      break;
    }
    case 10: {  // the kit's badge on the title screen and in the credits
      RoundRect badge{cx, cy, 58, 34, 16};
      FillColor(c, Offset(badge, 2, 5), kShadow, 5.0f);
      FillColor(c, Grow(badge, 3.5f), kInk);
      Fill(c, badge, Linear(cx - 58, cy - 34, cx + 58, cy + 34, Hex(0x3f8cff), Hex(0x7a4ee0)));
      Fill(c, Ellipse{cx, cy - 18, 48, 13}, Linear(0, cy - 32, 0, cy - 6, Gray(1, 0.4f),
                                                   Gray(1, 0.0f)));
      Caption(c, f.heavy, "ZOLT", 34, cx, cy, 96, Gray(1), 3.0f);
      break;
    }
    case 11:  // back
      IconDisc(c, Hex(0xf09a28));
      FillColor(c, ArrowLeft(cx - 2, cy, 58), Gray(1));
      break;
    case 12: {  // options: the gear, turning over the disc
      auto teeth = Union(Ring{cx, cy, 31, 11}, [=](float x, float y) {
        float a = std::atan2(y - cy, x - cx);
        float r = std::hypot(x - cx, y - cy);
        float tooth = std::cos(a * 8) > 0.3f ? 44.0f : 36.0f;
        return r - tooth;
      });
      auto gear = Subtract(teeth, Circle{cx, cy, 20});
      FillColor(c, Grow(gear, 2.5f), Hex(0x1c2c50, 0.8f));
      Fill(c, gear, Linear(0, cy - 44, 0, cy + 44, Gray(1), Gray(0.78f)));
      break;
    }
    case 13:  // options: the disc under the gear
      IconDisc(c, Hex(0x3c78d8));
      break;
    case 14:  // options: the small hub, spinning fastest
      FillColor(c, Grow(Star(cx, cy, 6, 16, 11), 2), Hex(0x5a3500));
      Fill(c, Star(cx, cy, 6, 16, 11), Radial(cx - 5, cy - 6, 20, Hex(0xfff0a0), Hex(0xf0a020)));
      FillColor(c, Circle{cx, cy, 5}, Hex(0x5a3500));
      break;
    case 2:  // spare icons in the same style
      IconDisc(c, Hex(0xf0c030));
      Symbol(c, f.heavy, 0x2605, 46, cx, cy, Gray(1));
      break;
    case 4:
      IconDisc(c, Hex(0x9a5ce0));
      Symbol(c, f.heavy, 0x266B, 46, cx, cy, Gray(1));
      break;
    case 5:
      IconDisc(c, Hex(0x2ec4b6));
      Symbol(c, f.heavy, 0x2713, 46, cx, cy, Gray(1));
      break;
    case 7:
      IconDisc(c, Hex(0xe05aa0));
      Symbol(c, f.heavy, '?', 46, cx, cy, Gray(1));
      break;
    default:
      IconDisc(c, Hex(0x6a7890));
      Symbol(c, f.heavy, 0x2302, 46, cx, cy, Gray(1));
      break;
  }
  return c;
}

bool WriteIcons(const std::string& dir, const Fonts& f) {
  Sheet s(128, 128, 16, 4);
  for (int i = 0; i < 16; ++i) s.Put(i, Icon(f, i));
  return SaveReported(dir + "/common/icons.png", s.canvas);
}

// --- common/circle.png: four white backdrop rings of 256 x 256 ---

bool WriteCircles(const std::string& dir) {
  Sheet s(256, 256, 4, 2);
  const float cx = 128, cy = 128;
  Canvas rays(256, 256);  // sunburst
  for (int i = 0; i < 16; ++i) {
    float a = Rad(i * 22.5f), b = Rad(i * 22.5f + 8);
    Fill(rays, Tri(cx, cy, cx + 124 * std::sin(a), cy - 124 * std::cos(a), cx + 124 * std::sin(b),
                   cy - 124 * std::cos(b)),
         [=](float x, float y) { return Gray(1, 1 - Clamp01(std::hypot(x - cx, y - cy) / 124)); });
  }
  Glow(rays, cx, cy, 60, 0.8f);
  s.Put(0, rays);
  Canvas dashes(256, 256);  // dashed ring
  Fill(dashes, Ring{cx, cy, 104, 14}, [=](float x, float y) {
    float a = std::atan2(y - cy, x - cx) / (2 * kPi) * 12;
    return Gray(1, (a - std::floor(a)) < 0.6f ? 1.0f : 0.0f);
  });
  FillColor(dashes, Ring{cx, cy, 82, 4}, Gray(1, 0.8f));
  FillColor(dashes, Ring{cx, cy, 122, 2}, Gray(1, 0.6f));
  s.Put(1, dashes);
  Canvas dots(256, 256);  // rings of dots
  for (int i = 0; i < 24; ++i) {
    float a = Rad(i * 15.0f), r = 6 + (i % 3) * 3;
    FillNear(dots, cx + 108 * std::sin(a), cy - 108 * std::cos(a), r,
             Circle{cx + 108 * std::sin(a), cy - 108 * std::cos(a), r},
             [](float, float) { return Gray(1); });
  }
  for (int i = 0; i < 10; ++i) {
    float a = Rad(i * 36.0f + 18);
    FillNear(dots, cx + 70 * std::sin(a), cy - 70 * std::cos(a), 8,
             Circle{cx + 70 * std::sin(a), cy - 70 * std::cos(a), 7},
             [](float, float) { return Gray(1, 0.8f); });
  }
  s.Put(2, dots);
  Canvas glow(256, 256);  // soft halo
  Glow(glow, cx, cy, 126, 1.0f);
  s.Put(3, glow);
  return SaveReported(dir + "/common/circle.png", s.canvas);
}

// --- common/options.png: row icons and the background tile, 49 frames of 68 x 68 ---

Canvas OptionIcon(const Fonts& f, int frame) {
  Canvas c(68, 68);
  const float cx = 34, cy = 34;
  const Rgba white = Gray(1);
  switch (frame) {
    case 0:  // back
      FillColor(c, Grow(ArrowLeft(cx, cy, 40), 2), kInk);
      FillColor(c, ArrowLeft(cx, cy, 40), white);
      break;
    case 1: {  // sound effects: a speaker with waves
      Polygon speaker{{cx - 18, cy - 7, cx - 10, cy - 7, cx, cy - 16, cx, cy + 16, cx - 10,
                       cy + 7, cx - 18, cy + 7}};
      FillColor(c, speaker, white);
      for (int i = 0; i < 2; ++i) {
        FillColor(c, Intersect(Ring{cx - 2, cy, 9.0f + 8 * i, 3.5f},
                               [=](float x, float) { return cx + 3 - x; }),
                  white);
      }
      break;
    }
    case 2:  // music
      Symbol(c, f.heavy, 0x266B, 30, cx, cy, white);
      break;
    case 3:  // full screen and screenshots: a screen with corner marks
      FillColor(c, Subtract(RoundRect{cx, cy - 3, 22, 15, 3}, RoundRect{cx, cy - 3, 18, 11, 1}),
                white);
      FillColor(c, RoundRect{cx, cy + 17, 10, 2, 1}, white);
      FillColor(c, RoundRect{cx, cy + 14, 2.5f, 3, 0}, white);
      FillColor(c, Tri(cx - 14, cy - 11, cx - 6, cy - 11, cx - 14, cy - 4), white);
      FillColor(c, Tri(cx + 14, cy + 5, cx + 6, cy + 5, cx + 14, cy - 2), white);
      break;
    case 4:
    case 5:  // the left and right sticks
      FillColor(c, Ellipse{cx, cy + 10, 20, 8}, Gray(1, 0.5f));
      FillColor(c, RoundRect{cx, cy + 1, 3.5f, 10, 2}, white);
      FillColor(c, Circle{cx, cy - 10, 10}, white);
      Symbol(c, f.heavy, frame == 4 ? 'L' : 'R', 10, cx, cy - 10, kInk);
      break;
    case 47: {  // frame rate: a gauge
      FillColor(c, Intersect(Ring{cx, cy + 6, 20, 5}, [=](float, float y) { return y - cy - 6; }),
                white);
      FillColor(c, Capsule{cx, cy + 6, cx + 11, cy - 8, 2.5f}, white);
      FillColor(c, Circle{cx, cy + 6, 4}, white);
      break;
    }
    case 48:  // the background tile: repeats every 64 pixels
      FillColor(c, RoundRect{cx, cy, 26, 26, 7}, Gray(1, 0.55f));
      FillColor(c, Subtract(RoundRect{cx, cy, 26, 26, 7}, RoundRect{cx, cy, 22, 22, 5}),
                Gray(1, 0.6f));
      FillColor(c, Regular(cx, cy, 4, 7), Gray(1, 0.9f));
      break;
    default:
      break;  // frames the screens never draw stay clear
  }
  return c;
}

bool WriteOptions(const std::string& dir, const Fonts& f) {
  Sheet s(68, 68, 49, 7);
  for (int i = 0; i < 49; ++i) s.Put(i, OptionIcon(f, i));
  return SaveReported(dir + "/common/options.png", s.canvas);
}

// --- common/scoreboard.png: the board behind the local best five ---
// The board's text and chart lie left of the picture's centre (the online board is the same
// picture mirrored), so the panel fills the left part of the frame.

bool WriteScoreboard(const std::string& dir) {
  Canvas c(256, 256);
  RoundRect panel{72, 128, 64, 120, 18};
  FillColor(c, Offset(panel, 3, 6), kShadow, 6.0f);
  FillColor(c, Grow(panel, 3), Hex(0xffd060));
  Fill(c, panel, Linear(0, 8, 0, 248, Hex(0x2a3160, 0.9f), Hex(0x141830, 0.9f)));
  Fill(c, Intersect(panel, [](float, float y) { return y - 50; }),
       Linear(0, 8, 0, 50, Hex(0xf0a030, 0.95f), Hex(0xc06010, 0.95f)));
  for (int i = 0; i < 5; ++i) {
    if (i % 2 == 0) FillColor(c, RoundRect{72, 72.0f + 28 * i, 58, 13, 5}, Gray(1, 0.08f));
  }
  FillColor(c, RoundRect{72, 222, 58, 22, 8}, Gray(0, 0.3f));  // chart well
  FillColor(c, Star(150, 24, 5, 12, 5), Hex(0xffd060));
  return SaveReported(dir + "/common/scoreboard.png", c);
}

// --- Spare sheets: common/Buttons.png and 527/circles.png, 16 frames of 64 x 64 ---

bool WriteSpareSheets(const std::string& dir, const Fonts& f) {
  Sheet buttons(64, 64, 16, 4), discs(64, 64, 16, 4);
  static const int kSymbols[16] = {0x2191, 0x2192, 0x2193, 0x2190, 'A', 'B', 'X', 'Y',
                                   '+',    '-',    0x2605, 0x2713, '?', '!', 0x266A, 0x2302};
  for (int i = 0; i < 16; ++i) {
    Canvas b(64, 64);
    IconDisc(b, Hsv(i * 22.5f, 0.6f, 0.9f));
    Symbol(b, f.heavy, kSymbols[i], 22, 32, 32, Gray(1));
    buttons.Put(i, b);
    Canvas d(64, 64);
    GlossyBall(d, 32, 31, 25, Hsv(i * 22.5f, 0.65f, 0.95f));
    discs.Put(i, d);
  }
  return SaveReported(dir + "/common/Buttons.png", buttons.canvas) &&
         SaveReported(dir + "/527/circles.png", discs.canvas);
}

// --- 527/menu.png: the title screen's backdrop, four frames of 1024 x 1024 ---
// Drawn at half alpha over the menu's green, so it is light and mostly open: a tilted board
// of soft tiles with a few blobs and stars rolling across it.

Canvas MenuBackdrop(int variant) {
  Canvas c(1024, 1024);
  float hue = 90.0f + variant * 70.0f;
  const float pitch = 96;
  for (int j = -1; j < 12; ++j) {
    for (int i = -1; i < 12; ++i) {
      if ((i + j + variant) % 3 == 0) continue;
      float x = 32 + i * pitch + (j % 2) * pitch * 0.5f, y = 32 + j * pitch;
      bool wall = (i * 7 + j * 3 + variant) % 5 == 0;
      RoundRect tile{x, y, 38, 38, 12};
      auto shape = Rotated(tile, x, y, 12);
      FillNear(c, x, y, 58, shape, [=](float, float) {
        return wall ? Hsv(hue + 20, 0.35f, 1.0f, 0.55f) : Hsv(hue, 0.25f, 1.0f, 0.28f);
      });
    }
  }
  Lcg rng(900u + variant);
  for (int k = 0; k < 7; ++k) {
    float x = rng.Range(80, 944), y = rng.Range(80, 944), r = rng.Range(34, 60);
    GlossyBall(c, x, y, r, Hsv(rng.Range(0, 360), 0.6f, 0.95f));
  }
  for (int k = 0; k < 14; ++k) {
    float x = rng.Range(40, 984), y = rng.Range(40, 984), r = rng.Range(10, 22);
    FillNear(c, x, y, r, Star(x, y, 5, r, r * 0.45f, rng.Range(0, 72)),
             [](float, float) { return Gray(1, 0.8f); });
  }
  return c;
}

bool WriteMenu(const std::string& dir) {
  Sheet s(1024, 1024, 4, 2);
  for (int i = 0; i < 4; ++i) s.Put(i, MenuBackdrop(i));
  return SaveReported(dir + "/527/menu.png", s.canvas);
}

// --- 527/logo.png: the title, 1024 x 512 ---

bool WriteLogo(const std::string& dir, const Fonts& f) {
  Canvas c(1024, 512);
  // The blob, peeking over the title.
  GlossyBall(c, 512, 132, 92, Hex(0x2fd08a));
  for (float ex : {478.0f, 548.0f}) {
    FillColor(c, Ellipse{ex, 112, 20, 25}, Gray(1));
    FillColor(c, Circle{ex + 4, 106, 11}, kInk);
    FillColor(c, Circle{ex + 8, 100, 4}, Gray(1));
  }
  float scale = f.heavy.ScaleForCapHeight(190);
  Mask probe = RenderLine(f.heavy, "Gorbulin", scale, 6, 2);
  int x0, y0, x1, y1;
  probe.Bounds(&x0, &y0, &x1, &y1);
  if (x1 - x0 + 1 > 930) scale *= 930.0f / (x1 - x0 + 1);
  DrawTitle(c, f.heavy, "Gorbulin", scale, 6, 512, 330, 16, kInk,
            Linear(0, 220, 0, 440, Hex(0xfff27a), Hex(0xff8a1c)), 14);
  // Gloss across the upper half of the letters.
  Mask m = RenderLine(f.heavy, "Gorbulin", scale, 6, 24);
  m.Bounds(&x0, &y0, &x1, &y1);
  int ox = static_cast<int>(std::lround(512 - (x0 + x1 + 1) * 0.5f));
  int oy = static_cast<int>(std::lround(330 - (y0 + y1 + 1) * 0.5f));
  float mid = oy + (y0 + y1) * 0.5f;
  FillMask(c, m, ox, oy, [=](float, float y) {
    return Gray(1, y < mid - 10 ? 0.35f * Clamp01((mid - 10 - y) / 30) : 0.0f);
  });
  return SaveReported(dir + "/527/logo.png", c);
}

// --- common/ZOLTLogo.png: the kit's logo, 1024 x 1024, also cut into 32 x 32 tiles ---

bool WriteKitLogo(const std::string& dir, const Fonts& f) {
  Canvas c(1024, 1024);
  RoundRect badge{512, 512, 440, 440, 150};
  FillColor(c, Offset(badge, 10, 22), Rgba{0, 0, 0, 0.4f}, 30.0f);
  FillColor(c, Grow(badge, 16), kInk);
  Fill(c, badge, Linear(72, 72, 952, 952, Hex(0x3f8cff), Hex(0x7a4ee0)));
  FillColor(c, Ring{512, 512, 360, 14}, Gray(1, 0.18f));
  Fill(c, Ellipse{512, 250, 360, 150}, Linear(0, 100, 0, 400, Gray(1, 0.35f), Gray(1, 0.0f)));
  Lcg rng(4242);
  for (int i = 0; i < 12; ++i) {
    float a = Rad(i * 30.0f + 15), r = 300 + rng.Range(-10, 10);
    float x = 512 + r * std::sin(a), y = 512 - r * std::cos(a), s = rng.Range(14, 26);
    FillNear(c, x, y, s, Star(x, y, 4, s, s * 0.3f), [](float, float) { return Gray(1, 0.7f); });
  }
  float scale = f.heavy.ScaleForCapHeight(230);
  Mask probe = RenderLine(f.heavy, "ZOLT", scale, 10, 2);
  int x0, y0, x1, y1;
  probe.Bounds(&x0, &y0, &x1, &y1);
  if (x1 - x0 + 1 > 700) scale *= 700.0f / (x1 - x0 + 1);
  DrawTitle(c, f.heavy, "ZOLT", scale, 10, 512, 470, 18, kInk,
            Linear(0, 340, 0, 600, Gray(1), Hex(0xffe080)), 16);
  Caption(c, f.heavy, "GAME KIT", 60, 512, 700, 500, Gray(1, 0.95f), 8);
  return SaveReported(dir + "/common/ZOLTLogo.png", c);
}

// --- icon/<size>.png: the application icon (desktop menus, the window), square ---

Canvas AppIcon(int size) {
  Canvas c(size, size);
  const float k = size / 64.0f;  // drawn on a 64-unit square
  // A wall-blue tile with the blob on it, as the player sees it in play.
  FillColor(c, RoundRect{32 * k, 33 * k, 30 * k, 30 * k, 11 * k}, Gray(0, 0.35f), 1.5f * k);
  Fill(c, RoundRect{32 * k, 32 * k, 30 * k, 30 * k, 11 * k},
       Linear(0, 2 * k, 0, 62 * k, Hex(0x4a7ad8), Hex(0x1c2f6e)), std::max(1.0f, k));
  GlossyBall(c, 32 * k, 34 * k, 23 * k, Hex(0x2fd08a), size >= 32);
  for (float ex : {23.5f, 39.5f}) {
    FillColor(c, Ellipse{ex * k, 31 * k, 5.6f * k, 7.0f * k}, Gray(1));
    FillColor(c, Circle{(ex + 0.9f) * k, 29.6f * k, 3.3f * k}, kInk);
    if (size >= 32) FillColor(c, Circle{(ex + 2.0f) * k, 28.2f * k, 1.2f * k}, Gray(1));
  }
  FillColor(c, Intersect(Ring{32 * k, 38.5f * k, 7 * k, 2.4f * k}, [k](float, float y) { return 40.2f * k - y; }),
            kInk);
  return c;
}

bool WriteAppIcons(const std::string& dir) {
  for (int size : kAppIconSizes) {
    if (!SaveReported(dir + "/icon/" + std::to_string(size) + ".png", AppIcon(size))) return false;
  }
  return true;
}

}  // namespace

bool WritePictureSheets(const std::string& dir, const Fonts& fonts) {
  return WriteGfx(dir) && WriteParticles(dir) && WriteIcons(dir, fonts) && WriteCircles(dir) &&
         WriteOptions(dir, fonts) && WriteScoreboard(dir) && WriteSpareSheets(dir, fonts) &&
         WriteMenu(dir) && WriteLogo(dir, fonts) && WriteKitLogo(dir, fonts) && WriteAppIcons(dir);
}

}  // namespace assetgen
