#pragma once
// Movie recording of the screen. PLACEHOLDER(N5) until screen capture lands:
// it never records.
namespace shell {
class Window;
}

class CMovieCapture {
public:
    CMovieCapture();
    virtual ~CMovieCapture();
    CMovieCapture(const CMovieCapture&) = delete;
    CMovieCapture& operator=(const CMovieCapture&) = delete;

    int Init();
    int PrepareFileChooser(shell::Window* mainWindow = nullptr);
    // Saves the settings (before deletion).
    void Close();
    // True while the recorder exists and runs.
    bool IsRecording() const;
    // Hands this frame to the recorder (game state).
    int Continue();
    // Stops the recording (any other state).
    int End();
    // Asks whether to stop (Esc while recording).
    int ConfirmStop();
};

// True while a movie is recorded: the movie capture exists and its recorder
// runs. The capture is a world object, so while the loading thread builds the
// world its slot is not looked at (no movie is recorded then).
bool IsRecordingMovie();
