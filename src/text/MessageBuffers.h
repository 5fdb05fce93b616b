#pragma once
// Messages shown to the user while the game runs: a formatted text and a
// formatted title, and the routine that shows them in a message box over the
// running view.
//
// Patterns come from the language tables and use the message-format syntax
// ("%1" inserts, "%n" line breaks, "%%"; see platform/os/MessageFormat.h).
#include "platform/os/MessageFormat.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>

// The seam through which a message box suspends the drawing of the scene: the
// frame in progress is ended and the last picture presented, so the box shows
// over a still picture, and drawing resumes after the box. The game state
// installs its suspender when it exists; until then no box can be shown this
// way.
class ISceneSuspender {
public:
    virtual ~ISceneSuspender() = default;
    // False when the scene cannot be suspended (no window, no device yet).
    virtual bool Suspend() = 0;
    // Called once after every successful Suspend.
    virtual void Resume() = 0;
};

// Installs the suspender (null removes it); returns the previous one.
ISceneSuspender* SetMessageSceneSuspender(ISceneSuspender* suspender);
ISceneSuspender* GetMessageSceneSuspender();

// Suspends the scene through the installed suspender for the life of the
// guard (message boxes, the file dialog); resumes it at the end.
class SceneSuspendGuard {
public:
    SceneSuspendGuard();
    ~SceneSuspendGuard();
    SceneSuspendGuard(const SceneSuspendGuard&) = delete;
    SceneSuspendGuard& operator=(const SceneSuspendGuard&) = delete;
    bool Suspended() const { return m_suspender != nullptr; }

private:
    ISceneSuspender* m_suspender;
};

class MessageBuffers {
public:
    MessageBuffers();
    MessageBuffers(const MessageBuffers& other);
    MessageBuffers& operator=(const MessageBuffers& other);
    ~MessageBuffers();

    // Formats the text (the old text is freed first). A null pattern leaves
    // the text null; a pattern that does not format too. Returns the text.
    const char* FormatMessageText(const char* pattern, std::span<const os::MessageArg> args = {});
    const char* FormatMessageText(const char* pattern, std::initializer_list<os::MessageArg> args) {
        return FormatMessageText(pattern, std::span<const os::MessageArg>(args.begin(), args.size()));
    }
    // The same for the title.
    const char* FormatMessageTitle(const char* pattern, std::span<const os::MessageArg> args = {});
    const char* FormatMessageTitle(const char* pattern, std::initializer_list<os::MessageArg> args) {
        return FormatMessageTitle(pattern, std::span<const os::MessageArg>(args.begin(), args.size()));
    }

    // Frees the text only.
    void FreeMessageBuffer();
    // Frees the title only.
    void FreeMessageTitle();
    // Frees both.
    void FreeMessageBuffers();

    // Shows the text under the title (an empty caption when the title is
    // null) with the given message-box type. With freeTextAfter the text is
    // freed once a button was chosen. Returns the button id, or 0 when no
    // box could be shown (no scene suspender, or it refused).
    int ShowMessageBox(unsigned type, bool freeTextAfter);
    // Formats the text and shows it in one call.
    int FormatAndShowMessage(unsigned type, const char* pattern, std::span<const os::MessageArg> args = {});
    int FormatAndShowMessage(unsigned type, const char* pattern, std::initializer_list<os::MessageArg> args) {
        return FormatAndShowMessage(type, pattern, std::span<const os::MessageArg>(args.begin(), args.size()));
    }

    // Null when the buffer is empty.
    const char* GetText() const { return m_text ? m_text->c_str() : nullptr; }
    const char* GetTitle() const { return m_title ? m_title->c_str() : nullptr; }

private:
    static void Format(std::optional<std::string>& buffer, const char* pattern, std::span<const os::MessageArg> args);

    std::optional<std::string> m_title;
    std::optional<std::string> m_text;
};
