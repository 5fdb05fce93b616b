/*
 * Turns a text script into steps and plays them as input, one batch a frame. ParseScript cuts the
 * text into lines and ParseLine makes each a ScriptLine: an operation with numbers in a and b or a
 * string in text. CScriptRunner then takes a call of BeforeFrame for each frame and hands lines to
 * Run until a wait, the end or a failure. Run trusts the ranges that ParseLine checked, so a new
 * operation needs its limits tested there. A failed expectation or picture ends the run with
 * kExitExpectFailed.
 */
#include "app/Script.h"

#include "platform/input/Input.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/Printing.h"
#include "platform/shell/ViewHost.h"
#include "app/GameFiles.h"
#include "app/Screenshot.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/KeyNames.h"
#include "ui/WindowTable.h"
#include "platform/os/AsciiText.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace {

// The wheel movement for one step of a script: "wheel -1" passes -120 to ScriptMouseMove.
constexpr int32_t kWheelNotch = 120;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Well-formed UTF-8 without control characters (a tab counts as text).
bool IsPlainText(std::string_view s) {
    // Each turn checks one whole character. The bytes E3 81 82 give n = 2 and code 3, then 3 << 6
    // | 1 = 193 and 193 << 6 | 2 = 0x3042, and i moves on by 3.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
            ++i;
            continue;
        }
        std::size_t n = 0;
        uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            // Tested before the byte is read, so a character cut off by the end of the text is
            // refused and not read past.
            if (i + k >= s.size()) return false;
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = code << 6 | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by the number of following bytes. C0 80 decodes to 0, which is below
        // kLeast[1] = 0x80, so this longer spelling of a one-byte character is refused.
        if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += n + 1;
    }
    return true;
}

// The words are views into s and hold only as long as its text does; what a ScriptLine keeps is
// copied into a string. Trimming first means that each turn takes at least one character, so the
// loop ends.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    while (true) {
        s = os::TrimBlanks(s, os::kSpaceTab);
        if (s.empty()) break;
        std::size_t end = 0;
        while (end < s.size() && !IsSpace(s[end])) ++end;
        words.push_back(s.substr(0, end));
        s.remove_prefix(end);
    }
    return words;
}

// A whole number in [low, high]; a sign only where low is below 0, or a
// plus sign where `plus` allows it.
bool Number(std::string_view word, int64_t low, int64_t high, int64_t& out, bool plus = false) {
    if (plus && word.size() > 1 && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return false;
    if (word.front() == '-' && low >= 0) return false;
    if (word.front() != '-' && (word.front() < '0' || word.front() > '9')) return false;
    int64_t n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    // The end must be reached, so "12x" fails although 12 was read, and a number too large for 64
    // bits fails through error. The caller's value is written only on success.
    if (error != std::errc() || end != word.data() + word.size() || n < low || n > high) return false;
    out = n;
    return true;
}

// The button number that Run passes to ScriptMouseButton; -1 for an unknown word, which ParseLine
// reports.
int ButtonOf(std::string_view word) {
    if (word == "left") return 0;
    if (word == "right") return 1;
    if (word == "middle") return 2;
    return -1;
}

// 0 stands for an unknown word, so no answer offered here may have the id 0.
int AnswerOf(std::string_view word) {
    if (word == "yes") return shell::kMessageBoxIdYes;
    if (word == "no") return shell::kMessageBoxIdNo;
    if (word == "ok") return shell::kMessageBoxIdOk;
    if (word == "cancel") return shell::kMessageBoxIdCancel;
    return 0;
}

// Reads one line that is not blank or a comment; the reason on failure.
bool ParseLine(std::string_view text, ScriptLine& out, std::string& why) {
    std::string_view rest = text;
    std::size_t end = 0;
    while (end < rest.size() && !IsSpace(rest[end])) ++end;
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(end);
    if (name == "type" || name == "compose") {
        // The text is the rest of the line after one space, '#' included.
        if (rest.size() < 2) {
            why = std::string(name) + " needs a text";
            return false;
        }
        // Only the one separating blank is dropped: with two blanks after the name, the second one
        // stays as the start of the text.
        out.op = name == "type" ? ScriptOp::Type : ScriptOp::Compose;
        out.text = std::string(rest.substr(1));
        return true;
    }
    if (name == "file" || name == "print") {
        // The path is the rest of the line ('#' and spaces included); the
        // word cancel alone cancels.
        const std::string_view path = os::TrimBlanks(rest, os::kSpaceTab);
        if (path.empty()) {
            why = std::string(name) + " takes a path or cancel";
            return false;
        }
        // A file whose whole name is cancel has to be given another way, such as ./cancel.
        const bool cancel = path == "cancel";
        if (name == "file")
            out.op = cancel ? ScriptOp::FileCancel : ScriptOp::File;
        else
            out.op = cancel ? ScriptOp::PrintCancel : ScriptOp::Print;
        if (!cancel) out.text = std::string(path);
        return true;
    }
    // From here on '#' starts a comment even inside a word, so the names given to screenshot and
    // save can hold neither '#' nor blanks.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    const std::vector<std::string_view> w = Words(rest);
    // Has to pass before any w[i] is read, since it is what proves that the word exists.
    const auto count = [&](std::size_t n, const char* form) {
        if (w.size() == n) return true;
        why = std::string(name) + " takes " + form;
        return false;
    };
    if (name == "wait") {
        out.op = ScriptOp::Wait;
        if (!count(1, "a frame count")) return false;
        if (!Number(w[0], 0, kMaxScriptWait, out.a)) {
            why = "wait needs a frame count from 0 to " + std::to_string(kMaxScriptWait);
            return false;
        }
        return true;
    }
    if (name == "move") {
        out.op = ScriptOp::Move;
        if (!count(2, "X and Y")) return false;
        if (!Number(w[0], -kMaxScriptCoordinate, kMaxScriptCoordinate, out.a) ||
            !Number(w[1], -kMaxScriptCoordinate, kMaxScriptCoordinate, out.b)) {
            why = "move needs pixels from -" + std::to_string(kMaxScriptCoordinate) + " to " +
                std::to_string(kMaxScriptCoordinate);
            return false;
        }
        return true;
    }
    if (name == "press" || name == "release") {
        out.op = name == "press" ? ScriptOp::Press : ScriptOp::Release;
        if (!count(1, "left, right or middle")) return false;
        out.a = ButtonOf(w[0]);
        if (out.a < 0) {
            why = std::string(name) + " takes left, right or middle";
            return false;
        }
        return true;
    }
    if (name == "wheel") {
        out.op = ScriptOp::Wheel;
        if (!count(1, "+1 or -1")) return false;
        // The sign may be left off for +1 only; larger steps need several wheel lines.
        if (w[0] != "+1" && w[0] != "-1" && w[0] != "1") {
            why = "wheel takes +1 or -1";
            return false;
        }
        out.a = w[0] == "-1" ? -1 : 1;
        return true;
    }
    if (name == "key") {
        if (!count(2, "down or up and a key name")) return false;
        if (w[0] != "down" && w[0] != "up") {
            why = "key takes down or up";
            return false;
        }
        out.op = w[0] == "down" ? ScriptOp::KeyDown : ScriptOp::KeyUp;
        out.a = KeyCodeFromName(w[1]);
        if (out.a < 0) {
            why = "no key is named \"" + std::string(w[1]) + "\"";
            return false;
        }
        return true;
    }
    if (name == "command") {
        out.op = ScriptOp::Command;
        if (!count(1, "a control id")) return false;
        // 0 lies inside the range because negative ids are allowed, so it is refused separately.
        if (!Number(w[0], -(kControlCount - 1), kControlCount - 1, out.a) || out.a == 0) {
            why = "command needs a control id from 1 to " + std::to_string(kControlCount - 1) + " (or its negative)";
            return false;
        }
        return true;
    }
    if (name == "answer") {
        out.op = ScriptOp::Answer;
        if (!count(1, "yes, no, ok or cancel")) return false;
        out.a = AnswerOf(w[0]);
        if (out.a == 0) {
            why = "answer takes yes, no, ok or cancel";
            return false;
        }
        return true;
    }
    if (name == "expect") {
        if (!count(3, "window, an id and open or closed")) return false;
        if (w[0] != "window") {
            why = "expect takes window";
            return false;
        }
        // Run uses this number as an index into WindowTable without a further test, so the limit
        // has to stay here.
        if (!Number(w[1], 0, kWindowCount - 1, out.a)) {
            why = "expect needs a window id from 0 to " + std::to_string(kWindowCount - 1);
            return false;
        }
        if (w[2] != "open" && w[2] != "closed") {
            why = "expect takes open or closed";
            return false;
        }
        out.op = w[2] == "open" ? ScriptOp::ExpectOpen : ScriptOp::ExpectClosed;
        return true;
    }
    if (name == "screenshot" || name == "save") {
        out.op = name == "save" ? ScriptOp::Save : ScriptOp::Screenshot;
        if (!count(1, "a file name")) return false;
        out.text = std::string(w[0]);
        // Checked while parsing, so a wrong extension is reported before any line of the script
        // has run. A save's name gets no such test.
        if (out.op == ScriptOp::Screenshot && !ScreenshotFormatOf(out.text)) {
            why = "screenshot writes a .bmp or .png file";
            return false;
        }
        return true;
    }
    if (name == "commit") {
        out.op = ScriptOp::Commit;
        return count(0, "nothing");
    }
    if (name == "quit") {
        out.op = ScriptOp::Quit;
        return count(0, "nothing");
    }
    why = "unknown command \"" + std::string(name) + "\"";
    return false;
}

// The modifier bit a key holds down (Shift and either Ctrl).
uint32_t ModifierOfKey(int key) {
    // Keys that are no modifier give 0, which leaves the held bits unchanged when Run sets or
    // clears them.
    switch (shell::VirtualKeyOfGameKey(key)) {
    case shell::kVkShift: return shell::kModShift;
    case shell::kVkLControl: return shell::kModLControl;
    case shell::kVkRControl: return shell::kModRControl;
    default: return 0;
    }
}

const char* OpName(ScriptOp op) {
    switch (op) {
    case ScriptOp::ExpectOpen: return "open";
    case ScriptOp::ExpectClosed: return "closed";
    default: return "";
    }
}

} // namespace

// All or nothing: the steps gather in a local list and reach lines only when the whole text is
// good. On failure lines keeps its old contents and message names the first bad line.
bool ParseScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& message) {
    std::vector<ScriptLine> parsed;
    message.clear();
    if (text.size() > kMaxScriptBytes) {
        message = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    int32_t number = 0;
    while (!text.empty()) {
        // Blank lines and comments count too, so the number agrees with what a text editor shows.
        ++number;
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without a line break takes all that is left, which ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Files with CR LF line ends leave a CR here, which IsPlainText would refuse as a control
        // character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string why;
        if (line.size() > kMaxScriptLineBytes)
            why = "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
        else if (!IsPlainText(line))
            why = "not plain UTF-8 text";
        const std::string_view body = os::TrimBlanks(line, os::kSpaceTab);
        // The test of why comes first: a comment that is too long or not valid UTF-8 is still an
        // error and is not skipped.
        if (why.empty() && (body.empty() || body.front() == '#')) continue;
        ScriptLine out;
        out.line = number;
        // With a reason already set ParseLine is not called, and control falls through to the
        // message below.
        if (why.empty() && ParseLine(body, out, why)) {
            parsed.push_back(std::move(out));
            continue;
        }
        message = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    lines = std::move(parsed);
    return true;
}

bool LoadScriptFile(const std::string& path, std::vector<ScriptLine>& lines, std::string& message) {
    std::vector<uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(path, kMaxScriptBytes, bytes);
    if (read != os::FileReadResult::Ok) {
        message = "cannot read the script \"" + path + "\": " + os::DescribeFileRead(read);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ParseScript(text, lines, message)) {
        message = "script \"" + path + "\", " + message;
        return false;
    }
    return true;
}

CScriptRunner::CScriptRunner(std::vector<ScriptLine> lines, ScriptHost host)
    : lines_(std::move(lines)), host_(std::move(host)) {}

// Called once before each frame. True means that the script goes on after this frame; false means
// that it has ended, and later calls stay false. ranLines_ tells whether this call ran any line
// other than a wait.
bool CScriptRunner::BeforeFrame() {
    ranLines_ = false;
    if (finished_) return false;
    ++frame_;
    if (waiting_ > 0) {
        --waiting_;
        return true;
    }
    while (next_ < lines_.size()) {
        // next_ moves on before the line runs, so no line runs twice.
        const ScriptLine& line = lines_[next_++];
        if (line.op == ScriptOp::Wait) {
            if (line.a == 0) continue;
            // This frame counts as the first one waited. "wait 3" sets 2 and returns, the next two
            // calls count down to 0, and the call after them runs the following line. "wait 1"
            // goes on at the next call, and "wait 0" above does not leave the current one.
            waiting_ = line.a - 1;
            return true;
        }
        ranLines_ = true;
        if (!Run(line)) {
            // Both quit and a failure come here; only exitCode tells them apart.
            finished_ = true;
            return false;
        }
    }
    // The call that runs the last line also reports the end, so a script that wants frames after
    // its last input has to finish with a wait.
    finished_ = true;
    return false;
}

bool CScriptRunner::Run(const ScriptLine& line) {
    switch (line.op) {
    // BeforeFrame handles waits itself and does not pass them on.
    case ScriptOp::Wait: return true;
    case ScriptOp::Move: {
        const auto x = int32_t(line.a), y = int32_t(line.b);
        // The mouse takes the distance moved and the cursor the new place. From 100, 50 a move to
        // 130, 40 sends 30, -10, so the last position has to be stored after every move.
        input::ScriptMouseMove(x - pointerX_, y - pointerY_);
        input::ScriptCursor(shell::Point{x, y});
        pointerX_ = x;
        pointerY_ = y;
        return true;
    }
    case ScriptOp::Press:
    case ScriptOp::Release: input::ScriptMouseButton(int(line.a), line.op == ScriptOp::Press); return true;
    case ScriptOp::Wheel: input::ScriptMouseMove(0, 0, int32_t(line.a) * kWheelNotch); return true;
    case ScriptOp::KeyDown:
    case ScriptOp::KeyUp: {
        const bool down = line.op == ScriptOp::KeyDown;
        const int key = int(line.a);
        input::ScriptKey(key, down);
        // The modifiers held, and the key-down as the window gets it.
        const uint32_t bit = ModifierOfKey(key);
        // Updated before the key is posted, so the key-down of Shift itself already carries the
        // Shift bit.
        modifiers_ = down ? modifiers_ | bit : modifiers_ & ~bit;
        // A key-up goes to the input layer alone; the window is sent key-downs only.
        if (down) shell::PostHeadlessKey(key, false, modifiers_);
        return true;
    }
    case ScriptOp::Type:
        input::ScriptText(line.text);
        // Typed text goes both to the input layer and to the window, while a composition below
        // goes to the window only.
        shell::PostHeadlessText(line.text);
        return true;
    case ScriptOp::Compose: shell::PostHeadlessComposition(line.text); return true;
    case ScriptOp::Commit: shell::PostHeadlessCommit(); return true;
    case ScriptOp::Command: InjectCommand(int32_t(line.a)); return true;
    case ScriptOp::Answer: shell::PushMessageBoxAnswer(int(line.a)); return true;
    case ScriptOp::File:
        // A dialog answers with a whole path (the save writes beside it); a
        // relative one is the current folder's, as the script's other paths.
        shell::PushFileDialogAnswer(CommandLinePath(line.text));
        return true;
    case ScriptOp::FileCancel: shell::PushFileDialogCancel(); return true;
    case ScriptOp::Print: shell::PushPrintDialogToFile(line.text); return true;
    case ScriptOp::PrintCancel: shell::PushPrintDialogCancel(); return true;
    case ScriptOp::ExpectOpen:
    case ScriptOp::ExpectClosed: {
        const bool open = WindowTable[std::size_t(line.a)].open != 0;
        const bool wanted = line.op == ScriptOp::ExpectOpen;
        // Logged whether or not the state is as wanted. A mismatch adds the wanted state, as in
        // "window 5 is closed, not open".
        KV_LOG_INFO("script", "line %d, frame %lld: window %lld is %s%s", int(line.line),
            static_cast<long long>(frame_), static_cast<long long>(line.a), open ? "open" : "closed",
            open == wanted ? "" : (std::string(", not ") + OpName(line.op)).c_str());
        if (open == wanted) return true;
        // The first expectation that is not met ends the script, and the lines after it do not
        // run.
        exitCode = kExitExpectFailed;
        return false;
    }
    case ScriptOp::Screenshot:
    case ScriptOp::Save: {
        std::string message;
        // Either function of the host may be empty. The call is then skipped, and the line fails
        // with "nothing to write".
        const auto& write = line.op == ScriptOp::Save ? host_.save : host_.screenshot;
        const bool ok = write && write(line.text, message);
        if (ok)
            KV_LOG_INFO(
                "script", "line %d, frame %lld: %s", int(line.line), static_cast<long long>(frame_), message.c_str());
        else
            KV_LOG_ERROR("script", "line %d, frame %lld: %s", int(line.line), static_cast<long long>(frame_),
                message.empty() ? "nothing to write" : message.c_str());
        if (ok) return true;
        exitCode = kExitExpectFailed;
        return false;
    }
    // Ends the script without touching exitCode, so quitting is not a failure.
    case ScriptOp::Quit: return false;
    }
    return true;
}
