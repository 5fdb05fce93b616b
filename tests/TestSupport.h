#pragma once
// Helpers shared by the tests: a private temporary folder (TempFolder.h),
// whole-file reads and writes, an environment variable set for one scope, a fixture for tests
// about one file, and a child process with a small file size limit.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stdlib.h> // setenv, unsetenv
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

using Bytes = std::vector<std::uint8_t>;

// The whole file as bytes; empty when it cannot be read.
inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole file as text, exactly as stored (no line-ending translation);
// empty when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes or empties the file and writes exactly the given text or bytes.
// Tells whether everything was written.
inline bool WriteFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}
inline bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// Sets an environment variable (or unsets it, for a null value) for the life
// of the object, then puts back what was there before, absent included.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Set(value);
    }
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), value.c_str()) {}
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the variable again; the value from before the scope still
    // comes back at the end.
    void Set(const char* value) const {
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    void Set(const std::string& value) const { Set(value.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fixture for tests about one file: `path_`, named by the test, in a fresh
// folder `dir_` of its own. The file does not exist until the test writes it.
class OneFileTest : public ::testing::Test {
protected:
    OneFileTest(std::string_view tag, std::string_view name) : tmp_(tag), dir_(tmp_.path()), path_(tmp_.File(name)) {}

    void Write(std::string_view text) const { WriteFile(path_, text); }
    std::string Text() const { return ReadFileText(path_); }

    TempFolder tmp_;
    const std::string dir_;
    const std::string path_;
};

// Runs `body` in a child process whose file size limit is `limit` bytes, with
// SIGXFSZ ignored so that growing a file past it fails with EFBIG instead of
// killing the process. Gives the child's exit code, -1 when it died, or -2
// when it could not be started or waited for.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kvtest
