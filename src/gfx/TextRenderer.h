#pragma once
// A text renderer of the font set. Placeholder until text drawing lands: it
// draws nothing and reports that it is not ready, so callers can lay out
// their panels without text.
#include <cstdint>
#include <string_view>

class CTextRenderer {
public:
    CTextRenderer();
    virtual ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // Draws the text with its top-left corner at (x, y).
    virtual void DrawTextAt(std::string_view text, float x, float y, float scale, uint32_t colour);
    virtual bool IsReady() const;
};
