// Painters write no state: for every window, in a few scenes (the title, a
// running game, a narrow client, the guide on), the control and window
// tables after the family's BeforePaint are the same after its Paint. The
// hit records the drawers make wait on the paint's sheet and reach the
// control table only when the layer stores them. A painter that writes
// either table fails here, with the window and the fields it wrote.
#include "ContentsTestSupport.h"

#include "core/GameInfo.h"
#include "ui/ControlHits.h"
#include "ui/WindowClassTable.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/WindowClass.h"
#include "support/ThreadedSuites.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

KV_THREADED_SUITE(PaintersWriteNothingTest);

namespace kvtest {
namespace {

struct ControlField {
    const char* name;
    std::int64_t (*get)(const UiControlRecord&);
};
#define KV_FIELD(f)                                                                                                    \
    ControlField {                                                                                                     \
#f, [](const UiControlRecord& c) { return std::int64_t(c.f); }                                                 \
    }
const std::array kControlFields = {KV_FIELD(flags), KV_FIELD(owner), KV_FIELD(page), KV_FIELD(kind), KV_FIELD(label),
    KV_FIELD(style), KV_FIELD(state), KV_FIELD(image), KV_FIELD(hoverImage), KV_FIELD(pressImage), KV_FIELD(scrollPos),
    KV_FIELD(keyFlags), KV_FIELD(shortcut), KV_FIELD(x), KV_FIELD(y), KV_FIELD(width), KV_FIELD(height),
    KV_FIELD(imageX), KV_FIELD(imageY), KV_FIELD(spare1), KV_FIELD(spare2), KV_FIELD(left), KV_FIELD(top),
    KV_FIELD(right), KV_FIELD(bottom), KV_FIELD(drawn), KV_FIELD(fireOnRelease)};
#undef KV_FIELD

// The fields a painter of a window writes, as "control field" or
// "window N" (a window record).
std::set<std::string> WritesOf(const UiControlArray& controls, const WindowRecordTable& windows) {
    std::set<std::string> writes;
    for (int id = 0; id < kControlCount; ++id)
        for (const ControlField& f : kControlFields)
            if (f.get(controls[std::size_t(id)]) != f.get(UiControlTable[std::size_t(id)]))
                writes.insert(std::string("control ") + f.name);
    for (std::size_t w = 0; w < windows.size(); ++w)
        if (!(windows[w] == WindowTable[w])) writes.insert("window " + std::to_string(w));
    return writes;
}

std::string Joined(const std::set<std::string>& items) {
    std::ostringstream out;
    for (const std::string& s : items) out << s << "; ";
    return out.str();
}

struct Scene {
    const char* name;
    std::function<void(int window)> setUp;
};

class PaintersWriteNothingTest : public ContentsTest {
protected:
    // Paints window id as the layer does, and gives what its Paint wrote.
    static std::set<std::string> PaintWrites(int id) {
        CWindowClass& family = WindowObject(id);
        family.BeforePaint(id, WindowTable[std::size_t(id)].x, WindowTable[std::size_t(id)].y);
        const UiControlArray controls = UiControlTable;
        const WindowRecordTable windows = WindowTable;
        std::set<std::string> writes;
        {
            const ControlHitSheet hits;
            (void)family.Paint(id, WindowTable[std::size_t(id)].x, WindowTable[std::size_t(id)].y, 255, 1.0f);
            writes = WritesOf(controls, windows);
        }
        (void)family.AfterPaint(id);
        return writes;
    }
};

const Scene kScenes[] = {
    {"title", [](int) { GameInfo.gameRunning = 0; }},
    {"running game", [](int) { GameInfo.gameRunning = 1; }},
    {"narrow running game",
        [](int) {
            GameInfo.gameRunning = 1;
            ClientArea.width = 640;
        }},
    {"its own guide on",
        [](int window) {
            GameInfo.gameRunning = 1;
            GuideWindow = window;
        }},
    {"the main bar's guide on",
        [](int) {
            GameInfo.gameRunning = 1;
            GuideWindow = WindowMainBar;
        }},
};

TEST_F(PaintersWriteNothingTest, NoPainterWritesTheTables) {
    // No painter lays out a control or a window (places, sizes, hit flags:
    // that is BeforePaint's) or writes a hit record (that goes on the sheet).
    for (const Scene& scene : kScenes)
        for (int id = 0; id < kWindowCount; ++id) {
            SCOPED_TRACE(std::string(scene.name) + ", window " + std::to_string(id));
            ResetTables();
            FindAllWindowControlRanges();
            WindowTable[std::size_t(id)].open = 1;
            scene.setUp(id);
            std::set<std::string> writes = PaintWrites(id);
            // A second frame paints from what the first one left.
            writes.merge(PaintWrites(id));
            EXPECT_TRUE(writes.empty()) << Joined(writes);
        }
    GuideWindow = 0;
    GameInfo.gameRunning = 0;
}

// The sheet: a record made while it is open waits on it, is read back from
// it, and reaches the table when it is stored; a sheet opened inside another
// leaves its records to the outer one; with none open a record goes to the
// table at once.
TEST_F(PaintersWriteNothingTest, HitRecordsWaitOnTheSheetUntilItIsStored) {
    constexpr int kId = 730;
    const auto tableRecord = [] {
        const UiControlRecord& c = UiControlTable[kId];
        return std::array<std::int32_t, 5>{c.left, c.top, c.right, c.bottom, c.drawn};
    };
    const auto sheetRecord = [] {
        const ControlHitRecord r = ControlHit(kId);
        return std::array<std::int32_t, 5>{r.left, r.top, r.right, r.bottom, r.drawn};
    };
    const std::array<std::int32_t, 5> before = tableRecord(), drawn = {10, 20, 30, 40, 1};
    {
        ControlHitSheet outer;
        {
            const ControlHitSheet inner;
            RecordControlHitRect(kId, 10, 20, 30, 40);
            RecordControlDrawn(kId, 1);
        }
        EXPECT_EQ(tableRecord(), before);
        EXPECT_EQ(sheetRecord(), drawn);
        outer.Store();
        EXPECT_EQ(tableRecord(), drawn);
        RecordControlsNotDrawn(kId, kId);
        EXPECT_EQ(UiControlTable[kId].drawn, 1);
        EXPECT_EQ(ControlHit(kId).drawn, 0);
    }
    EXPECT_EQ(UiControlTable[kId].drawn, 0);
    RecordControlDrawn(kId, 1);
    EXPECT_EQ(UiControlTable[kId].drawn, 1);
    RecordControlDrawn(kControlCount, 1);
    RecordControlsNotDrawn(-5, -1);
    EXPECT_EQ(ControlHit(-1).drawn, 0);
}

} // namespace
} // namespace kvtest
