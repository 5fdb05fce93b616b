#pragma once
// Counted objects with interface ids: the shape in which a plug-in library
// hands its objects to the program. An object answers for the interfaces it
// has by id (QueryInterface), and lives while references to it are held
// (AddRef, Release). A library makes its objects through a class factory
// that it gives out by class id (see ClassRegistry.h).
#include "platform/media/Media.h"

#include <atomic>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace media {

inline constexpr Result kErrNoInterface = Result{int32_t(0x80004002u)};
inline constexpr Result kErrPointer = Result{int32_t(0x80004003u)};
inline constexpr Result kErrUnexpected = Result{int32_t(0x8000FFFFu)};
inline constexpr Result kErrClassNotRegistered = Result{int32_t(0x80040154u)};
inline constexpr Result kErrNoAggregation = Result{int32_t(0x80040110u)};
inline constexpr Result kNoMoreItems = Result{0x00040103}; // a position past the last one

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
    auto operator<=>(const Guid&) const = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, and back; the
// reader takes either case and refuses anything else.
std::string GuidToString(const Guid& guid);
[[nodiscard]] bool GuidFromString(std::string_view text, Guid& out);

inline constexpr Guid kIidUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid kIidClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// The graph's face of a filter: QueryInterface gives a media::Filter*.
inline constexpr Guid kIidMediaFilter{0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

class Unknown {
public:
    // The interface of that id with a reference added, in `out`; E_POINTER
    // for a null `out`, kErrNoInterface (and null) for an id it lacks.
    [[nodiscard]] virtual Result QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~Unknown() = default;
};

class ClassFactory : public Unknown {
public:
    // A new object (no aggregation: a non-null outer gives
    // kErrNoAggregation) asked for by interface.
    [[nodiscard]] virtual Result CreateInstance(Unknown* outer, const Guid& iid, void** out) = 0;
    [[nodiscard]] virtual Result LockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// The counting itself: one reference at creation; the last Release deletes.
// Each object also counts in its library's count of live objects (while any
// lives the library must stay loaded). A derived class answers its own ids
// in QueryOwnInterface.
class CountedObject : public Unknown {
public:
    Result QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

protected:
    explicit CountedObject(std::atomic<long>& liveObjects) : live_(liveObjects) { live_.fetch_add(1); }
    virtual ~CountedObject() { live_.fetch_sub(1); }
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;
    // The interface pointer for an id other than kIidUnknown, or null.
    virtual void* QueryOwnInterface(const Guid& iid) = 0;

private:
    std::atomic<long>& live_;
    std::atomic<uint32_t> refs_{1};
};

} // namespace media
