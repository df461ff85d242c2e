// particles_test.cpp: the spark pool (throwing, motion, fading, retiring, drawing) and the
// starfield's wrap-around.
#include <gtest/gtest.h>

#include <cmath>

#include "game/particles.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/random.h"

using namespace game;

namespace {

class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetParticles();
    ZOLT_Partto = 0;
    zolt::jscrw = 800;
    zolt::jscrh = 600;
    zolt::Seed = 1234;
    zolt::ZOLT_ImgD[71] = 16;
    zolt::ZOLT_ImgD[72] = 16;
    zolt::ZOLT_ImgD[74] = 16;
  }
  static int Alive() {
    int n = 0;
    for (const Particle& p : part) n += p.PartType != kPartFree;
    return n;
  }
};

TEST_F(ParticlesTest, ThrowTakesItsDrawsInOrderAndReusesSlotsRoundRobin) {
  // The draws of one throw: angle, spin, then a whole number 0..15.
  zolt::Seed = 99;
  const double r1 = zolt::NextRandom(), r2 = zolt::NextRandom(), r3 = zolt::NextRandom();
  zolt::Seed = 99;
  ThrowParticle(10, 20, kPartSpark, 3, 0, 1);
  const Particle& first = part[1];  // the slot after the last used (0)
  EXPECT_FLOAT_EQ(first.PartAngle, static_cast<float>(r1 * 360));
  EXPECT_FLOAT_EQ(first.PartSpin, static_cast<float>(r2 * 6 - 3));
  EXPECT_EQ(first.PartValue, static_cast<int>(std::floor(r3 * (15 + static_cast<double>(0.99f)))));
  EXPECT_EQ(first.PartLife, 1);
  EXPECT_EQ(first.PartColour, 3);
  EXPECT_NEAR(first.PartVY, -1, 1e-6);  // direction 0 is straight up

  // 250 more throws in the same update: the 251st lands on the first one's slot.
  for (int i = 1; i <= 250; ++i) ThrowParticle(static_cast<float>(100 + i), 0, kPartSpark, 1, 90, 1);
  EXPECT_EQ(ZOLT_Partto, 1);
  EXPECT_EQ(part[1].PartX, 350);
  EXPECT_EQ(part[0].PartX, 349);
  EXPECT_EQ(Alive(), 250);
}

TEST_F(ParticlesTest, SparkMovesFadesAndIsRetiredAfter67Updates) {
  ThrowParticle(100, 300, kPartSpark, 2, 90, 2);
  DoParticles();
  EXPECT_NEAR(part[1].PartX, 102, 1e-4);
  EXPECT_NEAR(part[1].PartY, 300, 1e-4);
  EXPECT_NEAR(part[1].PartLife, 1 - 0.015f, 1e-6);
  for (int i = 2; i <= 66; ++i) DoParticles();
  ASSERT_EQ(part[1].PartType, kPartSpark) << "still fading after 66 updates";
  EXPECT_NEAR(part[1].PartX, 100 + 2 * 66, 1e-3);
  DoParticles();
  EXPECT_EQ(part[1].PartType, kPartFree);
  EXPECT_EQ(part[1].PartLife, 0);
}

TEST_F(ParticlesTest, ParticlesBeyondTheMarginAreRetired) {
  // Each moves 20 pixels per update: the first update keeps it within 128 pixels of the edge,
  // the second takes it beyond and retires it.
  struct Case {
    float x, y, direction;
  };
  const Case cases[] = {
      {890, 300, 90},    // right: 910 kept, 930 retired
      {-90, 300, 270},   // left: -110 kept, -130 retired
      {400, -100, 0},    // top: -120 kept, -140 retired
      {400, 700, 180},   // bottom: 720 kept, 740 retired
  };
  for (const Case& c : cases) {
    ResetParticles();
    ThrowParticle(c.x, c.y, kPartSpark, 1, c.direction, 20);
    const int slot = ZOLT_Partto;
    DoParticles();
    EXPECT_NE(part[slot].PartType, kPartFree) << c.x << "," << c.y;
    DoParticles();
    EXPECT_EQ(part[slot].PartType, kPartFree) << c.x << "," << c.y;
  }
}

TEST_F(ParticlesTest, RisingSparkAcceleratesUpwardGrowsAndFadesFaster) {
  ThrowParticle(400, 300, kPartRising, 4, 0, 0);
  const int slot = ZOLT_Partto;
  DoParticles();
  const Particle& p = part[slot];
  EXPECT_LE(p.PartVY, -0.025f);
  EXPECT_GE(p.PartVY, -0.1f);
  EXPECT_NEAR(p.PartLife, 0.98f, 1e-6);
  float vy = p.PartVY;
  for (int i = 2; i <= 49; ++i) {
    DoParticles();
    ASSERT_LT(p.PartVY, vy);
    vy = p.PartVY;
  }
  ASSERT_NE(p.PartType, kPartFree);
  // 50 steps of 0.02 reach 0 up to single-precision rounding, which may leave one more update.
  DoParticles();
  DoParticles();
  EXPECT_EQ(p.PartType, kPartFree);
}

TEST_F(ParticlesTest, DrawsEachParticleWithItsImageColourSizeAndFrame) {
  ThrowParticle(100, 200, kPartSpark, 2, 90, 2);    // slot 1
  ThrowParticle(300, 400, kPartRising, 6, 0, 0);    // slot 2
  zolt::Sprtup = 0;
  DoParticles();
  int images = 0;
  for (int n = 0; n < zolt::Sprtup; ++n) {
    const float* r = &zolt::ZOLT_Draw[n * zolt::kRecordFloats];
    if (r[zolt::Kind] != static_cast<float>(zolt::KindImage)) continue;
    ++images;
    if (r[zolt::ImageSlot] == 71) {
      EXPECT_FLOAT_EQ(r[zolt::P1], 102);
      EXPECT_EQ(r[zolt::P3], 1);  // frame = slot mod 16
      EXPECT_EQ(r[zolt::StyleRed], 255);
      EXPECT_NEAR(r[zolt::StyleGreen], 127.5f, 1e-3);
      EXPECT_NEAR(r[zolt::StyleBlue], 25.5f, 1e-3);
      EXPECT_FLOAT_EQ(r[zolt::StyleSizeX], 0.3f);
      EXPECT_FLOAT_EQ(r[zolt::StyleAlpha], 1);
    } else {
      EXPECT_EQ(r[zolt::ImageSlot], 72);
      EXPECT_EQ(r[zolt::P3], 2);
      EXPECT_NEAR(r[zolt::StyleRed], 25.5f, 1e-3);
      EXPECT_EQ(r[zolt::StyleBlue], 255);
      EXPECT_FLOAT_EQ(r[zolt::StyleSizeX], 1);  // 5 - 4 * life: small when new
    }
  }
  EXPECT_EQ(images, 2);
}

TEST_F(ParticlesTest, ResetStarsScattersEveryStarWithinItsRanges) {
  ResetStars();
  for (const Star& s : astar) {
    EXPECT_GE(s.StarFrame, 0);
    EXPECT_LE(s.StarFrame, 15);
    EXPECT_GE(s.StarX, -128);
    EXPECT_LT(s.StarX, 800 + 128);
    EXPECT_GE(s.StarY, -128);
    EXPECT_LT(s.StarY, 600 + 128);
    EXPECT_GE(s.StarDepth, 0.25f);
    EXPECT_LT(s.StarDepth, 0.9f);
    EXPECT_GE(s.StarSpin, -2);
    EXPECT_LT(s.StarSpin, 2);
  }
}

TEST_F(ParticlesTest, StarsLeavingAnEdgeComeBackOnTheOtherSide) {
  struct Case {
    float x, y, dx, dy;
    float wantX, wantY;  // NAN where the new value is drawn
  };
  const Case cases[] = {
      {-127.9f, 50, -0.5f, 0, 800 + 128, NAN},
      {50, -127.9f, 0, -0.5f, NAN, 600 + 128},
      {927.9f, 50, 0.5f, 0, -128, NAN},
      {50, 727.9f, 0, 0.5f, NAN, -128},
  };
  for (const Case& c : cases) {
    ResetStars();
    Star& s = astar[7];
    s.StarX = c.x;
    s.StarY = c.y;
    s.StarDepth = 0.5f;
    // Park every other star safely inside so that only this one wraps.
    for (Star& other : astar) {
      if (&other != &s) other.StarX = other.StarY = 300;
    }
    const uint32_t before = zolt::Seed;
    DoStars(c.dx, c.dy, 0, 0.3f, 0.8f);
    // Exactly two draws: the new position along the edge and the new depth.
    uint32_t expected = before;
    for (int i = 0; i < 2; ++i) expected = expected * 1664525u + 1013904223u;
    EXPECT_EQ(zolt::Seed, expected);
    if (std::isnan(c.wantX)) {
      EXPECT_TRUE(s.StarX >= 0 && s.StarX < 800) << s.StarX;
    } else {
      EXPECT_EQ(s.StarX, c.wantX);
    }
    if (std::isnan(c.wantY)) {
      EXPECT_TRUE(s.StarY >= 0 && s.StarY < 600) << s.StarY;
    } else {
      EXPECT_EQ(s.StarY, c.wantY);
    }
    EXPECT_TRUE(s.StarDepth >= 0.25f && s.StarDepth < 0.9f);
  }
}

}  // namespace
