// main.cpp: gorbulin_assetgen, which writes the game's whole data folder: pictures, fonts,
// sound effects and the tune. The output is the same, byte for byte, on every run.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "assetgen.h"

namespace {

// Printed to stdout with exit 0 for --help or -h, and to stderr with exit 2 for bad usage.
// ASSETGEN_FONT_DIR must expand to a string literal for this concatenation to compile.
const char* kUsage =
    "usage: gorbulin_assetgen OUTPUT_DIR\n"
    "       gorbulin_assetgen --inputs\n"
    "       gorbulin_assetgen --font-advances\n"
    "\n"
    "Draws, synthesises and encodes every picture, font, sound effect and the tune of\n"
    "Gorbulin into OUTPUT_DIR (created if missing):\n"
    "  vexo_font.png                       the framework's default font\n"
    "  common/*.png, common/09[5689].wav   the kit's shared pictures, font and sounds\n"
    "  527/*.png, 527/sfx/*.wav            the game's pictures and sound effects\n"
    "  527/sfx/raddish.ogg                 the looping tune (Ogg Vorbis)\n"
    "  icon/<size>.png                     the application icon, 16 to 256 pixels square\n"
    "Glyphs are rasterised from the DejaVu fonts in " ASSETGEN_FONT_DIR ".\n"
    "The output depends on nothing but the program and those fonts; --inputs lists them.\n"
    "--font-advances prints, for each character code 32..143, the advance width in pixels\n"
    "that the kit font's glyphs are drawn for (one \"code width\" pair a line): the text\n"
    "writer must advance by the same widths.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 bad usage.\n";

bool MakeDir(const std::string& path) {
  // EEXIST alone is not enough, because stat must also confirm a directory. An ordinary file with
  // that name therefore fails, reporting errno from whichever call failed last.
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  }
  std::fprintf(stderr, "gorbulin_assetgen: cannot create folder %s: %s\n", path.c_str(),
               std::strerror(errno));
  return false;
}

// The only files the generator reads: the fonts its glyphs come from.
constexpr const char* kBoldFont = "DejaVuSansCondensed-Bold.ttf";
constexpr const char* kHeavyFont = "DejaVuSans-Bold.ttf";
constexpr const char* kMonoFont = "DejaVuSansMono-Bold.ttf";

std::string FontPath(const char* file) { return std::string(ASSETGEN_FONT_DIR) + "/" + file; }

bool LoadFont(assetgen::FontFace& face, const char* file) {
  const std::string path = FontPath(file);
  if (face.Load(path)) return true;
  std::fprintf(stderr, "gorbulin_assetgen: cannot read the font %s\n", path.c_str());
  return false;
}

}  // namespace

namespace assetgen {
bool SaveReported(const std::string& path, const Canvas& c) {
  if (SavePng(path, c)) return true;
  std::fprintf(stderr, "gorbulin_assetgen: cannot write %s\n", path.c_str());
  return false;
}
}  // namespace assetgen

// The three informational options are tested before the usage check. That check rejects any
// argument starting with '-', so an option is never taken as an output folder.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--inputs") == 0) {
    for (const char* font : {kBoldFont, kHeavyFont, kMonoFont}) std::puts(FontPath(font).c_str());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--font-advances") == 0) {
    // Codes 127 to 143 print 0, because FontAdvance returns 0 outside 32..126. A failed flush
    // turns a write error on stdout into exit 1.
    for (int code = 32; code <= 143; ++code) std::printf("%d %d\n", code, assetgen::FontAdvance(code));
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string out = argv[1];
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // Parents are created before their subfolders because mkdir makes only the last path component.
  if (!MakeDir(out) || !MakeDir(out + "/common") || !MakeDir(out + "/527") ||
      !MakeDir(out + "/527/sfx") || !MakeDir(out + "/icon")) {
    return 1;
  }
  static assetgen::Fonts fonts;
  if (!LoadFont(fonts.bold, kBoldFont) || !LoadFont(fonts.heavy, kHeavyFont) ||
      !LoadFont(fonts.mono, kMonoFont)) {
    return 1;
  }
  // The && chain stops at the first stage that fails. Later stages are not run, and files already
  // written remain.
  bool ok = assetgen::WriteFontSheets(out, fonts) && assetgen::WritePictureSheets(out, fonts) &&
            assetgen::WriteSoundEffects(out) && assetgen::WriteTune(out);
  return ok ? 0 : 1;
}
