#pragma once
// A window handler that writes down every event as a short line, a
// fixture that puts the headless shell and the input script back to their
// start between tests, and dialog texts that name their numbers.
#include "platform/input/Input.h"
#include "platform/shell/Backend.h"
#include "platform/shell/DialogTexts.h"
#include "platform/shell/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

// The dialogs' texts as "text N": a box shows which text it took.
class NumberedDialogTexts final : public shell::DialogTexts {
public:
    std::string Text(shell::DialogText which) override { return "text " + std::to_string(int(which)); }
};

class RecordingHandler : public shell::WindowHandler {
public:
    std::vector<std::string> events;
    // Commands OnSystemCommand consumes.
    std::vector<shell::SystemCommand> consumed;

    void OnActivateApp(bool active) override { Add("activate " + std::to_string(active)); }
    void OnSetFocus() override { Add("setfocus"); }
    void OnKillFocus(bool own) override { Add("killfocus " + std::to_string(own)); }
    void OnPaint() override { Add("paint"); }
    void OnClose() override { Add("close"); }
    void OnDestroy() override { Add("destroy"); }
    void OnSize(int32_t w, int32_t h, bool minimized) override {
        Add("size " + std::to_string(w) + "," + std::to_string(h) + (minimized ? " min" : ""));
    }
    void OnMove(int32_t x, int32_t y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
    bool OnSystemCommand(shell::SystemCommand command) override {
        Add("syscmd " + std::to_string(static_cast<int>(command)));
        for (auto c : consumed)
            if (c == command) return true;
        return false;
    }
    void OnKeyDown(int key, bool repeat) override { Add("key " + std::to_string(key) + (repeat ? " repeat" : "")); }
    void OnDisplayChange(int32_t w, int32_t h, int32_t bpp) override {
        Add("display " + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(bpp));
    }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

private:
    void Add(std::string line) { events.push_back(std::move(line)); }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        ASSERT_TRUE(shell::SelectBackend(shell::Backend::Headless));
        shell::ResetHeadlessShell();
        input::ResetScript();
    }

    // Dispatches every waiting event; returns the exit code of a quit
    // message met on the way (-1 when none came).
    static int Drain() {
        int code = -1;
        while (shell::PeekMessage()) {
            int exitCode = 0;
            if (!shell::PumpMessage(&exitCode)) code = exitCode;
        }
        return code;
    }
};

using Lines = std::vector<std::string>;

} // namespace kvtest
