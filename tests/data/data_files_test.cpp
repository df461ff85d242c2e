// data_files_test.cpp: the generated data folder holds every file the game loads, in the
// layout the game loads it with, and the pictures and sounds suit the way they are used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless_game.h"
#include "kit/text.h"
#include "render/graphics.h"
#include "render/graphics_device.h"

namespace {

class DataFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host = new ZuHeadlessGame();
    const char* dir = std::getenv("GORBULIN_BINARY_DIR");
    host->appDirectory = FromBytes(dir ? dir : GORBULIN_BUILD_DIR);
    graphics::SetGraphicsDevice(std::make_shared<gxtkGraphics>());  // no window: no textures
  }
  static void TearDownTestSuite() {
    graphics::SetGraphicsDevice(nullptr);
    delete host;
    host = nullptr;
  }
  static ZuHeadlessGame* host;
};
ZuHeadlessGame* DataFolder::host = nullptr;

// Straight (not premultiplied) RGBA pixels of a data file, decoded by the host's loader.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Pixels Decode(ZuGame* host, const char* name) {
  Pixels p;
  int depth = 0;
  unsigned char* raw = host->LoadImageData(data::FixDataPath(FromBytes(name)), &p.width,
                                           &p.height, &depth);
  if (!raw) return p;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
    for (int c = 0; c < 4; ++c) {
      // Grey and grey-alpha files widen to RGBA; RGB files get an opaque alpha.
      int src = depth >= 3 ? std::min(c, depth - 1) : (c < 3 ? 0 : depth - 1);
      p.rgba[i * 4 + c] = (depth == 3 && c == 3) ? 255 : raw[i * depth + src];
    }
  }
  std::free(raw);
  return p;
}

// Statistics of one frame of a sheet cut in reading order.
struct FrameStats {
  int inked = 0;                 // pixels with alpha above a quarter
  double meanLuma = 0;           // over inked pixels, 0..255
  double minChannel = 255;       // lowest colour channel of any inked pixel
  int x0 = 1 << 30, x1 = -1;     // horizontal extent of the ink
  int light = 0;                 // inked pixels brighter than 180 of 255
  // Mean brightness on a black screen when drawn `draws` times at alpha 0.5, over the frame.
  double onScreen[3] = {0, 0, 0};
};

FrameStats Frame(const Pixels& p, int frameW, int frameH, int frame) {
  FrameStats s;
  int cols = p.width / frameW;
  int fx = (frame % cols) * frameW, fy = (frame / cols) * frameH;
  double luma = 0;
  for (int y = 0; y < frameH; ++y) {
    for (int x = 0; x < frameW; ++x) {
      const unsigned char* q = p.At(fx + x, fy + y);
      const double l = 0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2];
      for (int draws = 1; draws <= 2; ++draws) {
        s.onScreen[draws] += l * (1 - std::pow(1 - 0.5 * q[3] / 255.0, draws)) / (frameW * frameH);
      }
      if (q[3] < 64) continue;
      ++s.inked;
      luma += l;
      s.light += l > 180;
      s.minChannel = std::min<double>(s.minChannel, std::min({q[0], q[1], q[2]}));
      s.x0 = std::min(s.x0, x);
      s.x1 = std::max(s.x1, x);
    }
  }
  if (s.inked > 0) s.meanLuma = luma / s.inked;
  return s;
}

// --- Pictures ---

struct Sheet {
  const char* path;  // as the kit's image loader names it
  int frameW, frameH, frames;
};

// Every picture the loading screen loads, with the frame layout of its load call.
const Sheet kSheets[] = {
    {"common/bandwidth.png", 64, 64, 128},    {"common/ZOLTLogo.png", 32, 32, 1024},
    {"common/ZOLTLogo.png", 1024, 1024, 1},   {"common/part-shapefull.png", 32, 32, 16},
    {"common/parts_shape.png", 32, 32, 16},   {"common/parts_smoke.png", 32, 32, 16},
    {"common/parts_cluster.png", 32, 32, 16}, {"common/parts_stars.png", 32, 32, 16},
    {"common/Buttons.png", 64, 64, 16},       {"common/icons.png", 128, 128, 16},
    {"common/circle.png", 256, 256, 4},       {"527/logo.png", 1024, 512, 1},
    {"527/menu.png", 1024, 1024, 4},          {"common/options.png", 68, 68, 49},
    {"common/scoreboard.png", 256, 256, 1},   {"527/circles.png", 64, 64, 16},
    {"527/gfx.png", 36, 36, 49},
};

TEST_F(DataFolder, EverySheetLoadsWithTheFramesItsLoadCallCuts) {
  for (const Sheet& s : kSheets) {
    SCOPED_TRACE(s.path);
    auto image = graphics::LoadImage2(data::FixDataPath(FromBytes(s.path)), s.frameW, s.frameH,
                                      s.frames, Image::MidHandle);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Frames(), s.frames);
    EXPECT_EQ(image->Width(), s.frameW);
    EXPECT_EQ(image->Height(), s.frameH);
    // A strip or a grid whose width is a whole number of frames, with every frame inside it.
    const int w = image->surface->Width(), h = image->surface->Height();
    EXPECT_EQ(w % s.frameW, 0);
    EXPECT_EQ(h % s.frameH, 0);
    EXPECT_EQ((w / s.frameW) * (h / s.frameH) >= s.frames, true);
    for (const ::Frame& f : image->frames) {
      EXPECT_LE(f.x + s.frameW, w);
      EXPECT_LE(f.y + s.frameH, h);
    }
  }
}

TEST_F(DataFolder, WholePicturesHaveTheirExactSize) {
  const struct {
    const char* path;
    int w, h;
  } kWhole[] = {{"common/ZOLTLogo.png", 1024, 1024},
                {"527/logo.png", 1024, 512},
                {"common/scoreboard.png", 256, 256}};
  for (const auto& s : kWhole) {
    SCOPED_TRACE(s.path);
    Pixels p = Decode(host, s.path);
    EXPECT_EQ(p.width, s.w);
    EXPECT_EQ(p.height, s.h);
  }
}

// Every frame the text writer can reach: glyphs 1..95 and the button pictures 96..127
// (selectors map unknown characters onto their own code or code + 16).
TEST_F(DataFolder, EveryFontFrameTheTextWriterDrawsHasInk) {
  Pixels font = Decode(host, "common/bandwidth.png");
  ASSERT_GT(font.width, 0);
  for (int f = 1; f < 128; ++f) {
    if (f == 95) continue;  // code 127 has no glyph and no width
    EXPECT_GT(Frame(font, 64, 64, f).inked, 4) << "frame " << f << " is empty";
  }
  EXPECT_EQ(Frame(font, 64, 64, 0).inked, 0) << "the space must be blank";
}

// The writer draws each glyph centred on its pen and then advances by the character's
// width, so a character owns the span from 11 pixels left of its pen to its width minus 11
// right of it. Ink outside that span would run into the neighbours, and ink off the span's
// centre would leave a gap on one side. (The generator test checks that the writer's widths
// are exactly those the picture was drawn for.)
TEST_F(DataFolder, GlyphsStayCentredInTheirAdvanceSpan) {
  Pixels font = Decode(host, "common/bandwidth.png");
  ASSERT_GT(font.width, 0);
  for (int code = 33; code < 127; ++code) {
    int width = zolt::ZOLT_FontKern[code - 32];
    FrameStats s = Frame(font, 64, 64, code - 32);
    SCOPED_TRACE(std::string("character ") + static_cast<char>(code));
    ASSERT_GT(s.inked, 0);
    EXPECT_GE(s.x0, 32 - 11);
    EXPECT_LE(s.x1, 32 - 11 + width - 1);
    // Twice the ink's centre against twice the span's centre, 2 * 21 + width: within a pixel.
    EXPECT_LE(std::abs((s.x0 + s.x1 + 1) - (42 + width)), 2) << "width " << width;
  }
}

TEST_F(DataFolder, DefaultFontHas96PaddedGlyphs) {
  auto image = graphics::LoadImage(data::FixDataPath(S("vexo_font.png")), 96, Image::XPadding);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Frames(), 96);
  EXPECT_GT(image->Width(), 4);
  Pixels p = Decode(host, "vexo_font.png");
  ASSERT_EQ(p.width % 96, 0);
  const int cell = p.width / 96;
  for (int g = 1; g < 95; ++g) {
    int ink = 0;
    for (int y = 0; y < p.height; ++y) {
      EXPECT_EQ(p.At(g * cell, y)[3], 0) << "left border of glyph " << g;
      EXPECT_EQ(p.At(g * cell + cell - 1, y)[3], 0) << "right border of glyph " << g;
      for (int x = 1; x < cell - 1; ++x) ink += p.At(g * cell + x, y)[3] > 64;
    }
    EXPECT_GT(ink, 0) << "glyph " << g << " is empty";
  }
}

// The enemy is tinted red at draw time, so it must be light; particles, stars and backdrop
// rings are tinted too, so they are white.
TEST_F(DataFolder, TintedPicturesAreLight) {
  Pixels gfx = Decode(host, "527/gfx.png");
  ASSERT_GT(gfx.width, 0);
  FrameStats enemy = Frame(gfx, 36, 36, 8);
  EXPECT_GT(enemy.light, enemy.inked * 6 / 10);
  const struct {
    const char* path;
    int size, frames;
  } kWhite[] = {{"common/parts_shape.png", 32, 16}, {"common/parts_smoke.png", 32, 16},
                {"common/parts_stars.png", 32, 16}, {"common/circle.png", 256, 4}};
  for (const auto& s : kWhite) {
    Pixels p = Decode(host, s.path);
    ASSERT_GT(p.width, 0) << s.path;
    for (int f = 0; f < s.frames; ++f) {
      FrameStats st = Frame(p, s.size, s.size, f);
      EXPECT_GT(st.inked, 0) << s.path << " frame " << f;
      EXPECT_GE(st.minChannel, 240) << s.path << " frame " << f;
    }
  }
}

// Tiles are drawn at half alpha over the dark starfield (walls twice), so in every tile set
// the wall must be clearly brighter than the floor, and the goal must show a dark pit.
TEST_F(DataFolder, TileSetsTellFloorWallAndGoalApart) {
  Pixels gfx = Decode(host, "527/gfx.png");
  ASSERT_GT(gfx.width, 0);
  for (int theme = 0; theme < 8; ++theme) {
    SCOPED_TRACE("tile set " + std::to_string(theme));
    FrameStats floor = Frame(gfx, 36, 36, 18 + 3 * theme);
    FrameStats wall = Frame(gfx, 36, 36, 19 + 3 * theme);
    FrameStats goal = Frame(gfx, 36, 36, 20 + 3 * theme);
    EXPECT_GT(floor.inked, 32 * 30);  // covers the cell
    EXPECT_GT(wall.onScreen[2], floor.onScreen[1] + 40);  // walls are drawn twice
    int cols = gfx.width / 36, f = 20 + 3 * theme;
    const unsigned char* centre = gfx.At((f % cols) * 36 + 18, (f / cols) * 36 + 18);
    EXPECT_LT(0.299 * centre[0] + 0.587 * centre[1] + 0.114 * centre[2], floor.meanLuma - 60);
    EXPECT_GT(goal.inked, 32 * 30);
  }
  for (int f : {3, 7, 14, 15, 16}) EXPECT_GT(Frame(gfx, 36, 36, f).inked, 20) << "frame " << f;
}

TEST_F(DataFolder, IconsTheScreensDrawAreThere) {
  Pixels icons = Decode(host, "common/icons.png");
  for (int f : {0, 1, 3, 6, 8, 9, 10, 11, 12, 13, 14}) {
    EXPECT_GT(Frame(icons, 128, 128, f).inked, 50) << "icons frame " << f;
  }
  // Lives stand 16 pixels apart, so the life picture must be narrow.
  FrameStats life = Frame(icons, 128, 128, 8);
  EXPECT_LE(life.x1 - life.x0 + 1, 17);
  Pixels options = Decode(host, "common/options.png");
  for (int f : {0, 1, 2, 3, 4, 5, 47, 48}) {
    EXPECT_GT(Frame(options, 68, 68, f).inked, 20) << "options frame " << f;
  }
}

// --- Sounds ---

struct Pcm {
  int frames = 0, channels = 0, format = 0, hertz = 0;
  std::vector<int16_t> samples;
};

Pcm LoadPcm(ZuGame* host, const char* name) {
  Pcm p;
  unsigned char* raw = host->LoadAudioData(data::FixDataPath(FromBytes(name)), &p.frames,
                                           &p.channels, &p.format, &p.hertz);
  if (!raw) return p;
  if (p.format == 2) {
    const int16_t* s = reinterpret_cast<const int16_t*>(raw);
    p.samples.assign(s, s + static_cast<size_t>(p.frames) * p.channels);
  }
  std::free(raw);
  return p;
}

// The bytes of a file of the build's data folder.
std::vector<uint8_t> DataFileBytes(const char* name) {
  const char* dir = std::getenv("GORBULIN_BINARY_DIR");
  std::ifstream in(std::string(dir ? dir : GORBULIN_BUILD_DIR) + "/data/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The header a canonical 16-bit PCM WAV file needs for every reader, not only ours: sizes that
// match the file, and a byte rate and block align that agree with the rate and channels.
void ExpectCanonicalWavHeader(const std::vector<uint8_t>& b) {
  ASSERT_GE(b.size(), 44u);
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  auto tag = [&](size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); };
  EXPECT_EQ(tag(0), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(tag(8), "WAVE");
  EXPECT_EQ(tag(12), "fmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1u);  // integer PCM
  const uint32_t channels = u16(22), rate = u32(24), byteRate = u32(28), blockAlign = u16(32);
  EXPECT_EQ(u16(34), 16u);  // bits per sample
  EXPECT_TRUE(channels == 1 || channels == 2) << channels;
  EXPECT_EQ(blockAlign, channels * 2);
  EXPECT_EQ(byteRate, rate * blockAlign);
  EXPECT_EQ(tag(36), "data");
  EXPECT_EQ(u32(40), b.size() - 44);
  EXPECT_EQ(u32(40) % blockAlign, 0u);
}

TEST_F(DataFolder, SoundEffectsAreShortCleanAndNormalised) {
  const char* kEffects[] = {"common/095.wav",  "common/096.wav",  "common/098.wav",
                            "common/099.wav",  "527/sfx/001.wav", "527/sfx/002.wav",
                            "527/sfx/003.wav", "527/sfx/005.wav", "527/sfx/006.wav",
                            "527/sfx/007.wav"};
  for (const char* name : kEffects) {
    SCOPED_TRACE(name);
    ExpectCanonicalWavHeader(DataFileBytes(name));
    Pcm p = LoadPcm(host, name);
    ASSERT_EQ(p.format, 2) << "16-bit PCM";
    ASSERT_FALSE(p.samples.empty());
    EXPECT_EQ(p.hertz, 44100);
    double seconds = static_cast<double>(p.frames) / p.hertz;
    EXPECT_GT(seconds, 0.02);
    EXPECT_LT(seconds, 2.0);
    int peak = 0;
    for (int16_t s : p.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 16000) << "too quiet";
    // Fades at both ends: no step into or out of silence.
    EXPECT_LT(std::abs(p.samples.front()), 330);
    EXPECT_LT(std::abs(p.samples.back()), 330);
  }
}

TEST_F(DataFolder, TuneIsAMinuteOfStereoThatLoopsWithoutASeam) {
  Pcm p = LoadPcm(host, "527/sfx/raddish.ogg");
  ASSERT_EQ(p.channels, 2);
  ASSERT_EQ(p.format, 2);
  EXPECT_EQ(p.hertz, 44100);
  double seconds = static_cast<double>(p.frames) / p.hertz;
  EXPECT_GT(seconds, 50);
  EXPECT_LT(seconds, 75);
  for (int c = 0; c < 2; ++c) {
    std::vector<int> steps;
    for (int i = 0; i + 1 < p.frames; i += 7) {
      steps.push_back(std::abs(p.samples[(i + 1) * 2 + c] - p.samples[i * 2 + c]));
    }
    std::sort(steps.begin(), steps.end());
    int typical = steps[steps.size() * 999 / 1000];
    int seam = std::abs(p.samples[c] - p.samples[(p.frames - 1) * 2 + c]);
    EXPECT_LE(seam, typical) << "channel " << c;
    // The end is as loud as the start: no fade-out before the loop point.
    auto rms = [&](int from) {
      double sum = 0;
      for (int i = from; i < from + 22050; ++i) sum += double(p.samples[i * 2 + c]) * p.samples[i * 2 + c];
      return std::sqrt(sum / 22050);
    };
    double head = rms(0), tail = rms(p.frames - 22050);
    EXPECT_GT(tail, head * 0.5);
    EXPECT_GT(head, tail * 0.5);
  }
}

}  // namespace
