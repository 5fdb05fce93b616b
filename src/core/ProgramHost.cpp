#include "core/ProgramHost.h"

namespace {

ProgramHost* g_host = nullptr;

} // namespace

ProgramHost* GetProgramHost() { return g_host; }

void SetProgramHost(ProgramHost* host) { g_host = host; }
