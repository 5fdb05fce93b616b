#pragma once
// Scripted runs: a text file of input, one command a line, that drives the
// game through the same input path a player uses, so that whole games run
// headless and repeat exactly.
//
//   # a comment (also after a command)    wait N         frames to let pass
//   move X Y         the pointer, in screen pixels
//   press|release left|right|middle       wheel +1|-1
//   key down|up NAME (ui/KeyNames.h)      type TEXT      typed UTF-8 text
//   compose TEXT     the input method's composition (shown, not typed yet)
//   commit           the composition becomes typed text
//   command ID       the next frame's hit test returns ID (-ID: right press)
//   answer yes|no|ok|cancel               the next message box's answer
//   file PATH|cancel the next file dialog's answer (PATH: the rest of the line)
//   print PATH|cancel the next print dialog's answer: print to the PDF file PATH
//   expect window ID open|closed          screenshot FILE.bmp|FILE.png
//   save FILE        the game, as --save  quit
//
// A script is outside input: its size, its lines and every number are
// bounded, and a bad line refuses the whole script, naming its number.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The exit code of a run whose script cannot be read or has a bad line, and
// of a run whose `expect` failed.
inline constexpr int kExitBadScript = 2;
inline constexpr int kExitExpectFailed = 1;

// Bounds of a script.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
inline constexpr std::size_t kMaxScriptLineBytes = 1'024;
inline constexpr int64_t kMaxScriptWait = 10'000'000;
inline constexpr int32_t kMaxScriptCoordinate = 100'000;

enum class ScriptOp : uint8_t {
    Wait,
    Move,
    Press,
    Release,
    Wheel,
    KeyDown,
    KeyUp,
    Type,
    Compose,
    Commit,
    Command,
    Answer,
    File,
    FileCancel,
    Print,
    PrintCancel,
    ExpectOpen,
    ExpectClosed,
    Screenshot,
    Save,
    Quit,
};

struct ScriptLine {
    ScriptOp op = ScriptOp::Wait;
    int32_t line = 0; // its line number in the file, from 1
    int64_t a = 0;    // frames, x, button, wheel step, key code, command id, answer id, window id
    int64_t b = 0;    // y
    std::string text; // typed text or a file name
};

// Reads a script's text. True with the commands, or false with the reason
// ("line N: ...") and no commands.
[[nodiscard]] bool ParseScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& message);
// Reads a script file (regular files only, at most kMaxScriptBytes).
[[nodiscard]] bool LoadScriptFile(const std::string& path, std::vector<ScriptLine>& lines, std::string& message);

// What a script does that is not input: its host (the application, or a
// test) writes pictures and games and ends the run.
struct ScriptHost {
    std::function<bool(const std::string& path, std::string& message)> screenshot;
    std::function<bool(const std::string& path, std::string& message)> save;
};

// Plays a parsed script, one frame at a time.
class CScriptRunner {
public:
    CScriptRunner(std::vector<ScriptLine> lines, ScriptHost host);

    // Runs the lines due before the next frame: up to the next wait, or to
    // the end. False once the run is to end (quit, the last line, a failed
    // expect or output); exitCode then says how.
    [[nodiscard]] bool BeforeFrame();
    bool Finished() const { return finished_; }
    // Whether the last BeforeFrame ran a line, or the next one will: what
    // lines do may read the frame between (a screenshot, the run's end and
    // its last picture, a window a click opens that copies the screen).
    bool LinesAroundFrame() const { return ranLines_ || (!finished_ && waiting_ == 0); }
    int exitCode = 0;

private:
    [[nodiscard]] bool Run(const ScriptLine& line);

    std::vector<ScriptLine> lines_;
    ScriptHost host_;
    std::size_t next_ = 0;
    int64_t waiting_ = 0;
    int64_t frame_ = 0;
    bool finished_ = false;
    bool ranLines_ = false;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    uint32_t modifiers_ = 0;
};
