// screens_internal.h: drawing shared by the kit's options and credits screens (not part of the
// kit's interface).
#pragma once

namespace zolt {

// The slowly turning background colour and the tiles (frame 48 of image slot 81) that drift
// right and up by one virtual pixel every 64 ms.
void DrawDriftingBackdrop();

}  // namespace zolt
