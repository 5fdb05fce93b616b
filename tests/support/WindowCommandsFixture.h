#pragma once
// The windows' commands on a game's window layer (PointerFixture): the game's
// current folder a temporary one with its "data" folder, and a command
// dispatched to every family as the next frame's click. The folder is put
// back afterwards.
#include "core/GamePaths.h"
#include "support/TempFolder.h"
#include "ui/CommandDispatch.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/PointerFixture.h"

#include <filesystem>
#include <string_view>

namespace kvtest {

class WindowCommandsFixture : public PointerFixture {
protected:
    explicit WindowCommandsFixture(std::string_view folderTag) : tmp_(folderTag) {}

    void SetUp() override {
        PointerFixture::SetUp();
        std::filesystem::create_directory(tmp_.File("data"));
        SetGameCurrentFolder(tmp_.path() + "/");
    }
    void TearDown() override {
        SetGameCurrentFolder("");
        PointerFixture::TearDown();
    }
    // A command as a click (or, negative, a right press) of the next frame.
    int Command(int id) {
        InjectCommand(id);
        SetMouse(0, 0, false, false, 0);
        return DispatchCommand(nullptr);
    }

    TempFolder tmp_;
};

} // namespace kvtest
