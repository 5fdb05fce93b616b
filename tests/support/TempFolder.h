#pragma once
// A private temporary folder for a test or a benchmark. Free of GoogleTest,
// so that the benchmark programs can use it too.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <stdlib.h> // mkdtemp

namespace kvtest {

// A fresh folder "kv-<tag>-XXXXXX" under $TMPDIR (or /tmp when it is unset or
// empty), made by mkdtemp so that no other process can have it. Removed with
// everything in it when the object goes; owner permissions that a test took
// away are given back first, so that the removal cannot fail on them.
// A folder that cannot be made throws, which fails the test that wanted it.
class TempFolder {
public:
    explicit TempFolder(std::string_view tag = "test") {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kv-";
        pattern.append(tag);
        pattern += "-XXXXXX";
        std::string made = pattern;
        if (!::mkdtemp(made.data()))
            throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
        path_ = std::move(made);
    }
    ~TempFolder() {
        RestoreOwnerAccess(path_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const {
        std::string out = path_;
        out += '/';
        out.append(name);
        return out;
    }

private:
    // Gives folders back read, write and search for the owner and files back
    // read and write, all the way down. Links are neither followed nor
    // changed: what they point at may lie outside the folder.
    static void RestoreOwnerAccess(const std::filesystem::path& at) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        if (ec) return;
        if (fs::is_directory(st)) {
            fs::permissions(at, fs::perms::owner_all, fs::perm_options::add, ec);
            for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec))
                RestoreOwnerAccess(it->path());
        } else if (fs::is_regular_file(st)) {
            fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        }
    }

    std::string path_;
};

} // namespace kvtest
