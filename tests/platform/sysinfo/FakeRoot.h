#pragma once
// A fixture root for the machine information: files are written at their
// absolute paths (/proc/..., /sys/..., /etc/...) below a temporary folder,
// which the readers are then given as their root.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kvtest {

class FakeRoot {
public:
    FakeRoot() : tmp_("sysroot") {}
    void Put(const std::string& absolute, std::string_view text) const {
        const std::string path = tmp_.path() + absolute;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WriteFile(path, text));
    }
    const std::string& path() const { return tmp_.path(); }

private:
    TempFolder tmp_;
};

} // namespace kvtest
