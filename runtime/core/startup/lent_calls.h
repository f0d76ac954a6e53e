// The calls start-up lends the subsystems, which all lie below it: the message pump, the wait
// while the application is inactive, the window procedure, the window's style, the on-screen
// log and the shut-down of a fatal end.
#pragma once

namespace rt {

// Fills the start-up entries (GetStartupHooks).
void LendStartupCalls();

}  // namespace rt
