#pragma once
// What the rest of the window layer asks of the screen family.
//
// Main thread only.

// The control that draws digit (0 to 9) as a picture: the screen holds the
// digits the train strips number their trains with.
[[nodiscard]] int DigitPictureControl(int digit);
