// Key logs of plays by hand in a real window (platform/input/input_record.h), played again
// headless: the game's own start and frame loop on the platform doubles (the headless runtime, the
// scripted input, the virtual clock) over a built data set, each frame given its logged keys and
// pads, from the logged seed and user files. What the play came to is told as an outcome whose
// lines a stored log's expectations are checked against.
#pragma once
#include <string>
#include <vector>

#include "platform/input/input_record.h"

namespace mission_test {

struct HandPlayOutcome {
  int frames = 0;         // frames played
  bool quit = false;      // the frame loop ended (Escape held, the game quit)
  int gameState = 0;
  int area = 0, subStage = 0;
  int life = 0;
  int detections = 0;
  int alertCountdown = 0;  // frames of alert left (0: none)
  int worldX = 0, worldY = 0;  // the player, in world pixels
  // Each stage played, in order, with how it was left: "1-1:door2", "1-1:goal", "1-1:down"
  // (life gone), "1-1:caught", "1-1:left" (by the pause menu or a scene), "1-1:playing".
  std::vector<std::string> road;

  // One line per field, "name value": frames, quit, state, stage, road, life, detections,
  // alert, player.
  std::vector<std::string> Lines() const;
};

// Copies the data set's archives and the window icon's folder from `from` into the game folder
// `to`: what a game folder holds before a play (`link`: the archives linked, not copied, for
// plays that start many times over). Fails the running test when there are none.
void CopyDataSet(const std::string& from, const std::string& to, bool link = false);

// Plays the log from the game's start over the archives in dataSetDir; the last frame shown, as
// a PNG, into *lastFramePng when given (to be set beside a screenshot of the play). Fails the
// running test (and stops) when the data set or the log's files cannot be put in place.
HandPlayOutcome ReplayKeyLog(const platform::KeyLog& log, const std::string& dataSetDir,
                             std::string* lastFramePng = nullptr);

// The expected lines (blank lines and '#' notes skipped) that the outcome does not have, each
// with the outcome's line of that name beside it.
std::vector<std::string> UnmetExpectations(const HandPlayOutcome& outcome, const std::string& expected);

}  // namespace mission_test
