// decode_test.cpp: the WAV and Ogg Vorbis readers on files made by sox/oggenc, on hand-built
// RIFF layouts, on hostile headers and on random bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/audio/audio_files.h"

using namespace audiotest;

namespace {

struct ToolCase {
  const char* label;
  const char* soxFormat;  // output options for sox
  const char* file;       // the file name written (its extension picks the reader)
  int channels, format, hertz, frames;
};

class AudioToolMadeFiles : public ::testing::TestWithParam<ToolCase> {};

TEST_P(AudioToolMadeFiles, DecodeWithTheirFormatFrameCountAndRate) {
  const ToolCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir / c.file;
  const double seconds = static_cast<double>(c.frames) / c.hertz;
  ASSERT_TRUE(RunTool("sox -n " + std::string(c.soxFormat) + " -r " + std::to_string(c.hertz) + " -c " +
                  std::to_string(c.channels) + " " + path + " synth " + std::to_string(seconds) +
                  " sine 440"));
  Decoded d;
  DecodePath(path, c.file, &d);
  ASSERT_NE(d.pcm, nullptr);
  EXPECT_EQ(d.channels, c.channels);
  EXPECT_EQ(d.format, c.format);
  EXPECT_EQ(d.hertz, c.hertz);
  EXPECT_EQ(d.length, c.frames);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const size_t pcmBytes = static_cast<size_t>(d.length) * d.channels * d.format;
  if (std::string(c.file).find(".wav") != std::string::npos ||
      std::string(c.file).find(".WAV") != std::string::npos) {
    // sox puts the data chunk last: the samples are the file's tail, byte for byte.
    ASSERT_LE(pcmBytes, bytes.size());
    EXPECT_EQ(0, std::memcmp(d.pcm, bytes.data() + bytes.size() - pcmBytes, pcmBytes));
  } else {
    // A sine wave decodes to samples that are not all zero.
    bool audible = false;
    for (size_t i = 0; i < pcmBytes && !audible; ++i) audible = d.pcm[i] != 0;
    EXPECT_TRUE(audible);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sox, AudioToolMadeFiles,
    ::testing::Values(ToolCase{"Mono8", "-b 8 -e unsigned-integer", "a.wav", 1, 1, 8000, 2000},
                      ToolCase{"Stereo8", "-b 8 -e unsigned-integer", "b.wav", 2, 1, 11025, 2205},
                      ToolCase{"Mono16", "-b 16 -e signed-integer", "c.wav", 1, 2, 44100, 2205},
                      ToolCase{"Stereo16", "-b 16 -e signed-integer", "d.wav", 2, 2, 22050, 2205},
                      ToolCase{"UpperCaseName", "-b 16 -e signed-integer", "LOUD.WAV", 1, 2, 22050, 441},
                      ToolCase{"OggStereo", "", "e.ogg", 2, 2, 22050, 11025},
                      ToolCase{"OggMonoUpperCase", "", "F.Ogg", 1, 2, 44100, 4410}),
    [](const ::testing::TestParamInfo<ToolCase>& p) { return std::string(p.param.label); });

TEST(AudioDecode, OggFromOggencAndTheNameDecidesTheReader) {
  ScratchDir dir;
  ASSERT_TRUE(RunTool("sox -n -b 16 -r 16000 -c 1 " + (dir / "src.wav") + " synth 0.25 sine 300"));
  ASSERT_TRUE(RunTool("oggenc -Q -o " + (dir / "tune.ogg") + " " + (dir / "src.wav")));
  Decoded ogg;
  DecodePath(dir / "tune.ogg", "tune.ogg", &ogg);
  ASSERT_NE(ogg.pcm, nullptr);
  EXPECT_EQ(ogg.length, 4000);
  EXPECT_EQ(ogg.hertz, 16000);
  EXPECT_EQ(ogg.channels, 1);

  // The test is on the name only: the wrong reader, or an unknown extension, gives null.
  Decoded wavAsOgg, oggAsWav, unknown, noExtension;
  DecodePath(dir / "src.wav", "src.ogg", &wavAsOgg);
  DecodePath(dir / "tune.ogg", "tune.wav", &oggAsWav);
  DecodePath(dir / "src.wav", "src.mp3", &unknown);
  DecodePath(dir / "src.wav", "wav", &noExtension);
  EXPECT_EQ(wavAsOgg.pcm, nullptr);
  EXPECT_EQ(oggAsWav.pcm, nullptr);
  EXPECT_EQ(unknown.pcm, nullptr);
  EXPECT_EQ(noExtension.pcm, nullptr);
}

TEST(AudioDecode, FloatingPointWavGivesNull) {
  ScratchDir dir;
  ASSERT_TRUE(RunTool("sox -n -e floating-point -b 32 -r 22050 " + (dir / "f.wav") + " synth 0.1 sine 440"));
  Decoded d;
  DecodePath(dir / "f.wav", "f.wav", &d);
  EXPECT_EQ(d.pcm, nullptr);
}

// --- Hand-built layouts that must load ---

std::vector<uint8_t> Ramp(size_t bytes) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(i * 7 + 3);
  return out;
}

TEST(AudioDecode, ChunkLayoutsThatLoad) {
  const std::vector<uint8_t> pcm = Ramp(40);  // 10 frames of 16-bit stereo
  struct Layout {
    const char* label;
    std::vector<uint8_t> chunks;
  };
  std::vector<Layout> layouts;
  {
    std::vector<uint8_t> c;  // an odd-sized LIST chunk, padded as RIFF requires
    PutChunk(c, "fmt ", 16, FmtBody(1, 2, 11025, 16));
    PutChunk(c, "LIST", 13, Ramp(13));
    PutChunk(c, "data", 40, pcm);
    layouts.push_back({"odd LIST padded", c});
  }
  {
    std::vector<uint8_t> c;  // the same from a writer that leaves the pad byte out
    PutChunk(c, "fmt ", 16, FmtBody(1, 2, 11025, 16));
    PutChunk(c, "LIST", 13, std::vector<uint8_t>(13, 'x'), false);
    PutChunk(c, "data", 40, pcm);
    layouts.push_back({"odd LIST unpadded", c});
  }
  {
    std::vector<uint8_t> c;  // WAVEFORMATEX: 18-byte fmt with cbSize 0
    PutChunk(c, "fmt ", 18, FmtBody(1, 2, 11025, 16, 2));
    PutChunk(c, "data", 40, pcm);
    layouts.push_back({"18-byte fmt", c});
  }
  {
    std::vector<uint8_t> c;  // a JUNK chunk before fmt and a trailing chunk after data
    PutChunk(c, "JUNK", 28, std::vector<uint8_t>(28, 0));
    PutChunk(c, "fmt ", 16, FmtBody(1, 2, 11025, 16));
    PutChunk(c, "data", 40, pcm);
    PutChunk(c, "id3 ", 6, Ramp(6));
    layouts.push_back({"JUNK first", c});
  }
  {
    std::vector<uint8_t> c;  // a partial last frame is dropped
    PutChunk(c, "fmt ", 16, FmtBody(1, 2, 11025, 16));
    std::vector<uint8_t> ragged = pcm;
    ragged.push_back(0xAA);
    ragged.push_back(0xBB);
    PutChunk(c, "data", 42, ragged);
    layouts.push_back({"partial frame", c});
  }
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.label);
    Decoded d;
    ASSERT_NE(DecodeBytes(Riff(layout.chunks), "x.wav", &d), nullptr);
    EXPECT_EQ(d.length, 10);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.format, 2);
    EXPECT_EQ(d.hertz, 11025);
    EXPECT_EQ(0, std::memcmp(d.pcm, pcm.data(), pcm.size()));
  }
}

// --- Hostile and broken files ---

TEST(AudioDecode, HostileHeadersGiveNull) {
  const std::vector<uint8_t> pcm = Ramp(40);
  auto with = [&](std::vector<uint8_t> fmt, uint32_t fmtLength = 16) {
    std::vector<uint8_t> c;
    PutChunk(c, "fmt ", fmtLength, fmt);
    PutChunk(c, "data", 40, pcm);
    return Riff(c);
  };
  const std::vector<uint8_t> pcmFormat = FmtBody(1, 1, 22050, 16);
  struct Hostile {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  std::vector<Hostile> cases = {
      {"empty", {}},
      {"RIFF only", {'R', 'I', 'F', 'F'}},
      {"zero channels", with(FmtBody(1, 0, 22050, 16))},
      {"three channels", with(FmtBody(1, 3, 22050, 16))},
      {"24 bits", with(FmtBody(1, 1, 22050, 24))},
      {"4 bits", with(FmtBody(1, 1, 22050, 4))},
      {"0 bits", with(FmtBody(1, 1, 22050, 0))},
      {"rate 0", with(FmtBody(1, 1, 0, 16))},
      {"a-law", with(FmtBody(6, 1, 22050, 8))},
      {"extensible", with(FmtBody(0xFFFE, 1, 22050, 16, 24), 40)},
      {"fmt of 14 bytes", with(std::vector<uint8_t>(pcmFormat.begin(), pcmFormat.begin() + 14), 14)},
  };
  {
    // A format chunk two bytes short, followed by bytes that read as 16 bits per sample and
    // then as a harmless chunk: the format must hold its 16 bytes itself.
    std::vector<uint8_t> c;
    PutChunk(c, "fmt ", 14, std::vector<uint8_t>(pcmFormat.begin(), pcmFormat.begin() + 14));
    const char looksLikeBits[4] = {16, 0, 'x', 'x'};
    PutChunk(c, looksLikeBits, 0, {});
    PutChunk(c, "data", 40, pcm);
    cases.push_back({"fmt of 14 bytes, then bytes that read as a valid format", Riff(c)});
  }
  {
    // The same short format chunk as the last bytes of the file: nothing may be read past it.
    std::vector<uint8_t> c;
    PutChunk(c, "fmt ", 14, std::vector<uint8_t>(pcmFormat.begin(), pcmFormat.begin() + 14));
    cases.push_back({"fmt of 14 bytes at the end of the file", Riff(c)});
  }
  {
    std::vector<uint8_t> b = with(FmtBody(1, 1, 22050, 16));
    std::memcpy(b.data() + 8, "WAVF", 4);
    cases.push_back({"not WAVE", b});
  }
  {
    std::vector<uint8_t> c;
    PutChunk(c, "data", 40, pcm);
    PutChunk(c, "fmt ", 16, FmtBody(1, 1, 22050, 16));
    cases.push_back({"data before fmt", Riff(c)});
  }
  {
    std::vector<uint8_t> c;
    PutChunk(c, "fmt ", 16, FmtBody(1, 1, 22050, 16));
    PutChunk(c, "LIST", 4, Ramp(4));
    cases.push_back({"no data chunk", Riff(c)});
  }
  // Lengths that claim more than the file has, including -1, which must not walk backwards.
  for (uint32_t declared : {41u, 1000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::vector<uint8_t> c;
    PutChunk(c, "fmt ", 16, FmtBody(1, 1, 22050, 16));
    PutChunk(c, "data", declared, pcm);
    cases.push_back({"data longer than the file", Riff(c)});
    std::vector<uint8_t> l;
    PutChunk(l, "fmt ", 16, FmtBody(1, 1, 22050, 16));
    PutChunk(l, "LIST", declared, Ramp(8));
    PutChunk(l, "data", 40, pcm);
    cases.push_back({"LIST longer than the file", Riff(l)});
    std::vector<uint8_t> f;
    PutChunk(f, "fmt ", declared, FmtBody(1, 1, 22050, 16));
    PutChunk(f, "data", 40, pcm);
    cases.push_back({"fmt longer than the file", Riff(f)});
  }
  {
    std::vector<uint8_t> c;
    PutChunk(c, "fmt ", 16, FmtBody(1, 2, 22050, 16));
    PutChunk(c, "data", 3, Ramp(3));
    cases.push_back({"data shorter than one frame", Riff(c)});
  }
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.label);
    Decoded d;
    EXPECT_EQ(DecodeBytes(h.bytes, "hostile.wav", &d), nullptr);
  }
}

TEST(AudioDecode, EveryTruncationOfAValidFileGivesNull) {
  const std::vector<uint8_t> whole = SimpleWav(20);
  Decoded full;
  ASSERT_NE(DecodeBytes(whole, "t.wav", &full), nullptr);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Decoded d;
    EXPECT_EQ(DecodeBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), "t.wav", &d), nullptr)
        << "cut at " << cut;
  }
}

// Random byte strings and random mutations of a valid file: nothing crashes, and whatever
// decodes describes no more samples than the input held.
TEST(AudioDecode, FuzzWavReader) {
  std::mt19937 rng(20261212);
  const std::vector<uint8_t> valid = SimpleWav(32);
  int decodedCount = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes;
    if (round % 3 == 0) {
      bytes.resize(rng() % 96);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      if (bytes.size() >= 12 && round % 2 == 0) {
        std::memcpy(bytes.data(), "RIFF", 4);
        std::memcpy(bytes.data() + 8, "WAVE", 4);
      }
    } else {
      bytes = valid;
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
      if (round % 5 == 0) bytes.resize(rng() % bytes.size());
    }
    Decoded d;
    if (DecodeBytes(bytes, "fuzz.wav", &d) == nullptr) continue;
    ++decodedCount;
    EXPECT_TRUE(d.channels == 1 || d.channels == 2);
    EXPECT_TRUE(d.format == 1 || d.format == 2);
    EXPECT_GT(d.length, 0);
    EXPECT_GT(d.hertz, 0);
    EXPECT_LE(static_cast<size_t>(d.length) * d.channels * d.format, bytes.size());
  }
  // Mutations that miss the header leave valid files: the run must have exercised both paths.
  EXPECT_GT(decodedCount, 0);
}

TEST(AudioDecode, BrokenOggGivesNullOrLessWithoutCrashing) {
  ScratchDir dir;
  ASSERT_TRUE(RunTool("sox -n -r 22050 -c 2 " + (dir / "t.ogg") + " synth 1 sine 440"));
  const std::vector<uint8_t> whole = ReadBytes(dir / "t.ogg");
  ASSERT_GT(whole.size(), 200u);

  Decoded header;  // only the headers and part of the first page
  WriteBytes(dir / "head.ogg", std::vector<uint8_t>(whole.begin(), whole.begin() + 100));
  DecodePath(dir / "head.ogg", "head.ogg", &header);
  EXPECT_EQ(header.pcm, nullptr);

  Decoded half;
  WriteBytes(dir / "half.ogg", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  DecodePath(dir / "half.ogg", "half.ogg", &half);
  if (half.pcm != nullptr) {
    EXPECT_LT(half.length, 22050);
  }

  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> bytes = whole;
    for (int i = 0; i < 8; ++i) bytes[200 + rng() % (bytes.size() - 200)] = static_cast<uint8_t>(rng());
    WriteBytes(dir / "bad.ogg", bytes);
    Decoded d;
    DecodePath(dir / "bad.ogg", "bad.ogg", &d);
    if (d.pcm != nullptr) {
      EXPECT_EQ(d.channels, 2);
      EXPECT_LE(d.length, 22050 * 2);
    }
  }
  std::vector<uint8_t> garbage(4096);
  for (auto& b : garbage) b = static_cast<uint8_t>(rng());
  Decoded g;
  EXPECT_EQ(DecodeBytes(garbage, "garbage.ogg", &g), nullptr);
}

TEST(AudioDecode, OggLongerThanTenMinutesGivesNull) {
  ScratchDir dir;
  // A low rate keeps the file quick to make and decode; the cap is in seconds of audio.
  ASSERT_TRUE(RunTool("sox -n -r 2000 -c 1 " + (dir / "short.ogg") + " synth 2 sine 100"));
  ASSERT_TRUE(RunTool("sox -n -r 2000 -c 1 " + (dir / "long.ogg") + " synth 601 sine 100"));
  Decoded shortTune;
  DecodePath(dir / "short.ogg", "short.ogg", &shortTune);
  ASSERT_NE(shortTune.pcm, nullptr);
  EXPECT_EQ(shortTune.length, 4000);
  Decoded d;
  DecodePath(dir / "long.ogg", "long.ogg", &d);
  EXPECT_EQ(d.pcm, nullptr);
}

// --- Hand-built Ogg streams ---

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, starting at 0.
uint32_t OggCrc(const std::vector<uint8_t>& page) {
  uint32_t crc = 0;
  for (uint8_t byte : page) {
    crc ^= static_cast<uint32_t>(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// One Ogg page holding one whole packet (under 255 × 255 bytes), with a correct checksum.
void PutOggPage(std::vector<uint8_t>& out, const std::vector<uint8_t>& packet, uint8_t flags,
                uint32_t sequence) {
  std::vector<uint8_t> page;
  PutTag(page, "OggS");
  page.push_back(0);      // version
  page.push_back(flags);  // 2: first page of the stream
  for (int i = 0; i < 8; ++i) page.push_back(0);  // granule position
  Put32(page, 0x47524230);                        // stream serial number
  Put32(page, sequence);
  Put32(page, 0);  // checksum, filled in below
  std::vector<uint8_t> lacing(packet.size() / 255, 255);
  lacing.push_back(static_cast<uint8_t>(packet.size() % 255));
  page.push_back(static_cast<uint8_t>(lacing.size()));
  page.insert(page.end(), lacing.begin(), lacing.end());
  page.insert(page.end(), packet.begin(), packet.end());
  const uint32_t crc = OggCrc(page);
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
  out.insert(out.end(), page.begin(), page.end());
}

std::vector<uint8_t> VorbisPacket(uint8_t type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> packet{type, 'v', 'o', 'r', 'b', 'i', 's'};
  packet.insert(packet.end(), body.begin(), body.end());
  return packet;
}

std::vector<uint8_t> IdentificationHeader(uint8_t channels, uint32_t rate) {
  std::vector<uint8_t> body;
  Put32(body, 0);  // version
  body.push_back(channels);
  Put32(body, rate);
  Put32(body, 0);
  Put32(body, 128000);  // nominal bit rate
  Put32(body, 0);
  body.push_back(0xB8);  // block sizes 256 and 2048
  body.push_back(1);     // framing bit
  return VorbisPacket(1, body);
}

// Headers as a hostile file would give them; every one must give null, not a crash.
TEST(AudioDecode, HostileOggHeadersGiveNull) {
  std::vector<uint8_t> noVendor;  // the comment packet ends where the vendor's length would be
  std::vector<uint8_t> countOnly;
  Put32(countOnly, 0);  // vendor length
  Put32(countOnly, 1);  // one comment, whose length would be read past the end of the packet
  std::vector<uint8_t> hugeComment = countOnly;
  Put32(hugeComment, 0xFFFFFFFFu);  // a length that wraps to 0 when one is added
  hugeComment.insert(hugeComment.end(), {'A', '=', 'b'});
  const std::vector<uint8_t> setup = VorbisPacket(5, {0x00, 0x42, 0x43, 0x56, 0x01, 0x00});

  struct Case {
    const char* label;
    std::vector<uint8_t> identification, comment;
  };
  const Case cases[] = {
      {"comment length read past the packet", IdentificationHeader(2, 44100), VorbisPacket(3, countOnly)},
      {"comment length that wraps", IdentificationHeader(2, 44100), VorbisPacket(3, hugeComment)},
      {"comment packet without a vendor", IdentificationHeader(2, 44100), VorbisPacket(3, noVendor)},
      {"no channels", IdentificationHeader(0, 44100), VorbisPacket(3, countOnly)},
      {"255 channels", IdentificationHeader(255, 44100), VorbisPacket(3, countOnly)},
      {"rate 0", IdentificationHeader(2, 0), VorbisPacket(3, countOnly)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> file;
    PutOggPage(file, c.identification, 2, 0);
    PutOggPage(file, c.comment, 0, 1);
    PutOggPage(file, setup, 0, 2);
    Decoded d;
    EXPECT_EQ(DecodeBytes(file, "hostile.ogg", &d), nullptr);
  }
}

// The game's own tune, as the generator writes it: 64 seconds of 44.1 kHz stereo.
TEST(AudioDecode, TheTuneDecodesToItsFullLength) {
  const char* build = std::getenv("GORBULIN_BINARY_DIR");
  ASSERT_NE(build, nullptr);
  Decoded tune;
  DecodePath(std::string(build) + "/data/527/sfx/raddish.ogg", "raddish.ogg", &tune);
  ASSERT_NE(tune.pcm, nullptr);
  EXPECT_EQ(tune.length, 2822400);
  EXPECT_EQ(tune.channels, 2);
  EXPECT_EQ(tune.format, 2);
  EXPECT_EQ(tune.hertz, 44100);
}

// A chained stream plays its links one after the other; one whose second link changes the
// channel count ends with the first link, whose frames the rest could not be laid out in.
TEST(AudioDecode, ChainedOggStopsWhereTheFormatChanges) {
  ScratchDir dir;
  // Each link has its own serial number, as a chained stream must.
  const auto make = [&](const std::string& name, int channels, int frequency, int serial) {
    return RunTool("sox -n -r 22050 -b 16 -c " + std::to_string(channels) + " " + (dir / name) +
                   ".wav synth 1 sine " + std::to_string(frequency)) &&
           RunTool("oggenc -Q -s " + std::to_string(serial) + " -o " + (dir / name) + ".ogg " +
                   (dir / name) + ".wav");
  };
  ASSERT_TRUE(make("a", 2, 440, 11));
  ASSERT_TRUE(make("b", 1, 440, 12));
  ASSERT_TRUE(make("c", 2, 220, 13));
  std::vector<uint8_t> same = ReadBytes(dir / "a.ogg"), changed = same;
  const std::vector<uint8_t> mono = ReadBytes(dir / "b.ogg"), stereo = ReadBytes(dir / "c.ogg");
  same.insert(same.end(), stereo.begin(), stereo.end());
  changed.insert(changed.end(), mono.begin(), mono.end());
  Decoded both, first;
  ASSERT_NE(DecodeBytes(same, "same.ogg", &both), nullptr);
  EXPECT_EQ(both.length, 44100);
  ASSERT_NE(DecodeBytes(changed, "changed.ogg", &first), nullptr);
  EXPECT_EQ(first.channels, 2);
  EXPECT_EQ(first.length, 22050);
}

}  // namespace
