// text_test.cpp: laying out text glyph by glyph, button pictures, culling, and the string
// helpers.
#include <cmath>

#include "kit_support.h"

using namespace zolt;
using kittest::Queued;

namespace {

class TextTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ZOLT_Font = 99;
    ZOLT_ImgD[99] = 128;
  }
  struct Glyph {
    float x, y;
    int frame;
  };
  std::vector<Glyph> Glyphs() const {
    std::vector<Glyph> out;
    for (int n = 0; n < Sprtup; ++n) {
      EXPECT_EQ(Queued(n)[Kind], KindImage);
      EXPECT_EQ(Queued(n)[ImageSlot], 99);
      out.push_back({Queued(n)[P1], Queued(n)[P2], int(Queued(n)[P3])});
    }
    return out;
  }
};

TEST_F(TextTest, AlignmentPlacesThePen) {
  struct Case {
    float alignX, alignY;
    float ax, bx, y;
    int result;
  };
  const Case cases[] = {
      {0, 0, 124, 146, 222, 168},  // y is the top of a 44-pixel line
      {1, 1, 101, 123, 200, 145},  // measured as 24 + 22 = 46: starts at 77
      {2, 2, 78, 100, 178, 122},
  };
  for (const Case& c : cases) {
    Sprtup = 0;
    const int result = Text(100, 200, S("AB"), c.alignX, c.alignY);
    const auto g = Glyphs();
    ASSERT_EQ(g.size(), 2u) << c.alignX;
    EXPECT_FLOAT_EQ(g[0].x, c.ax) << c.alignX;
    EXPECT_FLOAT_EQ(g[1].x, c.bx) << c.alignX;
    EXPECT_FLOAT_EQ(g[0].y, c.y) << c.alignX;
    EXPECT_EQ(g[0].frame, 'A' - 32);
    EXPECT_EQ(g[1].frame, 'B' - 32);
    EXPECT_EQ(result, c.result) << c.alignX;
  }
}

TEST_F(TextTest, EmptyTextAndNoFont) {
  SetSize(1.5f, -37171);
  EXPECT_EQ(Text(100.9f, 0, S("")), 136);  // trunc(100.9 + 36)
  EXPECT_EQ(Sprtup, 0);
  ZOLT_Font = 0;
  EXPECT_EQ(Text(100, 100, S("AB")), 0);
  EXPECT_EQ(Sprtup, 0);
}

TEST_F(TextTest, MeasureTruncatesAfterEachCharacter) {
  SetSize(1.5f, -37171);
  Text(100, 300, S("ii"), 2, 1);  // l = trunc(36 + 16.5) = 52, not 52.5
  const auto g = Glyphs();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_FLOAT_EQ(g[0].x, 100 - 52 + 36);
  EXPECT_FLOAT_EQ(g[1].x, 100 - 52 + 36 + 16.5f);
}

TEST_F(TextTest, TwoCharacterLineBreak) {
  Text(100, 100, S("A\\nB!Well"), 0, 1);
  const auto g = Glyphs();
  ASSERT_EQ(g.size(), 7u);  // A, B, !, W, e, l, l: the break draws nothing
  EXPECT_FLOAT_EQ(g[0].x, 124);
  EXPECT_FLOAT_EQ(g[0].y, 100);
  EXPECT_FLOAT_EQ(g[1].x, 100 + 38);
  EXPECT_FLOAT_EQ(g[1].y, 100 + 38);
  EXPECT_EQ(g[2].frame, '!' - 32);
  EXPECT_FLOAT_EQ(g[3].x, 138 + 22 + 9);

  // A lone backslash is an ordinary character, and so is a lone "n".
  Sprtup = 0;
  Text(100, 100, S("\\x"), 0, 1);
  ASSERT_EQ(Glyphs().size(), 2u);
  EXPECT_EQ(Glyphs()[0].frame, '\\' - 32);
}

TEST_F(TextTest, GlyphsOutsideTheCullingBoxAreNotQueued) {
  // "AB" from x: A is at x + 24, B at x + 46.
  struct Case {
    float x;
    int overscan;
    size_t glyphs;
  };
  const Case cases[] = {
      {-154, 0, 1},  // A at -130 culled, B at -108 drawn
      {-151, 0, 2},  // A at -127 drawn
      {-152, 0, 1},  // A exactly at -128 is outside (strict)
      {-154, 5, 2},  // overscan widens the box
      {800 + 128 - 24 - 1, 0, 1},
  };
  for (const Case& c : cases) {
    Sprtup = 0;
    ZOLT_Set[Overscan] = c.overscan;
    Text(c.x, 300, S("AB"), 0, 1);
    EXPECT_EQ(Glyphs().size(), c.glyphs) << c.x << " overscan " << c.overscan;
  }
  ZOLT_Set[Overscan] = 0;
  Sprtup = 0;
  Text(100, -200, S("AB"), 0, 1);
  EXPECT_EQ(Sprtup, 0);
  Text(100, 600 + 127, S("AB"), 0, 1);
  EXPECT_EQ(Sprtup, 2);
}

TEST_F(TextTest, ButtonPicturesFollowTheControlMethod) {
  const String picture = String(1, char16_t(172)) + u"J";
  struct Case {
    int method;
    double now;
    int frame;
  };
  const Case cases[] = {
      {0, 0, 112},      // keyboard
      {1, 0.1, 109},    // joystick, flashing for the first 200 ms of each half second
      {1, 0.3, 96},
      {1, 0.699, 109},
      {2, 0.1, 96},     // pointer: the joystick picture without flashing
  };
  for (const Case& c : cases) {
    Sprtup = 0;
    KeyPadMouse = c.method;
    host->now = c.now;
    const int end = Text(100, 100, picture, 0, 1);
    const auto g = Glyphs();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].frame, c.frame) << c.method << " at " << c.now;
    EXPECT_FLOAT_EQ(g[0].x, 100 + 24);
    EXPECT_EQ(end, 100 + 24 + 56);
  }

  struct Selector {
    char16_t s;
    int pad, keyboard;
  };
  const Selector selectors[] = {{'W', 105, 121}, {'D', 108, 124}, {'Q', 102, 118}, {'!', 33, 49},
                                {'z', 122, 138}};
  for (const Selector& s : selectors) {
    for (int method : {0, 2}) {
      Sprtup = 0;
      KeyPadMouse = method;
      Text(100, 100, String(1, char16_t(172)) + s.s, 0, 1);
      const int expected = method == 0 ? s.keyboard : s.pad;
      if (expected > 127) {
        EXPECT_EQ(Sprtup, 0) << int(s.s);  // beyond the font's frames: nothing drawn
      } else {
        ASSERT_EQ(Sprtup, 1) << int(s.s);
        EXPECT_EQ(Glyphs()[0].frame, expected) << int(s.s) << " method " << method;
      }
    }
  }

  // A picture code with no selector after it draws nothing.
  Sprtup = 0;
  Text(100, 100, u"A" + String(1, char16_t(172)), 0, 1);
  EXPECT_EQ(Sprtup, 1);
}

TEST_F(TextTest, RotationWaveAndSkippedCharacters) {
  SetRot(90.7f);  // whole degrees: 90
  Text(100, 100, S("AB"), 0, 1);
  auto g = Glyphs();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_NEAR(g[0].x, 100, 1e-3);
  EXPECT_NEAR(g[0].y, 100 - 17, 1e-3);  // (k + 21) of the space going up
  EXPECT_NEAR(g[1].y, 100 - 17 - 15, 1e-3);

  ResetDraw();
  Sprtup = 0;
  Text(100, 100, S("A"), 0, 1, 30, 10);  // A at 124: sin(62 + 30 degrees)
  g = Glyphs();
  ASSERT_EQ(g.size(), 1u);
  EXPECT_NEAR(g[0].y, 100 + 10 * std::sin(92 * 3.14159265 / 180), 1e-3);

  Sprtup = 0;
  const String odd = u"A" + String(1, char16_t(0)) + String(1, char16_t(200)) + u"B";
  EXPECT_EQ(Text(100, 100, odd, 0, 1), 124 + 22 + 28 + 22);  // code 0 does not move the pen
  g = Glyphs();
  ASSERT_EQ(g.size(), 2u);  // code 200 moves by 28 but has no glyph
  EXPECT_FLOAT_EQ(g[1].x, 124 + 22 + 28);
}

TEST_F(TextTest, FontSlotOutsideTheDrawableRangeMeasuresOnly) {
  ZOLT_Font = 120;
  EXPECT_EQ(Text(100, 100, S("AB"), 0, 1), 168);
  EXPECT_EQ(Sprtup, 0);
}

TEST_F(TextTest, LoadFontUsesTheImageSlotRule) {
  gfx->surfaceW = 64 * 16;
  gfx->surfaceH = 64 * 8;
  LoadFont(99, S("font"));
  EXPECT_EQ(ZOLT_Font, 99);
  EXPECT_EQ(ZOLT_ImgD[99], 128);
  ASSERT_EQ(gfx->loadedPaths.size(), 1u);
  EXPECT_EQ(Narrow(gfx->loadedPaths[0]), "kestle://data/common/font.png");
  ASSERT_NE(ZOLT_Img[99], nullptr);
  EXPECT_EQ(ZOLT_Img[99]->Frames(), 128);
  EXPECT_FLOAT_EQ(ZOLT_Img[99]->handleX, 32);
  LoadFont(20, S("font"));  // a game slot
  EXPECT_EQ(Narrow(gfx->loadedPaths[1]), "kestle://data/527/font.png");
  EXPECT_EQ(ZOLT_Font, 20);
}

TEST(StringHelpers, RstrLeftRight) {
  struct Case {
    const char* text;
    int width;
    const char* pad;
    const char* result;
  };
  const Case cases[] = {
      {"7", 2, "0", "07"}, {"12345", 3, "0", "345"}, {"ab", 5, " ", "   ab"},
      {"x", 0, "0", ""},   {"x", -2, "0", ""},       {"x", 6, "ab", "bababx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(rstr(S(c.text), c.width, S(c.pad))), c.result) << c.text << " " << c.width;
  }
  EXPECT_EQ(Narrow(rstr(S("x"), 100, S("0"))).size(), 25u);  // 24 pads at most
  EXPECT_EQ(Narrow(Left(S("hello"), 2)), "he");
  EXPECT_EQ(Narrow(Left(S("hello"), 9)), "hello");
  EXPECT_EQ(Narrow(Left(S("hello"), -1)), "");
  EXPECT_EQ(Narrow(Right(S("hello"), 2)), "lo");
  EXPECT_EQ(Narrow(Right(S("hello"), 9)), "hello");
  EXPECT_EQ(Narrow(Right(S("hello"), -3)), "");
}

}  // namespace
