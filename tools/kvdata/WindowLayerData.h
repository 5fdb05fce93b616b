#pragma once
// The window layer's install data: Data/guidedata.dat and Data/itemdata.dat
// from their text sources in data/ui, and the manual the system menu opens
// (Document/Manual/Manual.html from data/doc).
#include "tools/kvdata/KvData.h"

#include <string>
#include <vector>

namespace kvdata {

// Fills the guide table from the text source's lines ("window record left
// top right bottom colour"); false with a message naming the line.
bool ParseGuideSource(const std::string& text, std::string& error);
// Fills the item table from the text source's lines ("group item" and 128
// hexadecimal digits); false with a message naming the line.
bool ParseItemSource(const std::string& text, std::string& error);

bool WriteWindowLayerData(const Context& ctx);

} // namespace kvdata
