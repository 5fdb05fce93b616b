/*
 * Formats a message's text and title into optional buffers and shows them in a message box while
 * the scene is suspended. A suspender registered here is picked up by a guard that lasts as long
 * as the box is open.
 */
#include "text/MessageBuffers.h"

#include "platform/shell/MessageBox.h"

#include <atomic>

namespace {

std::atomic<ISceneSuspender*> g_sceneSuspender{nullptr};

} // namespace

// Returns the previous suspender, so a caller can put it back later.
ISceneSuspender* SetMessageSceneSuspender(ISceneSuspender* suspender) { return g_sceneSuspender.exchange(suspender); }

ISceneSuspender* GetMessageSceneSuspender() { return g_sceneSuspender.load(); }

// Keeps its own copy of the pointer, so Resume goes to the object that was suspended even if
// another is registered meanwhile. A refused Suspend clears it, and no Resume follows.
SceneSuspendGuard::SceneSuspendGuard() : m_suspender(g_sceneSuspender.load()) {
    if (m_suspender && !m_suspender->Suspend()) m_suspender = nullptr;
}

SceneSuspendGuard::~SceneSuspendGuard() {
    if (m_suspender) m_suspender->Resume();
}

MessageBuffers::MessageBuffers() = default;
MessageBuffers::MessageBuffers(const MessageBuffers& other) = default;
MessageBuffers& MessageBuffers::operator=(const MessageBuffers& other) = default;
MessageBuffers::~MessageBuffers() { FreeMessageBuffers(); }

void MessageBuffers::Format(
    std::optional<std::string>& buffer, const char* pattern, std::span<const os::MessageArg> args) {
    // Cleared first, so a null pattern or failed formatting leaves no stale message. The pattern
    // and arguments must not point into this buffer.
    buffer.reset();
    if (!pattern) return;
    std::string text;
    if (os::FormatMessagePattern(pattern, args, text)) buffer = std::move(text);
}

const char* MessageBuffers::FormatMessageText(const char* pattern, std::span<const os::MessageArg> args) {
    Format(m_text, pattern, args);
    return GetText();
}

const char* MessageBuffers::FormatMessageTitle(const char* pattern, std::span<const os::MessageArg> args) {
    Format(m_title, pattern, args);
    return GetTitle();
}

void MessageBuffers::FreeMessageBuffer() { m_text.reset(); }

void MessageBuffers::FreeMessageTitle() { m_title.reset(); }

void MessageBuffers::FreeMessageBuffers() {
    m_text.reset();
    m_title.reset();
}

int MessageBuffers::ShowMessageBox(unsigned type, bool freeTextAfter) {
    SceneSuspendGuard guard;
    if (!guard.Suspended()) return 0;
    const int answer = shell::ShowMessageBox(m_text ? std::string_view(*m_text) : std::string_view(),
        m_title ? std::string_view(*m_title) : std::string_view(), type);
    // Only a positive answer frees the text; the title stays.
    if (answer > 0 && freeTextAfter) FreeMessageBuffer();
    return answer;
}

int MessageBuffers::FormatAndShowMessage(unsigned type, const char* pattern, std::span<const os::MessageArg> args) {
    FormatMessageText(pattern, args);
    return ShowMessageBox(type, false);
}
