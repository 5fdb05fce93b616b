// The weather's hourly step (oscillators, climate, codes and history), its
// accessors and its saved block. The drops and the timed event are in
// WeatherDrops.cpp.
#include "sim/Weather.h"

#include "core/Random.h"
#include "gfx/PaletteState.h"
#include "platform/os/ByteIO.h"
#include "sim/BusinessCycle.h"
#include "sim/GameClock.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <type_traits>

WeatherStateRecord WeatherState;

// By third of a month; entry 0 is never read, entry 37 repeats the first
// third of January for the end of December.
const std::array<float, kClimateEntries> ClimateTemperatures = {0, -8, 2, 6, 8, 10, 6, 12, 15, 20, 22, 23, 24, 25, 26,
    27, 28, 27, 26, 27, 28, 31, 32, 33, 29, 28, 27, 25, 22, 20, 18, 16, 14, 10, 6, 1, -10, -8};
const std::array<float, kClimateEntries> ClimateFairness = {0, -5, 4, 6, 7, 8, 7, 6, 4, 5, 4, 6, 5, 4, 3, 6, 2, -18,
    -38, -45, -22, 20, 24, 20, 15, 2, -3, -9, 5, 1, -1, 6, 0, 7, 14, 10, -15, -5};

namespace {

// Below this s the hour rains (or snows); above kFineAbove it is fine.
constexpr int32_t kRainBelow = -5;
constexpr int32_t kFineAbove = 40;

int32_t DrawPeriodA() { return GameRandom() % 24 + 96; }
int32_t DrawPeriodB() { return GameRandom() % 72 + 168; }
int32_t DrawPeriodC() { return GameRandom() % 400 + 480; }

bool AnyPeriodZero(const WeatherOscillator& o) { return o.periodA == 0 || o.periodB == 0 || o.periodC == 0; }

// A third of a month's value, interpolated k tenths toward the next third.
int32_t ClimateAt(const std::array<float, kClimateEntries>& table, int i, int k) {
    const double v = ((10 - k) * double(table[size_t(i + 1)]) + k * double(table[size_t(i + 2)])) / 10.0;
    return static_cast<int32_t>(v);
}

bool IsChristmasSnow(const GameCalendarRecord& c) {
    return c.month == 12 && ((c.day == 24 && c.hour >= 12) || c.day == 25);
}

bool IsWinterMonth(int month) { return month == 12 || month == 1 || month == 2; }

} // namespace

void ResetWeather() { WeatherState = WeatherStateRecord{}; }

void ResetWeatherOscillators() {
    SeedRandom(static_cast<uint32_t>(PlayState.totalRealMs));
    WeatherOscillator& o = WeatherState.oscillator;
    o.value = 0;
    o.phaseOffset = GameRandom() % 20 + 24;
    o.periodA = DrawPeriodA();
    o.periodB = DrawPeriodB();
    o.periodC = DrawPeriodC();
}

void RerollWeatherPeriods(int flags) {
    WeatherOscillator& o = WeatherState.oscillator;
    if (flags & 1) o.periodA = DrawPeriodA();
    if (flags & 2) o.periodB = DrawPeriodB();
    if (flags & 4) o.periodC = DrawPeriodC();
}

void UpdateWeatherValue(int64_t gameTime) {
    WeatherOscillator& o = WeatherState.oscillator;
    // Any period of 0 (a fresh game, or a file that holds one) would divide
    // by zero: the oscillators start over.
    if (AnyPeriodZero(o)) ResetWeatherOscillators();
    const int64_t h = gameTime / kMsPerHour + o.phaseOffset;
    const int32_t w = (TruncatedSineWave(h, o.periodC, 0, 20.0L) + TruncatedSineWave(h, o.periodB, 0, 60.0L) +
                          TruncatedSineWave(h, o.periodA, 0, 120.0L)) /
        2;
    o.value = static_cast<int32_t>((int64_t{w} + 4 * int64_t{o.value}) / 5);
}

int32_t ComputeWeatherCode() {
    const GameCalendarRecord& c = GameCalendar;
    WeatherValuesRecord& v = WeatherState.values;
    const int month = std::clamp(c.month, 1, 12);
    const int day = std::clamp(c.day, 1, 31);
    const int k = (day - 1) % 11;
    const int i = 3 * (month - 1) + (day - 1) / 11;
    const int32_t climate = ClimateAt(ClimateTemperatures, i, k);
    v.fairness = ClimateAt(ClimateFairness, i, k);
    const int32_t value = WeatherState.oscillator.value;
    v.temperature = value / 14 + climate;

    const int64_t s = int64_t{value} + v.fairness;
    int32_t code = kWeatherCloudy;
    if (s < kRainBelow)
        code = IsWinterMonth(month) && v.temperature <= 0 ? kWeatherSnow : kWeatherRain;
    else if (s > kFineAbove)
        code = kWeatherFine;
    if (IsChristmasSnow(c)) code = kWeatherSnow;
    return code;
}

void UpdateWeatherHourly(int64_t gameTime) {
    UpdateWeatherValue(gameTime);
    // Each period has its own small chance to be drawn again.
    if (GameRandom() % 480 == 0) RerollWeatherPeriods(1);
    if (GameRandom() % 1'200 == 0) RerollWeatherPeriods(2);
    if (GameRandom() % 2'400 == 0) RerollWeatherPeriods(4);
    auto& history = WeatherState.history;
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = ComputeWeatherCode();
}

int32_t GetWeatherTemperature() { return WeatherState.values.temperature; }
int32_t GetShownCloudiness() { return WeatherState.values.shownCloudiness; }
int32_t GetShownPrecipitation() { return WeatherState.values.shownPrecipitation; }

namespace {

// The weather the palettes read: this weather state's, put in before the
// program starts.
class GamePaletteWeather final : public PaletteWeather {
public:
    GamePaletteWeather() { SetGamePaletteWeather(this); }
    ~GamePaletteWeather() override { SetGamePaletteWeather(nullptr); }
    GamePaletteWeather(const GamePaletteWeather&) = delete;
    GamePaletteWeather& operator=(const GamePaletteWeather&) = delete;
    int32_t WeatherCode() const override { return GetShownPrecipitation(); }
    int32_t Temperature() const override { return GetWeatherTemperature(); }
};
const GamePaletteWeather g_gamePaletteWeather;

} // namespace
int32_t GetWeatherValue() { return WeatherState.oscillator.value; }
float GetWindAngle() { return WeatherState.values.windAngle; }

void SetWeatherHold(int64_t ms) { WeatherState.values.holdCountdown = ms; }
void RequestWeatherInitialFill() { WeatherState.drops.initialFill = 1; }
void ArmWeatherEvent(bool withSound) {
    WeatherState.event.state = kEventArmed;
    if (withSound) WeatherState.event.sound = kEventStartSoundDue;
}
void SetScreenPrecipitation(int32_t kind) { WeatherState.screen.requestedKind = kind; }
void SetScreenDropDrift(int32_t drift) { WeatherState.screen.drift = drift; }

// ------------------------------------------------------------ saved block

namespace {

// Offsets of the fields the check reads.
constexpr std::size_t kShownCodesEnd = 12; // shown cloudiness, precipitation, previous
constexpr std::size_t kDropsOffset = 72;
constexpr std::size_t kDropSizeClassOffset = kDropsOffset + 2 * 4 * kMapDropCount;
constexpr std::size_t kHistoryOffset = 21'744;

// On a little-endian machine an array of 4-byte numbers in memory is its
// stored form, and is moved in one piece: the drop arrays hold thousands.
template<typename T>
constexpr bool kStoredAsInMemory = std::endian::native == std::endian::little && sizeof(T) == 4 &&
    (std::is_same_v<T, float> || std::is_integral_v<T>);

template<typename T, std::size_t N>
void PutAll(os::ByteWriter& w, const std::array<T, N>& a) {
    if constexpr (kStoredAsInMemory<T>) {
        w.bytes(a.data(), sizeof a);
        return;
    }
    for (T v : a) {
        if constexpr (std::is_same_v<T, float>)
            w.f32(v);
        else
            w.u32(static_cast<uint32_t>(v));
    }
}
template<typename T, std::size_t N>
void GetAll(os::ByteReader& r, std::array<T, N>& a) {
    if constexpr (kStoredAsInMemory<T>) {
        (void)r.bytes(a.data(), sizeof a);
        return;
    }
    for (T& v : a) {
        if constexpr (std::is_same_v<T, float>)
            v = r.f32();
        else
            v = static_cast<T>(r.u32());
    }
}

// Both directions over one list of fields, so that writer and reader agree
// on every offset.
template<typename Io>
void Fields(Io& io, WeatherStateRecord& s) {
    WeatherValuesRecord& v = s.values;
    io.i32(v.shownCloudiness);
    io.i32(v.shownPrecipitation);
    io.i32(v.previousShownPrecipitation);
    io.i32(v.fadedOutKind);
    io.i32(v.frameToggle);
    io.u32(v.clockValue); // 20
    io.i64(v.holdCountdown);
    io.f32(v.windAngle); // 32
    io.f32(v.windStrength);
    io.i32(v.drift);
    io.i32(v.liveDrops);
    io.i32(v.transitionCountdown); // 48
    io.i32(v.transitionLength);
    io.i32(v.scratch[0]);
    io.i32(v.scratch[1]);
    io.i32(v.fairness); // 64
    io.i32(v.temperature);
    MapDropsRecord& d = s.drops;
    io.all(d.live); // 72
    io.all(d.kind);
    io.all(d.sizeClass);
    io.all(d.x);
    io.all(d.y);
    io.all(d.opacity);
    io.f32(d.viewX); // 21,672
    io.f32(d.viewY);
    io.f32(d.viewZoom);
    io.i64(d.sinceLastSpawn); // 21,684
    io.i64(d.lastSpawn);
    io.i64(s.event.start); // 21,700
    io.i64(s.event.end);
    io.i32(s.event.state);
    io.i32(s.event.sound);
    WeatherOscillator& o = s.oscillator;
    io.i32(o.phaseOffset); // 21,724
    io.i32(o.periodA);
    io.i32(o.periodB);
    io.i32(o.periodC);
    io.i32(o.value);
    io.all(s.history); // 21,744
    io.all(s.historyExtra);
}

struct Writer {
    os::ByteWriter& w;
    void i32(int32_t v) { w.i32(v); }
    void u32(uint32_t v) { w.u32(v); }
    void i64(int64_t v) { w.i64(v); }
    void f32(float v) { w.f32(v); }
    template<typename T, std::size_t N>
    void all(const std::array<T, N>& a) {
        PutAll(w, a);
    }
};
struct Reader {
    os::ByteReader& r;
    void i32(int32_t& v) { v = r.i32(); }
    void u32(uint32_t& v) { v = r.u32(); }
    void i64(int64_t& v) { v = r.i64(); }
    void f32(float& v) { v = r.f32(); }
    template<typename T, std::size_t N>
    void all(std::array<T, N>& a) {
        GetAll(r, a);
    }
};

bool IsWeatherCode(int32_t code) { return code >= kWeatherFine && code <= kWeatherSnow; }

int32_t I32At(std::span<const std::uint8_t> in, std::size_t offset) {
    os::ByteReader r(in);
    r.seek(offset);
    return r.i32();
}

} // namespace

int WriteWeatherSection(std::span<std::uint8_t> out) {
    if (out.size() != kWeatherSectionSize) return 0;
    os::ByteWriter w(out);
    Writer io{w};
    Fields(io, WeatherState);
    w.zeros(kWeatherSectionSize - kWeatherDataSize);
    return w.ok() && w.pos() == kWeatherSectionSize ? 1 : 0;
}

int CheckWeatherSection(std::span<const std::uint8_t> in) {
    if (in.size() != kWeatherSectionSize) return 0;
    // The shown codes and the history index the palettes' and the pool's
    // tables; a live drop's size class picks its sprite.
    for (std::size_t at = 0; at < kShownCodesEnd; at += 4)
        if (!IsWeatherCode(I32At(in, at))) return 0;
    for (int h = 0; h < kWeatherHistoryLength; ++h)
        if (!IsWeatherCode(I32At(in, kHistoryOffset + 4 * std::size_t(h)))) return 0;
    for (int i = 0; i < kMapDropCount; ++i) {
        if (I32At(in, kDropsOffset + 4 * std::size_t(i)) == 0) continue;
        const int32_t size = I32At(in, kDropSizeClassOffset + 4 * std::size_t(i));
        if (size < 0 || size > kDropSizeClassLimit) return 0;
    }
    return 1;
}

int ReadWeatherSection(std::span<const std::uint8_t> in) {
    if (!CheckWeatherSection(in)) return 0;
    // What the block does not carry (the screen drops) stays. The copy is
    // made in memory kept for the thread's next read: the state is large,
    // and a fresh block each read costs as much as the copy.
    thread_local std::unique_ptr<WeatherStateRecord> scratch;
    if (!scratch)
        scratch = std::make_unique<WeatherStateRecord>(WeatherState);
    else
        *scratch = WeatherState;
    WeatherStateRecord* s = scratch.get();
    os::ByteReader r(in);
    Reader io{r};
    Fields(io, *s);
    if (!r.ok() || r.pos() != kWeatherDataSize) return 0;
    WeatherState = *s;
    return 1;
}
