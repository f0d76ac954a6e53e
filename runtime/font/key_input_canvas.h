// The key-input strings' drawing through the fonts and the display.
#pragma once

namespace rt {

class KeyInputCanvas;

// The canvas the key-input strings draw on, which the fonts lend the input (LendFontCalls).
KeyInputCanvas* GetFontKeyInputCanvas();

}  // namespace rt
