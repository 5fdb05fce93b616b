#pragma once
// The family's second header: a family's header too, though its name goes on.
void PaintAlpha();
