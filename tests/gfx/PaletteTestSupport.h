#pragma once
// Colour-mapped TGA files for the palette tests, and a palette world: a
// headless device, a game folder with a palette image for every group and
// column, and the palette set and state in the singleton table.
#include "GfxTestSupport.h"

#include "core/OptionTable.h"
#include "gfx/PaletteSet.h"
#include "gfx/PaletteState.h"
#include "sim/Calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace palettetest {

// The parts of a colour-mapped TGA a test varies.
struct TgaFields {
    uint8_t idLength = 0;
    uint8_t mapType = 1;
    uint8_t imageType = 1;
    uint16_t firstEntry = 0;
    uint16_t entries = 256;
    uint8_t entryBits = 32;
    uint16_t width = 1, height = 1;
    uint8_t pixelBits = 8;
    uint8_t descriptor = 0x08;
};

// A TGA with these fields: the colour map from `colours` (B, G, R[, A] per entry),
// then `rows` as given (the file's order: bottom row first).
inline std::vector<uint8_t> MakeTga(
    const TgaFields& s, const std::vector<uint32_t>& colours, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out(18, 0);
    out[0] = s.idLength;
    out[1] = s.mapType;
    out[2] = s.imageType;
    out[3] = uint8_t(s.firstEntry);
    out[4] = uint8_t(s.firstEntry >> 8);
    out[5] = uint8_t(s.entries);
    out[6] = uint8_t(s.entries >> 8);
    out[7] = s.entryBits;
    out[12] = uint8_t(s.width);
    out[13] = uint8_t(s.width >> 8);
    out[14] = uint8_t(s.height);
    out[15] = uint8_t(s.height >> 8);
    out[16] = s.pixelBits;
    out[17] = s.descriptor;
    out.insert(out.end(), s.idLength, uint8_t('i'));
    const int entryBytes = s.entryBits / 8;
    for (uint32_t i = 0; i < s.entries; ++i) {
        const uint32_t c = i < colours.size() ? colours[i] : 0;
        for (int k = 0; k < entryBytes; ++k) out.push_back(uint8_t(c >> (8 * k)));
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// The colour map of the palette image of a group and column in the palette
// world: every entry tells its group, column and index apart.
inline uint32_t ImageColour(int group, int column, int index) {
    return 0xFF000000u | uint32_t(group * 40) << 16 | uint32_t(column * 36) << 8 | uint32_t(index);
}

inline std::vector<uint32_t> ImagePalette(int group, int column) {
    std::vector<uint32_t> p(kPaletteEntryCount);
    for (int i = 0; i < kPaletteEntryCount; ++i) p[size_t(i)] = ImageColour(group, column, i);
    return p;
}

// Writes a palette texture file of a width × height picture whose top-first
// indices are `indices`, with `colours` as its map.
inline bool WritePaletteTexture(const std::string& native, uint16_t width, uint16_t height,
    const std::vector<uint8_t>& indices, const std::vector<uint32_t>& colours) {
    TgaFields s;
    s.width = width;
    s.height = height;
    std::vector<uint8_t> rows;
    for (int y = height - 1; y >= 0; --y)
        rows.insert(rows.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    return kvtest::WriteFile(native, MakeTga(s, colours, rows));
}

// The texels of a texture's level 0 as 32-bit values (16-bit formats widened).
inline std::vector<uint32_t> Texels(gpu::Texture& texture) {
    gpu::SurfaceDesc desc;
    EXPECT_EQ(texture.GetLevelDesc(0, desc), gpu::kOk);
    gpu::LockedRect locked;
    std::vector<uint32_t> out;
    if (texture.LockRect(0, locked, nullptr, gpu::kLockReadOnly) != gpu::kOk) return out;
    const bool wide = desc.format == gpu::Format::A8R8G8B8;
    for (int y = 0; y < desc.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
        for (int x = 0; x < desc.width; ++x) {
            if (wide) {
                uint32_t v;
                std::memcpy(&v, row + size_t(x) * 4, 4);
                out.push_back(v);
            } else {
                uint16_t v;
                std::memcpy(&v, row + size_t(x) * 2, 2);
                out.push_back(v);
            }
        }
    }
    (void)texture.UnlockRect(0);
    return out;
}

// Holds a fake weather in place for the scope.
class ScopedWeather : public PaletteWeather {
public:
    ScopedWeather() { SetPaletteWeather(this); }
    ~ScopedWeather() override { SetPaletteWeather(nullptr); }
    int32_t WeatherCode() const override { return code; }
    int32_t Temperature() const override { return temperature; }
    int32_t code = 0;
    int32_t temperature = kSteadyTemperature;
};

// A device, palette images for every group and column, the set and the
// state in the singleton table, a fake weather, and the calendar and options
// put back at the end.
class PaletteWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionTable();
        savedCalendar_ = GameCalendar;
        for (int g = 0; g < kPaletteGroupCount; ++g)
            for (int c = 0; c < kPaletteColumnCount; ++c) WriteImage(g, c, ImagePalette(g, c));
        set_ = std::make_unique<CPaletteSet>(&engine_.d3d());
        set_->formatMode = kPaletteArgb8888;
        state_ = std::make_unique<CPaletteState>();
        ASSERT_EQ(state_->Init(), 1);
        SingletonTable.paletteSet = set_.get();
        SingletonTable.paletteState = state_.get();
    }
    void TearDown() override {
        SingletonTable.paletteSet = nullptr;
        SingletonTable.paletteState = nullptr;
        GameCalendar = savedCalendar_;
        ResetOptionTable();
    }

    // The palette image file of a group and column (columns may share one).
    void WriteImage(int group, int column, const std::vector<uint32_t>& colours) {
        TgaFields s;
        ASSERT_TRUE(kvtest::WriteFile(folder_.Path(PaletteImagePathNative(group, column)), MakeTga(s, colours, {0})));
    }
    static std::string PaletteImagePathNative(int group, int column) {
        std::string p = PaletteImagePath(group, column);
        for (char& ch : p)
            if (ch == '\\') ch = '/';
        return p;
    }

    // A picture of group 3 (or another) registered with the set: indices
    // 0 .. w*h-1 (mod 256), top row first.
    gpu::TexturePtr LoadPicture(const std::string& name, uint16_t width, uint16_t height) {
        std::vector<uint8_t> indices(size_t(width) * height);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i);
        EXPECT_TRUE(WritePaletteTexture(folder_.Path("Graphics/test/" + name), width, height, indices,
            ImagePalette(PaletteGroupFromName(name), 0)));
        return set_->LoadTexture("Graphics\\test\\" + name, kPaletteKindStructure, nullptr);
    }

    gfxtest::EngineDevice engine_;
    kvtest::GameFolder folder_{"palette"};
    ScopedWeather weather_;
    std::unique_ptr<CPaletteSet> set_;
    std::unique_ptr<CPaletteState> state_;
    GameCalendarRecord savedCalendar_;
};

} // namespace palettetest
