// Fuzzes the reader of scripted runs' files: a script is taken whole or
// refused whole, a refusal names a line of the text, and every command
// taken keeps its numbers in their bounds.
#include "app/Script.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptLine> lines(1);
    std::string message;
    const bool taken = ParseScript(text, lines, message);
    if (!taken) {
        // Refused: the commands are as they were, and the reason names a line.
        if (lines.size() != 1 || message.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    if (!message.empty()) std::abort();
    int32_t previous = 0;
    for (const ScriptLine& line : lines) {
        if (line.line <= previous) std::abort();
        previous = line.line;
        switch (line.op) {
        case ScriptOp::Wait:
            if (line.a < 0 || line.a > kMaxScriptWait) std::abort();
            break;
        case ScriptOp::Move:
            if (line.a < -kMaxScriptCoordinate || line.a > kMaxScriptCoordinate || line.b < -kMaxScriptCoordinate ||
                line.b > kMaxScriptCoordinate)
                std::abort();
            break;
        case ScriptOp::Command:
            if (line.a == 0 || line.a <= -kControlCount || line.a >= kControlCount) std::abort();
            break;
        case ScriptOp::ExpectOpen:
        case ScriptOp::ExpectClosed:
            if (!IsWindowId(int(line.a))) std::abort();
            break;
        case ScriptOp::KeyDown:
        case ScriptOp::KeyUp:
            if (line.a < 0 || line.a > 255) std::abort();
            break;
        case ScriptOp::Type:
        case ScriptOp::Screenshot:
        case ScriptOp::Save:
            if (line.text.empty() || line.text.size() > kMaxScriptLineBytes) std::abort();
            break;
        default: break;
        }
    }
    return 0;
}
