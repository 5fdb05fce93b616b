#pragma once
// What others ask of the family: open to every file.
int AlphaCount();
