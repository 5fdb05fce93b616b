// Loading a language text file and putting its tables in place, as the
// window layer does when it initialises: inflate, check, swap.
#include "text/LanguageText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A language file with every pointer table well filled, in a temporary
// folder.
class LanguageFile {
public:
    LanguageFile() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kv-bench-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) return;
        folder_ = buf.data();
        path_ = folder_ + "/gtusa.dat";

        std::string source(GetBuiltInLanguageTextSource());
        for (int i = 0; i < 3'712; i += 8)
            source += "A." + std::to_string(i) + " = Structure " + std::to_string(i) + "\n";
        for (int w = 0; w < 149; ++w)
            for (int c = 0; c < 60; ++c)
                source += "B." + std::to_string(w) + "." + std::to_string(c) + " = Label " + std::to_string(c) + "\n";
        LanguageTextSource parsed;
        auto tables = std::make_unique<TextTableData>();
        SaveLoadMessageTable messages = GetBuiltInSaveLoadMessages();
        std::string error;
        if (ParseLanguageTextSource(source, parsed, &error) &&
            PackLanguageTextSource(parsed, *tables, messages, &error))
            ok_ = WriteLanguageTextFile(path_, *tables, messages) == 1;
    }
    ~LanguageFile() {
        if (!path_.empty()) std::remove(path_.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    bool ok_ = false;
};

void BM_LoadLanguageFile(benchmark::State& state) {
    LanguageFile file;
    if (!file.ok()) {
        state.SkipWithError("cannot write the language file");
        return;
    }
    for (auto _ : state) {
        const int read = ReadLanguageTextFile(file.path());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kLanguageTextImageBytes));
    ResetLanguageText();
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMillisecond);

} // namespace
