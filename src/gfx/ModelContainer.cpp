/*
 * Reads model files, plain or wrapped in a scrambled container, and passes the model bytes to the
 * mesh loaders; it can also write such containers. The container is a header followed by blocks,
 * each naming a recipe that tells how its bytes are reordered and exclusive-ored. Restoring
 * happens in place, so the resulting model is a view into the file's own buffer, which must stay
 * alive and unresized while the view is used. Both loaders share one read step, and each failure
 * is logged where it is found.
 */
#include "gfx/ModelContainer.h"

#include "core/GamePaths.h"
#include "gfx/ModelRecipes.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace model_container {

// The size test comes first, so a file shorter than the magic is never compared past its end.
bool HasMagic(std::span<const uint8_t> file) {
    return file.size() >= sizeof(kMagic) && std::memcmp(file.data(), kMagic, sizeof(kMagic)) == 0;
}

namespace {

// Does no range check: the selector must lie between kFirstSelector and kLastSelector, which the
// reader tests with IsRecipeSelector and the writer ensures by how it picks.
const Recipe& RecipeOf(uint8_t selector) { return kRecipes[selector - kFirstSelector]; }
bool IsRecipeSelector(uint8_t b) { return b >= kFirstSelector && b <= kLastSelector; }

// Exclusive-ors every whole little-endian word of the block with the recipe's
// type-2 step values; the bytes after the last whole word stay as they are.
// Exclusive-or commutes, so one routine serves both directions.
void ApplySteps(const Recipe& recipe, uint8_t* block) {
    // A length of 10 gives 2 words: bytes 0 to 7 change, bytes 8 and 9 do not.
    const uint32_t words = recipe.length / 4;
    for (uint32_t s = kRecipeSteps; s-- > 0;) {
        if (recipe.stepType[s] != kStepExclusiveOr) continue;
        const uint32_t v = recipe.stepValue[s];
        for (uint32_t w = 0; w < words; ++w)
            for (uint32_t b = 0; b < 4; ++b) block[w * 4 + b] ^= uint8_t(v >> (8 * b));
    }
}

// A small generator for the writer's choices.
struct WriterRandom {
    // Must not be 0, since shifts and exclusive-ors would then yield 0 forever.
    uint32_t state;
    // A 32-bit xorshift: state 1 becomes 8193, stays so after the right shift, and ends as 270369.
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

} // namespace

} // namespace model_container

// Restores the payload in place. It is written only after the whole stream has decoded, so a
// return of 0 leaves it unchanged.
int UnscrambleAsset(uint32_t workSize, uint8_t* payload, uint32_t restoredLength) {
    using namespace model_container;
    if (restoredLength > workSize || (workSize && !payload)) return 0;
    // The work area is the call's own: restorers on two threads do not meet.
    // Output never outruns input (every block spends at least one selector
    // byte more than it restores), so the stream's length bounds it.
    std::vector<uint8_t> work(workSize);
    uint32_t in = 0, out = 0;
    // The last block may run past restoredLength; the surplus stays in the work area and is not
    // copied back.
    while (out < restoredLength) {
        if (in >= workSize) return 0;
        uint8_t selector = payload[in++];
        if (selector >= kFirstEscape) {
            if (in >= workSize) return 0;
            const uint8_t kind = payload[in++];
            // The rest of the data follows unscrambled and ends the stream: with 10 bytes to
            // restore and 7 done, the next 3 are copied as they are.
            if (kind == kEscapeRawTail) {
                const uint32_t missing = restoredLength - out;
                if (missing > workSize - in) return 0;
                std::memcpy(work.data() + out, payload + in, missing);
                out += missing;
                break;
            }
            if (kind != kEscapeSelectorFollows || in >= workSize) return 0;
            selector = payload[in++];
        }
        if (!IsRecipeSelector(selector)) return 0;
        const Recipe& recipe = RecipeOf(selector);
        // Compared by subtraction, as `in` is at most workSize here and a sum could wrap. The test
        // also covers the reads below, provided the recipe's positions stay below its length.
        if (recipe.length > workSize - in) return 0;
        uint8_t* block = work.data() + out;
        // positions[i] says where byte i of the block lies in the stream, so positions[0] = 3
        // fetches the first byte from offset 3. The reordering must precede ApplySteps, because
        // the writer does the two in the opposite order.
        for (uint32_t i = 0; i < recipe.length; ++i) block[i] = payload[in + uint32_t(recipe.positions[i])];
        ApplySteps(recipe, block);
        in += recipe.length;
        out += recipe.length;
    }
    if (restoredLength) std::memcpy(payload, work.data(), restoredLength);
    return 1;
}

bool RestoreModelContainer(std::vector<uint8_t>& file, std::span<const uint8_t>& model) {
    using namespace model_container;
    os::ByteReader header(file);
    header.skip(sizeof(kMagic));
    const uint32_t restored = header.u32();
    const uint32_t modelLength = header.u32();
    // Has to come before the subtraction below, which would wrap for a file shorter than its
    // header.
    if (!header.ok() || !HasMagic(file)) return false;
    const uint64_t stream = file.size() - kHeaderSize;
    // The model may be shorter than the restored data, and the surplus is left out of the view.
    // The stream must fit 32 bits because its length is narrowed for the call below.
    if (modelLength > restored || restored > stream || stream > UINT32_MAX) return false;
    if (!UnscrambleAsset(uint32_t(stream), file.data() + kHeaderSize, restored)) return false;
    model = std::span<const uint8_t>(file.data() + kHeaderSize, modelLength);
    return true;
}

// The same model and seed give the same bytes, as every choice comes from the seeded generator.
// Both header lengths are the model's size, so nothing is padded.
std::vector<uint8_t> ScrambleAsset(std::span<const uint8_t> model, uint32_t seed) {
    using namespace model_container;
    WriterRandom random{seed ? seed : 0x9E3779B9u};
    os::ByteWriter w;
    w.bytes(kMagic, sizeof(kMagic));
    w.u32(uint32_t(model.size()));
    w.u32(uint32_t(model.size()));
    // Picks a value from kFirstEscape to 255; the reader treats them all alike.
    const auto escape = [&] { return uint8_t(kFirstEscape + random.Next() % (256 - kFirstEscape)); };
    const auto writeBlock = [&](const Recipe& recipe, const uint8_t* plain) {
        uint8_t block[kMaxBlockLength];
        std::memcpy(block, plain, recipe.length);
        ApplySteps(recipe, block);
        uint8_t data[kMaxBlockLength];
        // The inverse of the reader's gathering: byte i goes to positions[i]. Each position must
        // occur exactly once, or part of `data` would be written unset.
        for (uint32_t i = 0; i < recipe.length; ++i) data[recipe.positions[i]] = block[i];
        w.bytes(data, recipe.length);
    };
    size_t at = 0;
    // While more than the longest block is left, a recipe can be taken without testing that it
    // fits.
    while (model.size() - at > kLongestWrittenBlock) {
        const uint8_t selector = uint8_t(kFirstSelector + random.Next() % kRecipeCount);
        w.u8(selector);
        writeBlock(RecipeOf(selector), model.data() + at);
        at += RecipeOf(selector).length;
    }
    while (model.size() - at >= kShortestWrittenBlock) {
        // A recipe that fits what is left; the table holds every length from
        // the shortest up, so one is always found.
        const size_t left = model.size() - at;
        uint8_t selector = uint8_t(kFirstSelector + random.Next() % kRecipeCount);
        // Walks on from the random pick and wraps at the end of the table: with 20 bytes left, a
        // recipe of length 32 is passed over until one of at most 20 comes up.
        while (RecipeOf(selector).length > left)
            selector = selector == kLastSelector ? kFirstSelector : uint8_t(selector + 1);
        w.u8(escape());
        w.u8(kEscapeSelectorFollows);
        w.u8(selector);
        writeBlock(RecipeOf(selector), model.data() + at);
        at += RecipeOf(selector).length;
    }
    // Written only when bytes remain. An empty model thus yields a bare header, and the reader's
    // loop does not run for it.
    if (at < model.size()) {
        w.u8(escape());
        w.u8(kEscapeRawTail);
        w.bytes(model.data() + at, model.size() - at);
    }
    return w.take();
}

// A file without the magic counts as a plain model and is viewed whole; this too points into
// `file`, not to a copy.
bool ModelDataOfFile(std::vector<uint8_t>& file, std::span<const uint8_t>& model) {
    if (!model_container::HasMagic(file)) {
        model = file;
        return true;
    }
    return RestoreModelContainer(file, model);
}

namespace {

constexpr const char* kLogArea = "model";

// The file's bytes with the model data in them, or the reader's error.
gpu::Result ReadModelFile(std::string_view path, std::vector<uint8_t>& file, std::span<const uint8_t>& model) {
    std::string native;
    // Starts as NotFound so that a path that cannot be resolved is logged and refused like a
    // missing file.
    os::FileReadResult read = os::FileReadResult::NotFound;
    if (ResolveGameFile(path, native)) read = os::ReadRegularFile(native, gpux::kMaxModelFileBytes, file);
    if (read != os::FileReadResult::Ok)
        KV_LOG_WARN(kLogArea, "model file %.*s %s", int(path.size()), path.data(), os::DescribeFileRead(read));
    // An oversized file gets an error of its own; other read failures share one code.
    if (read == os::FileReadResult::TooLarge) return gpu::kErrOutOfMemory;
    if (read != os::FileReadResult::Ok) return gpu::kErrInvalidCall;
    if (!ModelDataOfFile(file, model)) {
        KV_LOG_WARN(kLogArea, "model file %.*s: damaged container", int(path.size()), path.data());
        return gpu::kErrInvalidCall;
    }
    return gpu::kOk;
}

void LogRefused(std::string_view path, gpu::Result result) {
    // The length is passed along because a string_view need not end in a zero byte.
    KV_LOG_WARN(kLogArea, "model file %.*s: refused by the model reader (0x%08X)", int(path.size()), path.data(),
        unsigned(result));
}

} // namespace

gpu::Result LoadMeshFile(std::string_view path, uint32_t options, gpu::Device& device, std::vector<uint32_t>* adjacency,
    std::vector<gpux::ExtendedMaterial>* materials, std::vector<gpux::EffectInstance>* effects, uint32_t* numMaterials,
    gpux::MeshPtr& out) {
    std::vector<uint8_t> file;
    std::span<const uint8_t> model;
    // Returns without logging, as ReadModelFile has already named the cause; only a refusal by the
    // parser is logged below.
    if (const gpu::Result r = ReadModelFile(path, file, model); gpu::Failed(r)) return r;
    const gpu::Result r =
        gpux::LoadMeshFromXInMemory(model, options, device, adjacency, materials, effects, numMaterials, out);
    if (gpu::Failed(r)) LogRefused(path, r);
    return r;
}

gpu::Result LoadMeshHierarchyFile(std::string_view path, uint32_t options, gpu::Device& device,
    gpux::AllocateHierarchy& allocate, void* userData, gpux::Frame*& root,
    std::unique_ptr<gpux::AnimationController>* animation) {
    // The buffer has to outlive the parse, because `model` only points into it.
    std::vector<uint8_t> file;
    std::span<const uint8_t> model;
    if (const gpu::Result r = ReadModelFile(path, file, model); gpu::Failed(r)) return r;
    const gpu::Result r =
        gpux::LoadMeshHierarchyFromXInMemory(model, options, device, allocate, userData, root, animation);
    if (gpu::Failed(r)) LogRefused(path, r);
    return r;
}
