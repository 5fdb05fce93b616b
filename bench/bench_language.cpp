// Loading a language text file and putting its tables in place, as the
// window layer does when it initialises: inflate, check, swap.
#include "support/TempFolder.h"
#include "text/LanguageText.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A language file with every pointer table well filled, in a temporary
// folder.
class LanguageFile {
public:
    LanguageFile() {
        // The built-in texts, then the filled tables over them (a second
        // text may give a key the first gave; one text may not give it twice).
        std::string source;
        for (int i = 0; i < 3'712; i += 8)
            source += "A." + std::to_string(i) + " = Structure " + std::to_string(i) + "\n";
        for (int w = 0; w < 149; ++w)
            for (int c = 0; c < 60; ++c)
                source += "B." + std::to_string(w) + "." + std::to_string(c) + " = Label " + std::to_string(c) + "\n";
        LanguageTextSource parsed;
        auto tables = std::make_unique<TextTableData>();
        SaveLoadMessageTable messages = GetBuiltInSaveLoadMessages();
        std::string error;
        if (ParseLanguageTextSource(GetBuiltInLanguageTextSource(), parsed, &error) &&
            ParseLanguageTextSource(source, parsed, &error) &&
            PackLanguageTextSource(parsed, *tables, messages, &error))
            ok_ = WriteLanguageTextFile(path_, *tables, messages) == 1;
        error_ = error;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    kvtest::TempFolder folder_{"bench"};
    std::string path_ = folder_.File("gtusa.dat");
    bool ok_ = false;
    std::string error_;
};

void BM_LoadLanguageFile(benchmark::State& state) {
    LanguageFile file;
    if (!file.ok()) {
        state.SkipWithError(("cannot write the language file: " + file.error()).c_str());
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
