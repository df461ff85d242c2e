// assetgen.h: the parts of the data generator, each writing its files below the output folder.
#pragma once

#include <string>

#include "text_raster.h"

namespace assetgen {

// The typefaces the pictures use, loaded once.
struct Fonts {
  FontFace bold;       // text and the in-game font
  FontFace heavy;      // titles and logos
  FontFace mono;       // the framework's small default font
};

// Sizes of the application icon, icon/<size>.png, in pixels.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Advance width of a character code at size 1 in the kit's text writer (codes 32..143).
int FontAdvance(int code);

// Each returns false (after printing why) when a file could not be written.
bool WriteFontSheets(const std::string& dir, const Fonts& fonts);
bool WritePictureSheets(const std::string& dir, const Fonts& fonts);
bool WriteSoundEffects(const std::string& dir);
bool WriteTune(const std::string& dir);

// Saves a canvas as PNG and reports a failure on standard error.
bool SaveReported(const std::string& path, const Canvas& c);

}  // namespace assetgen
