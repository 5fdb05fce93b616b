/*
 * Synthesises the game's sounds from a text table of generators and packs them into one wave bank.
 * Each banked sound definition finds the generator row that covers its id, its samples are
 * computed as doubles and stored as a mono 16-bit wave in a scratch folder. The music list is then
 * built with that folder as the game's folder, and the bank is written from the list. The noise is
 * seeded from the sound ids, so the same table gives the same samples again.
 */
#include "tools/kvdata/SoundBank.h"

#include "core/GamePaths.h"
#include "platform/os/ByteIO.h"
#include "sound/MusicList.h"
#include "sound/SoundDefinition.h"
#include "sound/WaveBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kvdata {
namespace {

constexpr std::uint32_t kRate = 22'050;
constexpr std::uint16_t kBits = 16;
constexpr double kFullScale = 32'767.0;
// A note of a tune, and the pause that ends it.
constexpr std::uint32_t kNoteMs = 250;
constexpr std::uint32_t kNoteGapMs = 20;
// Degrees of a major scale in semitones; the tunes walk them.
constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};

// One row of the table, serving the ids first to last inclusive. Pitch and length grow by their
// steps for each id past first: pitch 400 with step 50 gives the third id 500 Hz. The level is a
// percentage of full scale.
struct Generator {
    SoundId first = 0;
    SoundId last = 0;
    std::string shape;
    double pitch = 0;
    double pitchStep = 0;
    std::uint32_t lengthMs = 0;
    std::uint32_t lengthStep = 0;
    double level = 0;
};

bool ReadGenerators(const Context& ctx, std::vector<Generator>& out) {
    std::ifstream in(ctx.source / "sound" / "generators.txt");
    if (!in) {
        std::fprintf(stderr, "kvdata: cannot read sound/generators.txt\n");
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        Generator g;
        // A missing or malformed field fails the stream, which the test below catches; text after
        // the level is ignored.
        row >> g.first >> g.last >> g.shape >> g.pitch >> g.pitchStep >> g.lengthMs >> g.lengthStep >> g.level;
        if (!row || g.last < g.first) {
            std::fprintf(stderr, "kvdata: bad row in sound/generators.txt: %s\n", line.c_str());
            return false;
        }
        out.push_back(g);
    }
    return true;
}

// Deterministic noise in -1..1.
double Noise(std::uint32_t& state) {
    state = state * 1'103'515'245u + 12'345u;
    // The 15 bits taken give 0 to 32767, so dividing by half of that and subtracting 1 reaches
    // both -1 and 1.
    return static_cast<double>((state >> 16) & 0x7FFF) / 16'383.5 - 1.0;
}

// One period of the shape, `period` samples long (even, so that the variants
// at twice the speed keep whole periods).
std::vector<double> Period(const std::string& shape, std::uint32_t period, std::uint32_t seed) {
    std::vector<double> p(period);
    for (std::uint32_t i = 0; i < period; ++i) {
        const double phase = static_cast<double>(i) / period;
        const double sine = std::sin(2 * std::numbers::pi * phase);
        if (shape == "buzz") {
            p[i] = std::tanh(3 * sine) * 0.8 + 0.2 * std::sin(6 * std::numbers::pi * phase);
        } else if (shape == "noise") {
            p[i] = Noise(seed) * 0.7 + 0.3 * sine;
        } else {
            // A shape name not matched earlier, here or in Synthesise, ends up as a plain sine.
            p[i] = sine;
        }
    }
    return p;
}

// The id must lie in the row's range, as the steps count from its first id. Tunes and chirps keep
// the length asked for; the other shapes repeat one period, and when looped are cut to whole
// periods, at least one: 1030 samples at a period of 50 become 1000.
std::vector<double> Synthesise(const Generator& g, SoundId id, bool looped) {
    const double pitch = g.pitch + g.pitchStep * (id - g.first);
    const std::uint32_t ms = g.lengthMs + g.lengthStep * static_cast<std::uint32_t>(id - g.first);
    // The product is taken in 64 bits because 32 would overflow for sounds longer than about 194
    // seconds.
    const std::uint32_t total = static_cast<std::uint32_t>(std::uint64_t{ms} * kRate / 1000);
    std::vector<double> out(total);
    if (g.shape == "tune") {
        const std::uint32_t noteSamples = kNoteMs * kRate / 1000;
        const std::uint32_t gapSamples = kNoteGapMs * kRate / 1000;
        std::uint32_t seed = static_cast<std::uint32_t>(id) * 7919u;
        int degree = 0;
        double phase = 0;
        for (std::uint32_t i = 0; i < total; ++i) {
            const std::uint32_t inNote = i % noteSamples;
            if (inNote == 0) {
                // The step is 1 to 5 degrees, never 0 or 8, so no degree is played twice running.
                degree = (degree + 1 + static_cast<int>((Noise(seed) + 1.0) * 2.0)) % 8;
                phase = 0;
            }
            const double hz = pitch * std::pow(2.0, kScale[degree] / 12.0);
            phase += hz / kRate;
            // A note is 5512 samples and its last 441 are silent; before that it fades from 1 to
            // about 0.45.
            const double envelope = inNote + gapSamples >= noteSamples ? 0.0 : 1.0 - 0.6 * inNote / noteSamples;
            out[i] = envelope * std::sin(2 * std::numbers::pi * phase);
        }
    } else if (g.shape == "chirp") {
        double phase = 0;
        for (std::uint32_t i = 0; i < total; ++i) {
            // The frequency climbs from the pitch to nearly three times it. Summing the phase
            // sample by sample keeps the wave continuous while the frequency changes.
            phase += pitch * (1.0 + 2.0 * i / total) / kRate;
            out[i] = (1.0 - static_cast<double>(i) / total) * std::sin(2 * std::numbers::pi * phase);
        }
    } else {
        std::uint32_t period = static_cast<std::uint32_t>(std::lround(kRate / pitch));
        // An odd period goes up by one: 450 Hz gives 49 samples, made 50, so the tone sounds at
        // 441 Hz.
        period += period & 1;
        const std::vector<double> p = Period(g.shape, period, static_cast<std::uint32_t>(id) + 1);
        // A looped sound is whole periods, so its end meets its start.
        if (looped) out.resize(std::max<std::uint32_t>(1, total / period) * period);
        for (std::uint32_t i = 0; i < out.size(); ++i) {
            const double envelope = looped ? 1.0 : 1.0 - static_cast<double>(i) / out.size();
            out[i] = envelope * p[i % period];
        }
    }
    for (double& s : out) s *= g.level / 100.0;
    return out;
}

std::vector<std::uint8_t> WaveFile(const std::vector<double>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    os::ByteWriter w;
    w.bytes("RIFF", 4);
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    w.u32(36 + dataBytes);
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32(16);
    w.u16(1);
    w.u16(1);
    w.u32(kRate);
    w.u32(kRate * 2);
    w.u16(2);
    w.u16(kBits);
    w.bytes("data", 4);
    w.u32(dataBytes);
    // Clamping comes before the conversion, since a level over 100 could push a sample past what
    // 16 bits hold.
    for (double s : samples) w.i16(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * kFullScale)));
    return w.take();
}

// The first matching row wins where ranges overlap. The pointer is into the vector, which must not
// change while it is in use.
const Generator* FindGenerator(const std::vector<Generator>& generators, SoundId id) {
    for (const Generator& g : generators)
        if (id >= g.first && id <= g.last) return &g;
    return nullptr;
}

bool WriteWave(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // The error code is not looked at: without the folder the file does not open, and the stream
    // then tests false.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

} // namespace

bool WriteSoundBank(const Context& ctx) {
    std::vector<Generator> generators;
    if (!ReadGenerators(ctx, generators)) return false;

    // The sounds are written as the files the definitions name, under a
    // scratch folder that stands in for the game's folder while the bank
    // is written from them.
    const fs::path scratch = ctx.root / "SoundData.tmp";
    std::error_code ec;
    // Files left by a run that stopped early must not mix with the new ones.
    fs::remove_all(scratch, ec);
    bool ok = true;
    for (const SoundDefinition& d : SoundDefinitionTable) {
        // The first entry without a sound ends the table; entries with a negative bank index are
        // only passed over.
        if (d.waveId == kNoSound) break;
        if (d.body.bankIndex < 0) continue;
        const bool variant = d.waveId >= kFirstTrainVariant && d.waveId <= kLastTrainVariant;
        const SoundId base = variant ? d.waveId - kTrainVariantOffset : d.waveId;
        const Generator* g = FindGenerator(generators, base);
        if (!g) {
            std::fprintf(stderr, "kvdata: no sound generator for wave %d\n", base);
            return false;
        }
        // A variant is synthesised under its base id, so pitch, length and noise match the base
        // sound and only the speed differs.
        std::vector<double> samples = Synthesise(*g, base, d.body.looped != 0);
        if (variant) {
            // Twice the speed: every other sample.
            std::vector<double> fast(samples.size() / 2);
            for (std::size_t i = 0; i < fast.size(); ++i) fast[i] = samples[2 * i];
            samples = std::move(fast);
        }
        std::string relative = d.body.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        ok = WriteWave(scratch / relative, WaveFile(samples)) && ok;
    }

    CMusicList list;
    // The folder has to be switched before the list is built, and stays switched until the bank is
    // written.
    SetGameCurrentFolder(scratch.string() + "/");
    ok = ok && list.Build();
    const fs::path target = ctx.root / "Data" / kWaveBankFileName;
    CWaveBank bank;
    ok = ok && bank.Write(list, StagingPath(target).string());
    // The folder is reset and the scratch files removed after a failure as well, hence before ok
    // is tested. Only a run without failures goes on to commit the staged bank.
    SetGameCurrentFolder("");
    fs::remove_all(scratch, ec);
    if (!ok) {
        std::fprintf(stderr, "kvdata: cannot write Data/Sound.Dat\n");
        return false;
    }
    return CommitStaged(target);
}

} // namespace kvdata
