#pragma once
// A private runtime folder for the named objects a test makes: $XDG_RUNTIME_DIR
// points at a fresh folder (mode 0700) while the object lives.
#include "TestSupport.h"

#include <string>
#include <sys/stat.h>

namespace kvtest {

class ScopedRuntimeFolder {
public:
    explicit ScopedRuntimeFolder(std::string_view tag) : tmp_(tag), path_(tmp_.File("run")) {
        ok_ = ::mkdir(path_.c_str(), 0700) == 0;
        env_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", path_);
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    TempFolder tmp_;
    std::string path_;
    bool ok_ = false;
    std::unique_ptr<ScopedEnv> env_;
};

} // namespace kvtest
