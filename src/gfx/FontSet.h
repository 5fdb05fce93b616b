#pragma once
// The program's set of six fonts. Placeholder until the fonts land: every
// slot is one default text renderer that draws nothing.
#include "gfx/TextRenderer.h"

class CFontSet {
public:
    static constexpr int kSlotCount = 6;

    CFontSet();
    virtual ~CFontSet();
    CFontSet(const CFontSet&) = delete;
    CFontSet& operator=(const CFontSet&) = delete;

    // Makes the fonts of the current language. 1 on success.
    int Create();
    // Makes the fonts again for the current language.
    void SetLanguage();
    // The renderer of a slot 0-5 (null for other slots).
    CTextRenderer* GetFont(int slot);
    // The renderer that draws the system-information panels.
    CTextRenderer* GetDefaultRenderer() { return &defaultRenderer_; }

private:
    CTextRenderer defaultRenderer_;
};
