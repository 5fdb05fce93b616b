// The library's entry points, with C linkage: registration in the class
// registry, the class factory of the capture source filter, and whether the
// library may be unloaded.
#include "capfilter/Exports.h"

#include "capfilter/CaptureSourceFilter.h"
#include "platform/media/ClassRegistry.h"

#include <dlfcn.h>

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// the library's statics are initialised.
std::atomic<long>& ServerLocks() {
    static std::atomic<long> locks{0};
    return locks;
}

// Registered with the library's object counter, so a factory still held by a host keeps
// DllCanUnloadNow from agreeing. The reference methods forward to CountedObject, which gives both
// bases one shared count.
class CaptureClassFactory final : public media::CountedObject, public media::ClassFactory {
public:
    CaptureClassFactory() : media::CountedObject(CaptureLibraryObjects()) {}
    media::Result QueryInterface(const media::Guid& iid, void** out) override {
        return media::CountedObject::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return media::CountedObject::AddRef(); }
    uint32_t Release() override { return media::CountedObject::Release(); }

    media::Result CreateInstance(media::Unknown* outer, const media::Guid& iid, void** out) override {
        if (!out) return media::kErrPointer;
        *out = nullptr;
        media::Result made = media::kOk;
        CCaptureSourceFilter* filter = CCaptureSourceFilter::CreateInstance(outer, &made);
        if (!filter) return made;
        // If the interface is not supported, the release below drops the last reference and no
        // filter is left behind.
        const media::Result r = filter->QueryInterface(iid, out);
        filter->Release(); // the caller's reference is the one QueryInterface added
        return r;
    }
    media::Result LockServer(bool lock) override {
        if (lock)
            ServerLocks().fetch_add(1);
        else
            ServerLocks().fetch_sub(1);
        return media::kOk;
    }

private:
    void* QueryOwnInterface(const media::Guid& iid) override {
        // The cast matters: the caller gets a void pointer and uses it as a ClassFactory, so it
        // must point at that base.
        return iid == media::kIidClassFactory ? static_cast<media::ClassFactory*>(this) : nullptr;
    }
};

// The full path of this library.
bool OwnPath(std::string& out) {
    Dl_info info{};
    // Looks up the library that contains this very function. A relative name is refused, because a
    // host with another working directory could not load the recorded path.
    if (::dladdr(reinterpret_cast<const void*>(&OwnPath), &info) == 0 || !info.dli_fname || info.dli_fname[0] != '/')
        return false;
    out = info.dli_fname;
    return true;
}

} // namespace

KV_EXPORT media::Result DllRegisterServer() {
    media::ClassRecord record;
    record.clsid = CLSID_CaptureSourceFilter;
    record.name = kCaptureFilterName;
    if (!OwnPath(record.library)) return media::kErrFail;
    return media::RegisterClassRecord(record);
}

KV_EXPORT media::Result DllUnregisterServer() {
    const media::Result r = media::UnregisterClassRecord(CLSID_CaptureSourceFilter);
    // kFalse from the registry is reported as plain success; failures pass through unchanged.
    return r == media::kFalse ? media::kOk : r;
}

KV_EXPORT media::Result DllGetClassObject(const media::Guid* clsid, const media::Guid* iid, void** out) {
    if (!out) return media::kErrPointer;
    *out = nullptr;
    if (!clsid || !iid) return media::kErrPointer;
    if (*clsid != CLSID_CaptureSourceFilter) return media::kErrClassNotRegistered;
    auto* factory = new (std::nothrow) CaptureClassFactory;
    if (!factory) return media::kErrOutOfMemory;
    const media::Result r = factory->QueryInterface(*iid, out);
    // Drops the creating reference; on success the one added by QueryInterface keeps the factory
    // alive.
    factory->Release();
    return r;
}

KV_EXPORT media::Result DllCanUnloadNow() {
    // Both counts must be zero: live objects and LockServer locks each keep the library loaded.
    return CaptureLibraryObjects().load() == 0 && ServerLocks().load() == 0 ? media::kOk : media::kFalse;
}
