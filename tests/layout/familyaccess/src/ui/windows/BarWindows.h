#pragma once
// A second family.

class CBarWindows final {
public:
    int shown = 0;
};

CBarWindows& TheBarWindows();
