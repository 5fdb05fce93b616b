#pragma once
// A family: its class header, naming its window on an id core leaves free.
enum AlphaWindowId : int { WindowAlpha = 8 };
struct CAlphaWindow {};
