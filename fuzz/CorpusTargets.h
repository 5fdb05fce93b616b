// The fuzz targets the corpus runner knows, by the name of their file.
#pragma once

#include <cstddef>
#include <cstdint>

struct CorpusTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const CorpusTarget kCorpusTargets[];
extern const std::size_t kCorpusTargetCount;
