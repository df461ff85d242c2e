// reset.cpp: the kit's start-up state, restored in place.
#include "kit/reset.h"

#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/launch.h"
#include "kit/modes.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/random.h"
#include "kit/scores.h"
#include "kit/screens/credits.h"
#include "kit/screens/pause_menu.h"
#include "kit/sound.h"
#include "kit/text.h"

namespace zolt {

void ResetKit() {
  ResetLaunchGlobals();
  ResetFrameGlobals();
  ResetDrawGlobals();
  ResetControlGlobals();
  ResetTextGlobals();
  ResetSoundGlobals();
  ResetModeGlobals();
  ResetProfileGlobals();
  ResetRandomGlobals();
  ResetScoreGlobals();
  ResetOnlineGlobals();
  // The screens keep their state in ZOLT_MenuPos (reset with the modes) and in these.
  ResetCreditGlobals();
  ResetPauseGlobals();
}

}  // namespace zolt
