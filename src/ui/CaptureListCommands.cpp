#include "ui/CaptureListCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/MovieCapture.h"
#include "gfx/ScreenPrinter.h"
#include "gfx/StillCapture.h"
#include "platform/os/Log.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/PlaylistWindow.h"

#include <algorithm>
#include <array>

namespace {

// The options-window rows the capture windows switch.
constexpr int kRowCaptureMainBar = 36;
constexpr int kRowPrintInformation = 37;
constexpr std::array<int, 5> kMovieOptionRows = {kRowCaptureMainBar, 38, 39, 40, 41};
constexpr std::array<int, 2> kPrintOptionRows = {kRowCaptureMainBar, kRowPrintInformation};

// The movie takes the client area's size as its limits, then starts.
void StartMovieCapture() {
    int width = 0, height = 0;
    GetWindowLayerNeighbours().GetClientSize(width, height);
    SetMovieCaptureSizeLimits(width, height);
    if (CMovieCapture* capture = SingletonTable.movieCapture) (void)capture->Start();
}

void StillCaptureCommand(CWindowLayer* layer, int id) {
    switch (id) {
    case kStillCaptureMainBar: ToggleOptionRow(layer, kRowCaptureMainBar); break;
    case kStillCaptureTake:
        if (CStillCapture* capture = SingletonTable.stillCapture) (void)capture->Capture();
        break;
    case kStillCaptureClose: CloseWindowIfOpen(layer, WindowStillCapture); break;
    default: break;
    }
}

void MovieCaptureCommand(CWindowLayer* layer, int id) {
    const int option = id - kMovieCaptureFirstOption;
    if (option >= 0 && option < int(kMovieOptionRows.size())) {
        ToggleOptionRow(layer, kMovieOptionRows[std::size_t(option)]);
        return;
    }
    if (id == kMovieCaptureStart)
        StartMovieCapture();
    else if (id == kMovieCaptureClose)
        CloseWindowIfOpen(layer, WindowMovieCapture);
}

void PrintCommand(CWindowLayer* layer, int id) {
    const int option = id - kPrintFirstOption;
    if (option >= 0 && option < int(kPrintOptionRows.size())) {
        ToggleOptionRow(layer, kPrintOptionRows[std::size_t(option)]);
        return;
    }
    if (id == kPrintStart) {
        if (CScreenPrinter* printer = SingletonTable.screenPrinter) (void)printer->CaptureWindow();
    } else if (id == kPrintClose) {
        CloseWindowIfOpen(layer, WindowPrint);
    }
}

} // namespace

void PlaylistGlobalCommands(CWindowLayer*, int& id) {
    if (id == PlaylistSkip || id == -PlaylistSkip) SkipPlaylistTrack(id < 0);
}

void CaptureListCommands(CWindowLayer* layer, int& id) {
    if (id <= 0) return;
    switch (FrontDialog) {
    case WindowStillCapture: StillCaptureCommand(layer, id); break;
    case WindowMovieCapture: MovieCaptureCommand(layer, id); break;
    case WindowPrint: PrintCommand(layer, id); break;
    default: break;
    }
}

void RegisterCaptureListCommands() {
    AddCommandHandler(CommandStage::Global, &PlaylistGlobalCommands);
    AddCommandHandler(CommandStage::FrontDialogClicks, &CaptureListCommands);
}
