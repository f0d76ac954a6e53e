// The calls the fonts lend the floors below them: to the display, the font system started
// and ended with the graph manager, the fonts made again after a loss and the default font
// kept across a mode change; to the input, the canvas the key-input strings draw on.
#pragma once

namespace rt {

// Fills the display's font entries (GetDisplayFontHooks) and sets the input's key-input
// canvas (SetKeyInputCanvas).
void LendFontCalls();

}  // namespace rt
