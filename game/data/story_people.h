// The story's people: map objects 132..135 that stand in a stage until a scene there has met
// them. The stage loader shows them by `kStoryPeople`, the in-mission scenes take them away by
// `kSceneMeetings`, and the data set places them (and checks its maps) by the same two tables.
#pragma once

namespace story_people {

// Who the loader shows: for `character`, the objects `firstKind`..`lastKind` while the scene
// named at the scene table's (area, subStage, which) has not been seen; `onlyThere`: only in
// that stage, else in any stage whose map holds them.
struct StoryPerson {
  int character;
  int firstKind, lastKind;
  int area, subStage, which;
  bool onlyThere;
};

inline constexpr StoryPerson kStoryPeople[] = {
    {0, 132, 133, 2, 7, 0, true},
    {0, 132, 133, 5, 0, 0, true},
    {0, 134, 135, 5, 5, 0, false},
    {1, 134, 135, 5, 0, 1, false},
};

// The in-mission scenes that meet someone: at the scene's dip the objects `firstKind`..
// `lastKind` of the stage leave.
struct SceneMeeting {
  int scene;
  int firstKind, lastKind;
};

inline constexpr SceneMeeting kSceneMeetings[] = {
    {7, 132, 133},
    {9, 132, 133},
    {13, 134, 135},
};

}  // namespace story_people
