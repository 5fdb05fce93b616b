#pragma once
// Laid out against .clang-format on purpose: the format check must name it.
inline int Off( int a ){return a;}
