#pragma once
// Shared pieces of the install-data builder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvdata {

struct Context {
    std::filesystem::path root;   // the install tree
    std::filesystem::path source; // the data sources (data/)
};

// Writes a file under the root (folders made as needed); false on failure,
// with a message.
bool WriteFile(const Context& ctx, const std::string& relative, const std::vector<uint8_t>& bytes);
bool WriteFile(const Context& ctx, const std::string& relative, const std::string& text);

// For the writers that make a file by name themselves: they write to the
// staging path of the target, and CommitStaged then puts it in place when
// its bytes differ from the target's (else it is dropped and the target
// keeps its time). False on failure, with a message.
std::filesystem::path StagingPath(const std::filesystem::path& target);
bool CommitStaged(const std::filesystem::path& target);

bool WriteLoadingImages(const Context& ctx);
bool WriteLanguageModules(const Context& ctx);

} // namespace kvdata
