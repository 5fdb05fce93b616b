// The windows' 2D layer at 1280 × 800 on the software device, beside the
// busy map frame at zoom 1 measured in the same run and on the same number
// of rasterization threads (the argument): (1) 300 controls of every draw
// style with their pictures and 300 short texts, half of them Japanese;
// (2) a full rain: 900 map drops and 256 screen drops drawn as textured,
// turned picture quads at their controls' sizes. Reported per frame:
// milliseconds, the same as a multiple of the map frame, and for (1) the
// heap allocations of a warm frame; (3) the money windows on a filled
// economy: the company window's finances page (three charts, the 17-row
// tally panel), the minimap window with the view's outline and the cross,
// and the finance window's stocks page; (4) the options window's first
// page of rows; (5) the title window's opening at its busiest point (both
// backdrop layers over the whole client, the four logo pieces and the last
// credit); (6) a game frame's window layer: the main bar and the four side
// panels (minimap with the view's outline, zoom, calendar, view direction);
// (7) the station tool window with a timetable per platform line: fifteen
// rows of a five-line station, every field filled.
#include "BenchDevice.h"
#include "core/SingletonTable.h"
#include "gfx/FontSet.h"
#include "mapview/BusyMapScene.h"
#include "sim/Weather.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/TextDraw.h"
#include "gfx/UiPictures.h"
#include "core/OptionTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/Payments.h"
#include "sim/PropertyGrid.h"
#include "ui/contents/BarCharts.h"
#include "support/QuietTitleWorld.h"
#include "ui/windows/TitleWindowQuestions.h"
#include "core/GameInfo.h"
#include "sim/PlayState.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/WindowContents.h"
#include "world/LandMinimap.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/windows/StationWindowQuestions.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> g_allocations{0};

} // namespace

// Every heap allocation of the program is counted. The replacement pair
// allocates with malloc and frees with free, which the compiler cannot see
// across the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kControls = 300;
constexpr int kTexts = 300;
constexpr int kMapDrops = 900;
constexpr int kScreenDrops = 256;
constexpr int kFirstBenchControl = 600;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One frame's time: the clear, the drawing and the wait for every pixel.
template<typename Draw>
double FrameSeconds(gpu::Device& d, const gpu::SurfacePtr& backBuffer, Draw&& draw) {
    (void)d.BeginScene();
    const auto start = std::chrono::steady_clock::now();
    (void)d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    draw();
    benchmark::DoNotOptimize(std::as_const(*backBuffer).Words());
    const double s = Seconds(start);
    (void)d.EndScene();
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The busy map frame at zoom 1 on the same device and threads: the median
// of a few frames.
double MapFrameMs(gpu::Device& d, const gpu::SurfacePtr& backBuffer) {
    kvtest::BusyMapScene scene(d, kBenchScreenWidth, kBenchScreenHeight, 1.0f);
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) times.push_back(FrameSeconds(d, backBuffer, [&] { scene.view.Draw(); }));
    return Median(times) * 1e3;
}

// One benchmark's device and window tables: the busy map frame measured
// first, then the install tree's pictures (and, when asked, its fonts) and
// the initial control and window tables; all put back at the end.
struct Setup {
    BenchDevice device{kBenchScreenWidth, kBenchScreenHeight};
    gpu::SurfacePtr backBuffer;
    std::unique_ptr<CFontSet> fonts;
    double mapMs = 0;
    bool ok = false;
    enum class Fonts { kNone, kInstalled };
    Setup(benchmark::State& state, Fonts withFonts) {
        if (!device.created()) {
            state.SkipWithError("no device");
            return;
        }
        if (!std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics" / "MENU")) {
            state.SkipWithError("no install data beside the program (built by kvdata)");
            return;
        }
        device.device().SetRasterThreads(int(state.range(0)));
        (void)device.device().GetBackBuffer(backBuffer);
        mapMs = MapFrameMs(device.device(), backBuffer);
        SetGameCurrentFolder(kvtest::BusyMapScene::InstallFolder().string());
        if (withFonts == Fonts::kInstalled) {
            fonts = std::make_unique<CFontSet>(kvtest::BusyMapScene::InstallFolder().string());
            fonts->Create();
            SingletonTable.fontSet = fonts.get();
        }
        ReleaseAllPictures();
        UiControlTable = InitialControlTable();
        ResetWindowTablesToInitial();
        ok = true;
    }
    ~Setup() {
        if (!ok) return;
        SingletonTable.fontSet = nullptr;
        FrontDialog = 0;
        ResetWindowTablesToInitial();
        ReleaseAllPictures();
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;
    gpu::Device& Device() { return device.device(); }
};

void Report(benchmark::State& state, const std::vector<double>& frames, double mapMs) {
    const double ms = Median(frames) * 1e3;
    state.counters["ms_frame"] = ms;
    state.counters["ms_map_frame"] = mapMs;
    state.counters["x_map_frame"] = mapMs > 0 ? ms / mapMs : 0;
}

// A warm frame first (pictures loaded, text images made), then one frame
// per iteration, reported beside the map frame.
template<typename Draw>
void MeasureFrames(benchmark::State& state, Setup& setup, Draw&& draw) {
    (void)FrameSeconds(setup.Device(), setup.backBuffer, draw);
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(FrameSeconds(setup.Device(), setup.backBuffer, draw));
    Report(state, frames, setup.mapMs);
}

void BM_WindowControlsAndTexts(benchmark::State& state) {
    Setup setup(state, Setup::Fonts::kInstalled);
    if (!setup.ok) return;
    gpu::Device& d = setup.Device();
    WindowTable[WindowOptions].x = WindowTable[WindowOptions].y = 0;
    // 300 controls of the options window in a grid, every style in turn,
    // each with a picture and a caption; some under the mouse or pressed.
    for (int i = 0; i < kControls; ++i) {
        UiControlRecord& c = UiControlTable[size_t(kFirstBenchControl + i)];
        c.owner = WindowOptions;
        c.flags = kControlHittable;
        c.style = std::uint8_t(i % kControlStyleCount);
        c.state = std::uint8_t(i % 3);
        c.label = std::int8_t(i % 4);
        c.image = std::uint8_t(53 + i % 10);
        c.hoverImage = c.pressImage = 1;
        c.x = 10 + (i % 10) * 125;
        c.y = 10 + (i / 10) * 25;
        c.width = 110;
        c.height = 20;
    }
    std::vector<std::u16string> texts;
    for (int i = 0; i < kTexts; ++i)
        texts.push_back(i % 2 ? u"\u904B\u884C\u8868 " + std::u16string(1, char16_t(u'0' + i % 10))
                              : u"Train " + std::u16string(1, char16_t(u'0' + i % 10)));
    const auto draw = [&] {
        for (int i = 0; i < kControls; ++i) DrawControl(kFirstBenchControl + i, 255);
        for (int i = 0; i < kTexts; ++i)
            DrawTextAt(FontKindAuto, texts[size_t(i)].c_str(), 20 + (i % 6) * 200, 20 + (i / 6) * 15, 0, 255, 0x101820);
    };
    // Warm: the pictures loaded, the text images made.
    (void)FrameSeconds(d, setup.backBuffer, draw);
    std::vector<double> frames;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        const double seconds = FrameSeconds(d, setup.backBuffer, draw);
        allocations += g_allocations.load() - before;
        frames.push_back(seconds);
    }
    Report(state, frames, setup.mapMs);
    state.counters["allocs_per_frame"] = double(allocations) / double(std::max<size_t>(frames.size(), 1));
}

void BM_FullRain(benchmark::State& state) {
    Setup setup(state, Setup::Fonts::kNone);
    if (!setup.ok) return;
    // Drops spread over the screen as the weather places them, rain
    // leaning with the wind, each at its sprite's size.
    std::vector<WeatherSpriteDraw> drops;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < kMapDrops + kScreenDrops; ++i) {
        WeatherSpriteDraw s;
        s.sprite = i < kMapDrops ? kControlFirstWeatherDrop + 3 + int(next() % 3)
                                 : kScreenDropSprites[size_t(next() % kScreenDropSprites.size())];
        const UiControlRecord& c = UiControlTable[size_t(s.sprite)];
        s.width = float(c.width);
        s.height = float(c.height);
        s.x = float(next() % (kBenchScreenWidth + 200)) - 100.0f;
        s.y = float(next() % (kBenchScreenHeight + 200)) - 200.0f;
        s.colour = 0xB4C8C8C8u;
        s.scale = 1.0f;
        s.angle = 0.2f;
        drops.push_back(s);
    }
    MeasureFrames(state, setup, [&] {
        for (const WeatherSpriteDraw& s : drops) GetWeatherWorld().DrawSprite(s);
    });
}

// The money windows: one window drawn per frame through the contents
// dispatch, with the install tree's pictures and fonts and a filled economy.
void FillMoneyEconomy() {
    for (int back = 0; back < kAccountBlockCount; ++back)
        for (int k = 0; k < kAccountsPerBlock; ++k)
            CompanyAccounts[size_t(back)][size_t(k)] = std::int64_t(1'000'000) * ((k * 37 + back * 11) % 23 - 6);
    for (auto& row : AccountHistory)
        for (int i = 0; i < kAccountSeriesLength - 2; ++i) row[size_t(i)] = std::int64_t(100'000) * ((i * 7) % 17 - 5);
    for (int k = 0; k < kBusinessTallyCount; ++k) PropertyBusiness.tallies[size_t(k)] = 250'000 * (k - 4);
    for (int k = 0; k < kStockCount; ++k) {
        StockRecord& st = StockTable[size_t(k)];
        st.price = 300 + 17 * k;
        st.change = k % 5 - 2;
        st.sharesHeld = 1'000 * k;
        for (int i = 0; i < 30; ++i) st.priceHistory[size_t(i)] = st.price + (i * 7 + k) % 40 - 20;
    }
}

void WindowBench(benchmark::State& state, int window, bool withMap) {
    Setup setup(state, Setup::Fonts::kInstalled);
    if (!setup.ok) return;
    FillMoneyEconomy();
    std::unique_ptr<kvtest::BusyMapScene> scene;
    if (withMap) {
        scene = std::make_unique<kvtest::BusyMapScene>(setup.Device(), kBenchScreenWidth, kBenchScreenHeight, 1.0f);
        scene->land->UpdateMinimapRect(0, 0, kMinimapSide, kMinimapSide, kMinimapAllLayers);
        SingletonTable.mapView = &scene->view;
        Option(OptionId::MapWindow).level = 1;
    }
    WindowRecord& w = WindowTable[size_t(window)];
    w.open = 1;
    w.x = w.y = 40;
    w.page = 0;
    FrontDialog = window;
    MeasureFrames(state, setup, [&] { (void)DrawWindowContents(window, w.x, w.y, 255, 1.0f); });
    SingletonTable.mapView = nullptr;
    ResetOptionTable();
    ResetCompanyAccounts();
    ResetPayments();
    ResetWindowChartRanges(-1);
}

void BM_CompanyFinancesPage(benchmark::State& state) { WindowBench(state, WindowCompany, false); }
void BM_MinimapWithOutline(benchmark::State& state) { WindowBench(state, WindowMinimap, true); }
void BM_StocksPage(benchmark::State& state) { WindowBench(state, WindowFinance, false); }
void BM_OptionsWindow(benchmark::State& state) { WindowBench(state, WindowOptions, false); }

// The opening's busiest moment: the backdrop's two layers, the logo's four
// pieces fading in and the last credit.
constexpr int64_t kBusiestOpeningMs = 12'800;

void BM_TitleOpeningFrame(benchmark::State& state) {
    Setup setup(state, Setup::Fonts::kNone);
    if (!setup.ok) return;
    ClientArea = ClientAreaRecord{kBenchScreenWidth, kBenchScreenHeight, 0, 0};
    kvtest::QuietTitleWorld world;
    SetTitleWorld(&world);
    PlayState.realFrameMs = 0;
    WindowTable[WindowTitle].open = 1;
    SessionTransitionNewGame = 1;
    // Every once-only step already taken: each frame draws the same moment.
    MeasureFrames(state, setup, [&] {
        ShowTitleOpeningAt(kBusiestOpeningMs);
        (void)DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
    });
    SetTitleWorld(nullptr);
    ResetTitleSequence();
    SessionTransitionNewGame = 0;
}

void BM_GameWindowLayer(benchmark::State& state) {
    Setup setup(state, Setup::Fonts::kInstalled);
    if (!setup.ok) return;
    ClientArea = ClientAreaRecord{kBenchScreenWidth, kBenchScreenHeight, 0, 0};
    FillMoneyEconomy();
    GameInfo.gameRunning = 1;
    kvtest::BusyMapScene scene(setup.Device(), kBenchScreenWidth, kBenchScreenHeight, 1.0f);
    scene.land->UpdateMinimapRect(0, 0, kMinimapSide, kMinimapSide, kMinimapAllLayers);
    SingletonTable.mapView = &scene.view;
    Option(OptionId::MapWindow).level = 1;
    constexpr int kWindows[] = {WindowMainBar, WindowMinimap, WindowZoom, WindowCalendar, WindowViewDirection};
    for (const int id : kWindows) WindowTable[size_t(id)].open = 1;
    MeasureFrames(state, setup, [&] {
        for (const int id : kWindows) {
            const WindowRecord& w = WindowTable[size_t(id)];
            (void)DrawWindowContents(id, w.x, w.y, 255, 1.0f);
        }
    });
    SingletonTable.mapView = nullptr;
    GameInfo = GameInfoRecord{};
    ResetOptionTable();
    ResetCompanyAccounts();
    ResetPayments();
}

// The station tool window with per-line rows: a five-line station whose
// rows show departures every two hours, irregular entries, passes and stops
// in turn, with direction and cargo work, a third of them selected.
void BM_StationToolLineRows(benchmark::State& state) {
    Setup setup(state, Setup::Fonts::kInstalled);
    if (!setup.ok) return;
    auto stations = std::make_unique<CStationList>();
    auto timetables = std::make_unique<CStationTimetable>();
    stations->Init();
    StationRecord& station = stations->Records[0];
    station.Flags = kStationInUse;
    station.AnchorX = 20;
    station.AnchorY = 30;
    station.AnchorLevel = 2;
    station.LineCount = 5;
    const char16_t name[] = u"Sakura";
    std::copy(std::begin(name), std::end(name), station.Name);
    if (timetables->ConstructArray() != 1) {
        state.SkipWithError("no timetables");
        return;
    }
    timetables->InitAll();
    SingletonTable.stationList = stations.get();
    SingletonTable.stationTimetable = timetables.get();
    SingletonTable.worldGrid = nullptr; // the picked cell is the station's own
    StationSelectionRecord shown{};
    shown.x = 20;
    shown.y = 30;
    shown.level = 2;
    ShowStationCell(shown);
    StationLineCount = 5;
    Option(OptionId::TimetablePerPlatformLine).value = 1;
    for (int t = 0; t < kEditorTrains; ++t)
        for (int l = 0; l < kEditorLines; ++l) {
            const int k = t * kEditorLines + l;
            TimetableEditorEntry& e = StationSummary[size_t(k)];
            const int modes[] = {kStopDepartures, kStopPass, kStopStay, kStopDepartures};
            e = TimetableEditorEntry{
                modes[k % 4], 6 * 60 + 10 * (k % 6), 120, k % 7 == 0, k % 7 == 0, k % 2, k % 4, k % 4, 0};
            if (k % 3 == 0) ListSelectionArrays.trainLines[size_t(t)][size_t(l)] = 1;
        }
    WindowRecord& w = WindowTable[WindowStationTool];
    w.open = 1;
    w.x = w.y = 40;
    FrontDialog = WindowStationTool;
    MeasureFrames(state, setup, [&] { (void)DrawWindowContents(WindowStationTool, w.x, w.y, 255, 1.0f); });
    // A window that closed itself would have measured empty frames.
    if (w.open == 0) state.SkipWithError("the station window closed");
    SingletonTable.stationList = nullptr;
    SingletonTable.stationTimetable = nullptr;
    ResetTimetableEditorState();
    ListSelectionArrays = ListSelectionRecord{};
    ShowStationCell(StationSelectionRecord{});
    StationLineCount = 1;
    ResetOptionTable();
}

} // namespace

BENCHMARK(BM_WindowControlsAndTexts)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRain)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompanyFinancesPage)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MinimapWithOutline)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StocksPage)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptionsWindow)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitleOpeningFrame)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameWindowLayer)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StationToolLineRows)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
