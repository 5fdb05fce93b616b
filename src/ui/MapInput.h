#pragma once
// The input on the map: the construction tools, selection and dragging.
//
// PLACEHOLDER(U22) until the map input is built: the map takes no input.
class CWindowLayer;

void HandleViewInput(CWindowLayer* layer);
