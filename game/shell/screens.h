// The shell's screens: boot loading, logo, title, options and the key configuration.
#pragma once

#include "game/data/screen_metrics.h"

void UpdateBootLoading(int pad);
void UpdateLogo(int pad);
void UpdateTitle(int pad);
void UpdateOptions(int pad);
// The flickering highlight over a selected menu box.
void DrawNoiseBand(int x, int y);
// The most passes a flickering highlight adds.
constexpr int kNoiseBandMax = 4;
// The handler of the key-configuration screen.
void UpdateKeyConfig(int pad);
