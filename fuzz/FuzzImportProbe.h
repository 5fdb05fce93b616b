#pragma once
// The model targets' import child: one for the whole run (the importer's
// crashes and the damage it does stay in the child, and an input costs an
// import rather than a program start), which forks a worker for the imports and
// another after each import that killed one (a fork costs far less than
// starting the program, which a run would otherwise do every second or so),
// started quiet, since what the importer's deaths print there is no finding
// of the targets, and with the address checker's bookkeeping trimmed. The
// child runs the importer, which is not instrumented, and hands back the
// scene or dies: neither a store of freed blocks nor the stack kept with
// each block changes that, and both cost the child more than the import;
// nor does the name of each function in the report of a worker that died,
// which nobody reads. The import's memory bound comes with the child's
// limits: under the address checker its allocator refuses (and the worker
// dies of) an allocation past it, rather than the system's data limit.
#include "platform/gpux/ModelScene.h"
#include "platform/gpux/XFile.h"
#include "platform/os/ByteIO.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

// Whether an input begins as a scene the import child hands back, to be
// read as one.
inline bool IsImportedScene(std::span<const std::uint8_t> input) {
    return input.size() >= 4 && os::U32At(input, 0) == gpux::model::kSceneMark;
}

inline void KeepFuzzImportProbe() {
    std::string options = "ASAN_OPTIONS=";
    if (const char* inherited = std::getenv("ASAN_OPTIONS")) options += std::string(inherited) + ":";
    options += "quarantine_size_mb=0:malloc_context_size=0:symbolize=0";
    gpux::KeepImportProbeChild({.quiet = true, .environment = {options}, .forkWorkers = true});
}
