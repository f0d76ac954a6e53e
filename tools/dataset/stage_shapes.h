// The shape of a stage's map, read from its cells alone: the families a level designer tells
// apart at a glance, so that the checks can count them whatever the generator meant to draw.
#pragma once
#include <string>

namespace dataset {

enum class ShapeFamily {
  // Floors across the stage stacked top to bottom, five rows of room between them at most.
  kStacked,
  // An opening in the floors that a player falls through past two floors or more: the road
  // runs up or down the shaft.
  kShaft,
  // A space eight rows high or more between two floors, its catwalks spanning part of it.
  kHall,
  // Floors that neither span the stage nor leave a tall space: split levels and the like.
  kIrregular,
};
constexpr int kShapeFamilies = 4;

const char* ShapeName(ShapeFamily family);

// The family of a 3000-byte stage record, by its floors.
ShapeFamily ClassifyShape(const std::string& record);

}  // namespace dataset
