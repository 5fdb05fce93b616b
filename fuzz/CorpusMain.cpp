// Runs a fuzz target over every file of its seed corpus, so the corpus is an
// ordinary test under the sanitizers even where libFuzzer is not built. The
// program holds every target; the first argument names the one to run.
#include "CorpusTargets.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const CorpusTarget* FindTarget(const char* name) {
    for (std::size_t i = 0; i < kCorpusTargetCount; ++i)
        if (std::strcmp(kCorpusTargets[i].name, name) == 0) return &kCorpusTargets[i];
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FUZZ_TARGET CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    const CorpusTarget* target = FindTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s; the targets are:\n", argv[1]);
        for (std::size_t i = 0; i < kCorpusTargetCount; ++i) std::fprintf(stderr, "  %s\n", kCorpusTargets[i].name);
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(p);
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target->run(data.data(), data.size());
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    std::printf("%d corpus inputs ran\n", count);
    return 0;
}
