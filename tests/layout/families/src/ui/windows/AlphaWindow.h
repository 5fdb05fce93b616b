#pragma once
// A family: its class header.
struct CAlphaWindow {};
