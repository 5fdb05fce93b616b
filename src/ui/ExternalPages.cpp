/*
 * Turns an open request into one child process: the target is remembered first, then either
 * recorded only or passed as the single argument to an opener found through PATH. The manual takes
 * the same path once its file is known to exist. The record-only switch, the last request and the
 * last started process are shared by all callers without a lock.
 */
#include "ui/ExternalPages.h"

#include "core/GamePaths.h"
#include "platform/os/Log.h"
#include "platform/os/Process.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool g_recordOnly = false;
std::string g_lastRequest;

// The opener's path: the first absolute folder of PATH that holds an
// executable of its name (relative entries are skipped: they would depend
// on the current folder).
std::string FindOpener() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Without a colon the rest is the last folder, and emptying the view ends the loop.
        // "/a::b" yields "/a", "" and "b", of which only "/a" is searched.
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate(folder);
        candidate += '/';
        candidate += kOpenerName;
        struct stat st {};
        // The regular-file test matters because a folder of that name can pass X_OK too, where it
        // means searchable.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The last opener started; replaced (after it ended) by the next.
std::unique_ptr<os::Process>& LastOpener() {
    static std::unique_ptr<os::Process> process;
    return process;
}

} // namespace

bool OpenExternalTarget(std::string_view target) {
    if (target.empty()) return false;
    // Stored before anything can fail, so LastExternalOpenRequest also reports a target whose
    // opener was missing or did not start.
    g_lastRequest.assign(target);
    if (g_recordOnly) {
        KV_LOG_INFO("ui", "open request recorded: %s", g_lastRequest.c_str());
        return true;
    }
    const std::string opener = FindOpener();
    if (opener.empty()) {
        KV_LOG_WARN(
            "ui", "%s was not found: %s is not opened", std::string(kOpenerName).c_str(), g_lastRequest.c_str());
        return false;
    }
    auto process = std::make_unique<os::Process>();
    const std::vector<std::string> arguments = {g_lastRequest};
    if (!process->Start(opener, arguments)) {
        KV_LOG_WARN("ui", "%s could not be started (error %d)", opener.c_str(), process->status().error);
        return false;
    }
    // Reached only after a successful start, so a failed one leaves the earlier process held.
    LastOpener() = std::move(process);
    return true;
}

bool OpenManual() {
    std::string native;
    if (!ResolveGameFile(kManualPath, native)) return false;
    struct stat st {};
    // Checked here so that a missing manual returns before the last request is overwritten.
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        KV_LOG_WARN("ui", "the manual is not installed: %s", native.c_str());
        return false;
    }
    return OpenExternalTarget(native);
}

void SetExternalOpenRecordOnly(bool recordOnly) { g_recordOnly = recordOnly; }
const std::string& LastExternalOpenRequest() { return g_lastRequest; }
void ClearExternalOpenRequest() { g_lastRequest.clear(); }
