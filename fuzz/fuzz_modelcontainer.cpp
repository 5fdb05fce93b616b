// Fuzz target for the scrambled model container: every input is restored as
// a container file; an accepted one gives model data inside the file of the
// header's model length, a refused one leaves the file as it was. Every
// input also goes through the writer and must restore to itself.
#include "gfx/ModelContainer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> file;
    file.assign(data, data + size);
    std::span<const std::uint8_t> model;
    if (RestoreModelContainer(file, model)) {
        std::uint32_t declared = 0;
        std::memcpy(&declared, data + 8, 4);
        if (model.size() != declared || model.data() != file.data() + model_container::kHeaderSize) std::abort();
        if (model_container::kHeaderSize + model.size() > size) std::abort();
    } else if (!model.empty() || file.size() != size || (size && std::memcmp(file.data(), data, size) != 0)) {
        std::abort();
    }

    const std::uint32_t seed = size ? data[0] * 0x01000193u + std::uint32_t(size) : 1;
    std::vector<std::uint8_t> written = ScrambleAsset(std::span<const std::uint8_t>(data, size), seed);
    std::span<const std::uint8_t> restored;
    if (!RestoreModelContainer(written, restored) || restored.size() != size ||
        (size && std::memcmp(restored.data(), data, size) != 0))
        std::abort();
    return 0;
}
