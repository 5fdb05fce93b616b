/*
 * Keeps one pointer to the running program and picks the settings folder through it.
 */
#include "core/ProgramHost.h"

#include "core/SettingsFile.h"

namespace {

// Not owned: it must be reset before the host is destroyed.
ProgramHost* g_host = nullptr;

} // namespace

ProgramHost* GetProgramHost() { return g_host; }

void SetProgramHost(ProgramHost* host) { g_host = host; }

CSettingsFile OpenSettingsIn(const std::string& folder) {
    if (!folder.empty()) return CSettingsFile(folder);
    if (const ProgramHost* host = GetProgramHost(); host && !host->SettingsFolder().empty())
        return CSettingsFile(host->SettingsFolder());
    return CSettingsFile();
}
