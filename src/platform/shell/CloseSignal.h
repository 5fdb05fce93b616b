#pragma once
// SIGINT and SIGTERM as requests to close the program. The handlers only
// count the signal and write a byte to a pipe; a watcher thread turns each
// into the same close request that the window's close box makes, posted to
// the pump, so the game closes in order (and asks what it asks then). A
// further signal while a question of that close is up takes the question
// away unanswered (AbandonMessageBox), and a close after two signals asks
// nothing.
namespace shell {

// Installs the handlers and starts the watcher; false (nothing installed)
// when the pipe or a handler cannot be set up. Installing twice does
// nothing.
[[nodiscard]] bool InstallCloseSignals();
// Puts the signals' previous handlers back and ends the watcher.
void RemoveCloseSignals();

// The close signals received since start-up (or the last reset).
int CloseSignalCount();
// From this many signals on, the program closes without asking.
inline constexpr int kCloseSignalsWithoutQuestion = 2;
// Forgets the signals received: when the player answered a close's question
// by staying (and in tests between cases).
void ResetCloseSignalCount();

} // namespace shell
