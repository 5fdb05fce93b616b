#pragma once
// Compressed files for the text tests: the bytes deflated with zlib's default
// level, as the game's compressed files are stored.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace kvtest {

inline Bytes Deflate(const Bytes& plain) {
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(size);
    return out;
}

} // namespace kvtest
