#pragma once
// The library's entry points, with C linkage and visible outside the library:
// hosts find them by name in the loaded library (dlsym).
#include "platform/media/ComObject.h"

#define KV_EXPORT extern "C" __attribute__((visibility("default")))

KV_EXPORT media::Result DllRegisterServer();
KV_EXPORT media::Result DllUnregisterServer();
KV_EXPORT media::Result DllGetClassObject(const media::Guid* clsid, const media::Guid* iid, void** out);
KV_EXPORT media::Result DllCanUnloadNow();
