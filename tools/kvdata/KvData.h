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

bool WriteLoadingImages(const Context& ctx);
bool WriteLanguageModules(const Context& ctx);

} // namespace kvdata
