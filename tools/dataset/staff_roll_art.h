// The staff roll's pictures: the name strips, each agent's twelve pictures and the third
// story's passages on what became of Suvel and Dunami.
#pragma once
#include "tools/dataset/canvas.h"

namespace dataset {

// "evx/staff.png", 400 x 1200: the title over the first two 100-row strips, then one strip a
// page, each a heading with what it credits under it.
void PaintStaffNames(Canvas& c);

// "evx/staff_oruha.png", "evx/staff_tevani.png", "evx/staff_suvel.png", 840 x 800: a
// 280 x 200 cell a page (page p at (280 (p mod 3), 200 (p div 3))), each a moment of that
// character's story, framed in her colour.
void PaintStaffPictures(Canvas& c, int character);

// "evx/staff_time.png", 800 x 675: Suvel's five passages in the left column and Dunami's in
// the right, 135 rows each; Dunami's third is 100 rows, and two 37-row strips of the right
// column follow it on its page: the first line of his second passage, which comes back there,
// and its closing line, at rows 367..404.
void PaintStaffTimes(Canvas& c);

}  // namespace dataset
