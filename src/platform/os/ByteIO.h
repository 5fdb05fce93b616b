#pragma once
// Bounds-checked little-endian reading and writing of byte buffers.
//
// Every record that is saved or read from a file goes through these, field by
// field. A reader never reads past its span: a read that does not fit sets the
// failed flag, yields zero, and leaves the position where it was, so a parser
// can read a whole record and check ok() once at the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace os {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data), size) {}

    bool ok() const { return !failed_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }
    std::size_t size() const { return data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    // True when n more bytes can be read; marks the reader failed otherwise.
    bool need(std::size_t n) {
        if (failed_ || n > remaining()) {
            failed_ = true;
            return false;
        }
        return true;
    }
    bool seek(std::size_t offset) {
        if (failed_ || offset > data_.size()) {
            failed_ = true;
            return false;
        }
        pos_ = offset;
        return true;
    }
    bool skip(std::size_t n) {
        if (!need(n)) return false;
        pos_ += n;
        return true;
    }

    std::uint8_t u8() { return readLE<std::uint8_t>(); }
    std::uint16_t u16() { return readLE<std::uint16_t>(); }
    std::uint32_t u32() { return readLE<std::uint32_t>(); }
    std::uint64_t u64() { return readLE<std::uint64_t>(); }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() {
        std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    double f64() {
        std::uint64_t v = u64();
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }

    // Copies n bytes out; on failure the destination is zero-filled.
    bool bytes(void* out, std::size_t n) {
        if (!need(n)) {
            if (n) std::memset(out, 0, n);
            return false;
        }
        if (n) std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes (empty on failure).
    std::span<const std::uint8_t> view(std::size_t n) {
        if (!need(n)) return {};
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A fixed-size field of n bytes holding a zero-terminated string.
    std::string fixedString(std::size_t n) {
        auto s = view(n);
        std::size_t len = 0;
        while (len < s.size() && s[len] != 0) ++len;
        return std::string(reinterpret_cast<const char*>(s.data()), len);
    }

private:
    template<typename T>
    T readLE() {
        static_assert(std::is_unsigned_v<T>);
        if (!need(sizeof(T))) return 0;
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(data_[pos_ + i]) << (8 * i));
        pos_ += sizeof(T);
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Writes into a growing vector, or into a fixed span (then a write that does
// not fit fails like a read does and writes nothing).
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::span<std::uint8_t> fixed) : fixed_(fixed), isFixed_(true) {}

    bool ok() const { return !failed_; }
    std::size_t pos() const { return pos_; }
    const std::vector<std::uint8_t>& buffer() const { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }

    void u8(std::uint8_t v) { writeLE(v); }
    void u16(std::uint16_t v) { writeLE(v); }
    void u32(std::uint32_t v) { writeLE(v); }
    void u64(std::uint64_t v) { writeLE(v); }
    void i8(std::int8_t v) { writeLE(static_cast<std::uint8_t>(v)); }
    void i16(std::int16_t v) { writeLE(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { writeLE(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { writeLE(static_cast<std::uint64_t>(v)); }
    void f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void f64(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, 8);
        u64(v);
    }

    void bytes(const void* data, std::size_t n) {
        std::uint8_t* dst = reserve(n);
        if (dst && n) std::memcpy(dst, data, n);
    }
    void zeros(std::size_t n) {
        std::uint8_t* dst = reserve(n);
        if (dst && n) std::memset(dst, 0, n);
    }
    // A fixed-size field of n bytes: the text cut to n - 1 bytes, zero-padded.
    void fixedString(std::string_view s, std::size_t n) {
        if (n == 0) return;
        std::size_t len = s.size() < n - 1 ? s.size() : n - 1;
        bytes(s.data(), len);
        zeros(n - len);
    }

private:
    std::uint8_t* reserve(std::size_t n) {
        if (failed_) return nullptr;
        if (isFixed_) {
            if (n > fixed_.size() - pos_) {
                failed_ = true;
                return nullptr;
            }
            std::uint8_t* p = fixed_.data() + pos_;
            pos_ += n;
            return p;
        }
        buf_.resize(pos_ + n);
        std::uint8_t* p = buf_.data() + pos_;
        pos_ += n;
        return p;
    }
    template<typename T>
    void writeLE(T v) {
        std::uint8_t* dst = reserve(sizeof(T));
        if (!dst) return;
        for (std::size_t i = 0; i < sizeof(T); ++i) dst[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::vector<std::uint8_t> buf_;
    std::span<std::uint8_t> fixed_;
    std::size_t pos_ = 0;
    bool isFixed_ = false;
    bool failed_ = false;
};

// The little-endian 32-bit value at an offset, or 0 when it does not fit:
// for peeking at a header field before a record is parsed.
inline std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    ByteReader in(bytes);
    return in.seek(offset) ? in.u32() : 0;
}

} // namespace os
