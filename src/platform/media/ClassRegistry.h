#pragma once
// The registry of plug-in classes: which shared library makes the objects of
// a class id. A plug-in's registration entry point writes its record; the
// program creates objects by class id, loading the library with dlopen.
//
// The records live in one file of this user, "classes.reg" in
// $XDG_CONFIG_HOME/kelvoria/ (else ~/.config/kelvoria/), mode 0600, a line a
// class: the class id in braces, a tab, the class's name, a tab, the
// library's absolute path. The file says which code the program runs, so it
// is read only when it is a regular file of this user that nobody else can
// write, and a file with a line that is not a record is refused as a whole;
// writes replace it safely (a new file, synced, renamed over it).
#include "platform/media/ComObject.h"

#include <string>
#include <vector>

namespace media {

inline constexpr char kClassRegistryFile[] = "classes.reg";
// Longest registry file read.
inline constexpr size_t kMaxClassRegistryBytes = 64 * 1024;

struct ClassRecord {
    Guid clsid;
    std::string name;
    std::string library; // absolute path
};

// The registry file's path; false when no folder can be found.
[[nodiscard]] bool GetClassRegistryPath(std::string& out);

// Reads the records: kOk (none when there is no file), or kErrInvalidFileFormat
// for a file that is refused.
[[nodiscard]] Result ReadClassRecords(std::vector<ClassRecord>& out);
// Adds or replaces the class's record: kOk, kErrInvalidArg for a record that
// cannot be written (a name or path with a tab or line break, a relative
// path), kErrInvalidFileFormat when the file present is refused (it stays),
// kErrFail when the file cannot be written.
[[nodiscard]] Result RegisterClassRecord(const ClassRecord& record);
// Removes the class's record: kOk, kFalse when there was none.
[[nodiscard]] Result UnregisterClassRecord(const Guid& clsid);
[[nodiscard]] Result FindClassRecord(const Guid& clsid, ClassRecord& out);

// Creates an object of a registered class in this process and asks it for
// the interface: kErrClassNotRegistered without a record; kErrFail when the
// library cannot be loaded or lacks its entry point; else the factory's
// result. Loaded libraries stay loaded.
[[nodiscard]] Result CreateInstanceByClassId(const Guid& clsid, const Guid& iid, void** out);

// The entry point a plug-in library exports (C linkage) to hand out its
// class factories.
using GetClassObjectFunction = Result (*)(const Guid* clsid, const Guid* iid, void** out);
inline constexpr char kGetClassObjectSymbol[] = "DllGetClassObject";

} // namespace media
