/*
 * Keeps a small text file of class records and turns a class id into a live object. ReadLocked and
 * WriteLocked expect the registry mutex to be held by their caller; a change reads, edits and
 * rewrites the whole file under a single lock, so two threads cannot lose each other's records.
 * CreateInstanceByClassId looks the record up, loads its library, gets a class factory through the
 * exported entry point and asks that for the object.
 */
#include "platform/media/ClassRegistry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace media {
namespace {

constexpr char kFolderName[] = "kelvoria";

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The folder of the registry file, with a trailing '/'.
bool RegistryFolder(std::string& out) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty or relative value counts as unset. Either way base begins with '/', so back() below
    // has a character to look at.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return false;
        base = std::string(home) + "/.config";
    }
    if (base.back() != '/') base += '/';
    out = base + kFolderName + "/";
    return true;
}

bool MakeFolder(const std::string& folder) {
    // Each missing level is made owner-only.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        // "/a/b/" gives "/a" and then "/a/b": the search starts at 1 to pass over the root, and
        // the trailing '/' is what gets the last level made.
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Printable(const std::string& text) {
    // Tab and line break separate the fields and records. The zero byte is searched on its own
    // because the string literal would end at it.
    return text.find_first_of("\t\r\n", 0) == std::string::npos && text.find('\0') == std::string::npos;
}

bool ParseRecords(const std::string& text, std::vector<ClassRecord>& out) {
    std::vector<ClassRecord> records;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        const size_t tab1 = line.find('\t');
        // For a 38-character id, a tab, "Name", a tab and a path, tab1 is 38 and tab2 is 43. A
        // third tab would land in the library field and be refused by Printable.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) return false;
        ClassRecord r;
        if (!GuidFromString(std::string_view(line).substr(0, tab1), r.clsid)) return false;
        r.name = line.substr(tab1 + 1, tab2 - tab1 - 1);
        r.library = line.substr(tab2 + 1);
        if (r.library.empty() || r.library[0] != '/' || !Printable(r.name) || !Printable(r.library)) return false;
        records.push_back(std::move(r));
    }
    out = std::move(records);
    return true;
}

Result ReadLocked(std::vector<ClassRecord>& out) {
    out.clear();
    std::string folder;
    if (!RegistryFolder(folder)) return kOk;
    const std::string path = folder + kClassRegistryFile;
    // O_NONBLOCK keeps the open from hanging on a named pipe, and O_NOFOLLOW refuses a symbolic
    // link as the last part of the path. The checks below use the descriptor, so they hold for the
    // very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? kOk : kErrInvalidFileFormat;
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size >= 0 && uint64_t(st.st_size) <= kMaxClassRegistryBytes;
    if (ok) {
        text.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            // If the file shrank after fstat, the loop ends early, got falls short and the file is
            // refused.
            if (n <= 0) break;
            got += size_t(n);
        }
        ok = got == text.size();
    }
    ::close(fd);
    if (!ok || !ParseRecords(text, out)) {
        out.clear();
        return kErrInvalidFileFormat;
    }
    return kOk;
}

Result WriteLocked(const std::vector<ClassRecord>& records) {
    std::string folder;
    if (!RegistryFolder(folder) || !MakeFolder(folder)) return kErrFail;
    std::string text;
    for (const ClassRecord& r : records) text += GuidToString(r.clsid) + "\t" + r.name + "\t" + r.library + "\n";
    // The temporary file lies in the same folder so that the rename stays within one file system,
    // where it replaces the old file in a single step.
    std::string temp = folder + kClassRegistryFile + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) return kErrFail;
    size_t put = 0;
    while (put < text.size()) {
        const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += size_t(n);
    }
    // The data is synced before the rename, so the final name is not given to contents still
    // waiting to reach the disk. The close has its own statement because it must run even when
    // writing failed.
    const bool written = put == text.size() && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), (folder + kClassRegistryFile).c_str()) != 0) {
        ::unlink(temp.c_str());
        return kErrFail;
    }
    return kOk;
}

} // namespace

bool GetClassRegistryPath(std::string& out) {
    std::string folder;
    if (!RegistryFolder(folder)) return false;
    out = folder + kClassRegistryFile;
    return true;
}

Result ReadClassRecords(std::vector<ClassRecord>& out) {
    std::lock_guard lock(RegistryMutex());
    return ReadLocked(out);
}

Result RegisterClassRecord(const ClassRecord& record) {
    // ParseRecords makes the same tests; a record that failed them there would get the whole file
    // refused at the next read.
    if (record.library.empty() || record.library[0] != '/' || !Printable(record.name) || !Printable(record.library))
        return kErrInvalidArg;
    std::lock_guard lock(RegistryMutex());
    std::vector<ClassRecord> records;
    const Result r = ReadLocked(records);
    if (Failed(r)) return r;
    std::erase_if(records, [&](const ClassRecord& c) { return c.clsid == record.clsid; });
    records.push_back(record);
    return WriteLocked(records);
}

Result UnregisterClassRecord(const Guid& clsid) {
    std::lock_guard lock(RegistryMutex());
    std::vector<ClassRecord> records;
    const Result r = ReadLocked(records);
    if (Failed(r)) return r;
    if (std::erase_if(records, [&](const ClassRecord& c) { return c.clsid == clsid; }) == 0) return kFalse;
    return WriteLocked(records);
}

Result FindClassRecord(const Guid& clsid, ClassRecord& out) {
    std::vector<ClassRecord> records;
    const Result r = ReadClassRecords(records);
    if (Failed(r)) return r;
    for (const ClassRecord& c : records)
        if (c.clsid == clsid) {
            out = c;
            return kOk;
        }
    return kErrClassNotRegistered;
}

Result CreateInstanceByClassId(const Guid& clsid, const Guid& iid, void** out) {
    if (!out) return kErrPointer;
    *out = nullptr;
    ClassRecord record;
    const Result found = FindClassRecord(clsid, record);
    if (Failed(found)) return found == kErrInvalidFileFormat ? found : kErrClassNotRegistered;
    // Kept loaded for the process's life: objects of it may be anywhere.
    void* library = ::dlopen(record.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return kErrFail;
    auto entry = reinterpret_cast<GetClassObjectFunction>(::dlsym(library, kGetClassObjectSymbol));
    if (!entry) return kErrFail;
    ClassFactory* factory = nullptr;
    const Result r = entry(&clsid, &kIidClassFactory, reinterpret_cast<void**>(&factory));
    if (Failed(r)) return r;
    if (!factory) return kErrFail;
    const Result made = factory->CreateInstance(nullptr, iid, out);
    // The factory's reference is given back whether or not the object was made; the caller's hold
    // on the object does not depend on it.
    factory->Release();
    return made;
}

} // namespace media
