// The circle constants the mission's rules and drawings turn angles with, at the precision
// they were written with: changing a digit moves rounds and pictures.
#pragma once

constexpr float kPi = 3.141592f;
constexpr float kHalfPi = 1.570796f;
// The same digits in double precision, for the effects' rotated pictures.
constexpr double kPiDouble = 3.141592;
