// What the main window shows of a presented frame, read back from the X
// server: the whole frame, a part of it put elsewhere (the rest of the window
// keeps what it showed), stretched, reaching past the window's edges, and
// the whole frame again after the window changed its size.
// Needs an X display (run under xvfb-run) and ImageMagick's import; skipped
// without them.
#include "platform/gpu/Gpu.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/shell/Window.h"

#include <gtest/gtest.h>

// After gtest: the X headers SDL_syswm.h brings define None.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KV_IGNORE_LEAKS_OF_THE_DISPLAY_LIBRARIES() __lsan::ScopedDisabler leaksIgnored
#else
#define KV_IGNORE_LEAKS_OF_THE_DISPLAY_LIBRARIES() (void)0
#endif

namespace {

constexpr int kWidth = 160, kHeight = 120;
// The frame's rows are longer than its width, as a back buffer's may be.
constexpr int kPitch = 170;

// A pixel that names its place; the top byte is not shown.
uint32_t FramePixel(int x, int y) { return 0xAB000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y); }

void Settle() {
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
}

// The window's pixels (0x00RRGGBB) as the X server has them; empty when
// they cannot be read.
std::vector<uint32_t> ReadBack(unsigned long xid, const std::string& file, int wantW, int wantH) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    const std::string command = std::string("import -window ") + id + " -depth 8 ppm:" + file + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P6" || width != wantW || height != wantH || maxValue != 255) return {};
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < size_t(width) * size_t(height) * 3) return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return pixels;
}

TEST(SdlWindowPresent, TheWindowShowsThePresentedFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick import";
    KV_IGNORE_LEAKS_OF_THE_DISPLAY_LIBRARIES();
    if (!sdl::Start()) GTEST_SKIP() << "no SDL video";
    {
        std::unique_ptr<shell::Window> window = sdl::GetWindowSystem().CreateMainWindow(
            "present", shell::kStylePopup, shell::Rect{40, 50, 40 + kWidth, 50 + kHeight});
        ASSERT_NE(window, nullptr);
        window->Show(shell::ShowCommand::Normal);
        Settle();
        gpu::PresentSink* sink = window->GetPresentSink();
        ASSERT_NE(sink, nullptr);
        int32_t clientW = 0, clientH = 0;
        sink->GetClientSize(clientW, clientH);
        ASSERT_EQ(clientW, kWidth);
        ASSERT_EQ(clientH, kHeight);
        // The X window: the one SDL window there is.
        SDL_Window* sdlWindow = nullptr;
        for (Uint32 id = 1; id < 16 && !sdlWindow; ++id) sdlWindow = SDL_GetWindowFromID(id);
        ASSERT_NE(sdlWindow, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);

        std::vector<uint32_t> frame(size_t(kPitch) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kPitch; ++x) frame[size_t(y) * kPitch + size_t(x)] = FramePixel(x, y);
        const auto shown = [](int x, int y) { return FramePixel(x, y) & 0xFFFFFFu; };

        // Each case is presented over what the one before left; `expected`
        // gives a window pixel, or nothing where the window keeps the pixel
        // it showed.
        struct Case {
            const char* name;
            gpu::Rect source, dest;
            std::function<std::optional<uint32_t>(int, int)> expected;
        };
        const auto inside = [](const gpu::Rect& r, int x, int y) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        const Case cases[] = {
            {"whole frame", {}, {}, [&](int x, int y) { return std::optional(shown(x, y)); }},
            {"a part elsewhere", {10, 20, 60, 70}, {100, 50, 150, 100},
                [&](int x, int y) -> std::optional<uint32_t> {
                    if (!inside({100, 50, 150, 100}, x, y)) return std::nullopt;
                    return shown(x - 100 + 10, y - 50 + 20);
                }},
            {"stretched twice", {0, 0, 80, 60}, {}, [&](int x, int y) { return std::optional(shown(x / 2, y / 2)); }},
            {"past the top-left corner", {0, 0, 80, 60}, {-20, -10, 60, 50},
                [&](int x, int y) -> std::optional<uint32_t> {
                    if (!inside({0, 0, 60, 50}, x, y)) return std::nullopt;
                    return shown(x + 20, y + 10);
                }},
        };
        std::vector<uint32_t> before(size_t(kWidth) * kHeight, 0);
        const std::string file = ::testing::TempDir() + "window_present.ppm";
        for (const Case& c : cases) {
            sink->PresentFrame(gpu::FramePixels(frame.data()), kPitch, kWidth, kHeight, c.source, c.dest);
            Settle();
            const std::vector<uint32_t> got = ReadBack(info.info.x11.window, file, kWidth, kHeight);
            ASSERT_EQ(got.size(), before.size()) << c.name << ": the window could not be read";
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const size_t i = size_t(y) * kWidth + size_t(x);
                    const uint32_t want = c.expected(x, y).value_or(before[i]);
                    if (got[i] != want && wrong++ < 3)
                        ADD_FAILURE() << c.name << ": (" << x << ", " << y << ") shows " << std::hex << got[i]
                                      << ", not " << want;
                }
            EXPECT_EQ(wrong, 0) << c.name;
            before = got;
        }

        // A smaller window takes the frame's top-left part whole.
        constexpr int kSmallW = 100, kSmallH = 70;
        window->SetWindowRect(shell::Rect{40, 50, 40 + kSmallW, 50 + kSmallH});
        Settle();
        sink->GetClientSize(clientW, clientH);
        ASSERT_EQ(clientW, kSmallW);
        ASSERT_EQ(clientH, kSmallH);
        sink->PresentFrame(gpu::FramePixels(frame.data()), kPitch, kSmallW, kSmallH, {}, {});
        Settle();
        const std::vector<uint32_t> got = ReadBack(info.info.x11.window, file, kSmallW, kSmallH);
        ASSERT_EQ(got.size(), size_t(kSmallW) * kSmallH) << "the resized window could not be read";
        int wrong = 0;
        for (int y = 0; y < kSmallH; ++y)
            for (int x = 0; x < kSmallW; ++x)
                if (got[size_t(y) * kSmallW + size_t(x)] != shown(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "resized: (" << x << ", " << y << ") shows " << std::hex
                                  << got[size_t(y) * kSmallW + size_t(x)] << ", not " << shown(x, y);
        EXPECT_EQ(wrong, 0) << "resized";
        std::remove(file.c_str());
    }
    sdl::Stop();
}

} // namespace
