#pragma once
// A game's window layer for the pointer tests: the program-start control
// and window tables with their ranges, nothing drawn, the main bar open, a
// game running and 16 ms frames; the input devices are the fixture's, set
// frame by frame. Everything is put back afterwards.
#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "sim/PlayState.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"

#include <gtest/gtest.h>

namespace kvtest {

class PointerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        GameInfo.gameRunning = 1;
        PlayState.realFrameMs = 16;
        for (UiControlRecord& c : UiControlTable) c.drawn = 0;
        SingletonTable.inputDevices = &devices;
        Open(WindowMainBar);
    }
    void TearDown() override {
        SingletonTable.inputDevices = nullptr;
        Reset();
        GameInfo.gameRunning = 0;
    }

    static void Reset() {
        UiControlTable = InitialControlTable();
        ResetWindowTablesToInitial();
        FindAllWindowControlRanges();
        ResetWindowLayerState();
        ResetPointerState();
        ResetOptionTable();
    }
    static void Open(int w) {
        WindowTable[std::size_t(w)].open = 1;
        BringWindowToFront(w);
    }
    // Draws a control at a client rectangle (inclusive edges).
    static void Place(int id, int left, int top, int right, int bottom) {
        UiControlRecord& c = UiControlTable[std::size_t(id)];
        c.flags |= kControlHittable;
        c.drawn = 1;
        c.left = left;
        c.top = top;
        c.right = right;
        c.bottom = bottom;
    }
    // The mouse of the next frame: the pointer, the left and right buttons
    // and the wheel; the previous frame's state moves back.
    void SetMouse(int x, int y, bool left, bool right, int wheel) {
        devices.previousMouse = devices.mouse;
        devices.cursorScreen = {x, y};
        devices.mouse.buttons[0] = left ? 0x80 : 0;
        devices.mouse.buttons[1] = right ? 0x80 : 0;
        devices.mouse.dz = wheel;
    }

    CInputDevices devices;
};

} // namespace kvtest
