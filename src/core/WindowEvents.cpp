/*
 * Answers the window requests with do-nothing defaults and keeps the global pointer to whoever
 * serves them; null puts the defaults back, so there is always an object to call.
 */
#include "core/WindowEvents.h"

int WindowEvents::IsWindowOpen(NamedWindow) { return 0; }
void WindowEvents::OpenWindow(NamedWindow, int) {}
void WindowEvents::RedrawWindowLayer() {}
bool WindowEvents::PropertyListShown() { return false; }
void WindowEvents::CloseWindowsFrom(int) {}
void WindowEvents::ShowPlaylistRow(int) {}
void WindowEvents::FollowPlaylistTrack() {}

namespace {

WindowEvents g_noWindows;
WindowEvents* g_windowEvents = &g_noWindows;

} // namespace

// Only the pointer is kept: the caller owns the object and must replace it here before destroying
// it.
void SetWindowEvents(WindowEvents* events) { g_windowEvents = events ? events : &g_noWindows; }

WindowEvents& GetWindowEvents() { return *g_windowEvents; }
