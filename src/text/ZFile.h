#pragma once
// CZFile: a memory file whose contents live uncompressed in memory and are
// stored on disk as one zlib stream. The language text files are read and
// written through it.
//
// Open reads and inflates the whole disk file at once (modes 0 and 2), or
// starts empty and writes itself back on Close (modes 1 and 2). Inflating is
// bounded: a stream that would grow past the file's inflate limit, ends
// before its end mark or has bytes after it is a failure, and the file then
// holds nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CZFile {
public:
    static constexpr unsigned kGrowBytes = 1024;
    static constexpr std::size_t kChunkBytes = 1024;
    // The inflate limit of a new file.
    static constexpr std::size_t kDefaultInflateLimit = std::size_t{64} << 20;
    // The most output room a decompression takes before it has output.
    static constexpr std::size_t kReservedOutputBytes = std::size_t{1} << 20;
    // The most a disk file may hold before it is read at all.
    static constexpr std::size_t kMaxDiskBytes = std::size_t{256} << 20;

    CZFile() = default;
    ~CZFile();
    CZFile(const CZFile&) = delete;
    CZFile& operator=(const CZFile&) = delete;

    // Mode (low four bits) 0: read now, no write-back; 1: read nothing,
    // write back on Close; 2: read now and write back. 1 on success.
    [[nodiscard]] int Open(const std::string& path, unsigned mode);
    // Writes the contents back (deflated) when the write-back flag is set and
    // the mode is 1 or 2, then forgets the path and mode and empties the
    // file. 1 unless the write-back failed.
    [[nodiscard]] int Close();

    // Reads (write 0) or writes (write 1) the disk file at the path through
    // Transfer. 0 for an empty path or a file that cannot be opened.
    [[nodiscard]] int TransferFile(const std::string& path, int write);
    // The disk file's bytes: write 1 deflates the contents into them; write 0
    // replaces the contents with their inflated bytes and seeks to the
    // start. 1 when the zlib work succeeded.
    [[nodiscard]] int Transfer(std::vector<std::uint8_t>& diskBytes, int write);

    // Inflate the disk bytes into the contents (at most the inflate limit)
    // or deflate the contents into the disk bytes (default level). The
    // result is zlib's (Z_OK on success; Z_DATA_ERROR for a stream that
    // ends early, has trailing bytes or outgrows the limit); it and zlib's
    // message are kept.
    [[nodiscard]] int Decompress(std::span<const std::uint8_t> diskBytes);
    [[nodiscard]] int Compress(std::vector<std::uint8_t>& diskBytes);

    // Hands a buffer to the file (its contents become the file's) or takes
    // the contents back; both clear the write-back flag.
    void Attach(std::vector<std::uint8_t> buffer, unsigned growBytes = kGrowBytes);
    std::vector<std::uint8_t> Detach();

    // The memory file.
    std::size_t Read(void* out, std::size_t count);
    void Write(const void* data, std::size_t count);
    // Moves the position (0 from the start, 1 from the position, 2 from the
    // end); a position before the start fails (-1), one past the end is kept
    // and the gap reads as zeros once written over.
    long long Seek(long long offset, int from);
    std::size_t GetPosition() const { return position_; }
    std::size_t GetLength() const { return contents_.size(); }
    std::span<const std::uint8_t> Contents() const { return contents_; }
    void SetLength(std::size_t length);

    // The largest number of bytes Decompress may produce.
    void SetInflateLimit(std::size_t limit) { inflateLimit_ = limit; }
    std::size_t GetInflateLimit() const { return inflateLimit_; }

    const std::string& GetPath() const { return path_; }
    unsigned GetMode() const { return mode_; }
    [[nodiscard]] int GetZResult() const { return zResult_; }
    const std::string& GetZMessage() const { return zMessage_; }
    [[nodiscard]] int GetWriteBack() const { return writeBack_; }

private:
    std::string path_;
    unsigned mode_ = 0;
    int zResult_ = 0;
    std::string zMessage_;
    int writeBack_ = 0;
    bool hasBuffer_ = false; // something was written, attached or read in
    std::vector<std::uint8_t> contents_;
    std::size_t position_ = 0;
    unsigned growBytes_ = kGrowBytes;
    std::size_t inflateLimit_ = kDefaultInflateLimit;
};
