#pragma once
// What the floors below the windows ask of them, without depending on them:
// whether one of the windows they care about is open, opening or closing it
// (a still picture, a film or a print hides its own window and the main
// bar, and puts them back), the window layer drawn again (a suspended
// scene's clean frame), whether the finance window shows its property
// list (the property markers follow the view only then), closing the open
// windows from an id up (a saved game whose trains cannot be run), and the
// play list window's current row as a loaded list file sets it and its
// scroll as the list moves on to another track. The window layer
// fills it (ui/WindowLayerLinks.cpp); with none put in, no window is open,
// nothing opens and nothing is drawn.

enum class NamedWindow { MainBar, Title, MovieCapture, StillCapture, Print };

class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    [[nodiscard]] virtual int IsWindowOpen(NamedWindow window);
    // Opens (open 1) or closes (open 0) the window by the window layer's
    // rules, as the window layer in the singleton table.
    virtual void OpenWindow(NamedWindow window, int open);
    // Closes the window by the window layer's rules (OpenWindow with 0).
    void CloseWindow(NamedWindow window) { OpenWindow(window, 0); }
    // The window layer in the singleton table drawn again as a frame under
    // a modal box: updated and drawn, taking no input and giving no command.
    virtual void RedrawWindowLayer();
    [[nodiscard]] virtual bool PropertyListShown();
    // Closes every open window from the id up, each past the modal rule.
    virtual void CloseWindowsFrom(int firstId);
    // The play list window's current row follows the list's current track.
    virtual void ShowPlaylistRow(int row);
    // The play list window scrolls to the list's current track.
    virtual void FollowPlaylistTrack();
};

// Puts in the windows the lower floors reach; null: none.
void SetWindowEvents(WindowEvents* events);
WindowEvents& GetWindowEvents();
