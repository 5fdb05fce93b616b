#pragma once
// CMappedFile: one file held together with a mapping of it and, as a rule,
// one view of the whole mapping, so that large files are written and read in
// place in memory.
//
// Two kinds of holder exist. The read-write kind (Create, CreateTemp, or a
// duplicate of such a holder) always has its whole file mapped for reading
// and writing. The read-only kind (OpenRead) maps the file for reading only
// when asked, and its view can be mapped and unmapped while the file stays
// open. A holder is open while its mapping handle is valid.
//
// Every creating or opening operation acquires all its resources first and
// only then releases what the holder held before, so a failure leaves the
// holder as it was. The closing steps always release everything and report
// whether the file reached the disk intact (cut, flush and close all
// succeeded).
#include "platform/os/FileMapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile() { (void)Close(); }

    // An empty holder that shares the other's file: a read-write holder's
    // copy always maps a view, a read-only one only when the other has one.
    // When that fails the copy stays empty (test IsOpen).
    CMappedFile(const CMappedFile& other);
    CMappedFile& operator=(const CMappedFile&) = delete;
    // Moving closes this holder, takes the other's handles, view and size,
    // and leaves the other empty.
    CMappedFile(CMappedFile&& other) noexcept;
    CMappedFile& operator=(CMappedFile&& other) noexcept;
    void MoveFrom(CMappedFile& other) noexcept;

    // Creates the file at `size` bytes (an existing file of that name is
    // emptied first; it must not be open in another holder) and maps it
    // read-write. The space is reserved on the disk before the view exists;
    // new contents read as zero. With write-through, closing flushes the file
    // to the disk. Returns the view, or null (a file this call made is
    // removed again).
    std::uint8_t* Create(std::string_view path, bool writeThrough, std::uint64_t size,
        os::CreateMode mode = os::CreateMode::ReplaceExisting);
    // A read-write mapping of an unnamed temporary file of `size` bytes that
    // the system deletes when the last holder of it closes.
    std::uint8_t* CreateTemp(std::uint64_t size);
    // Opens an existing file read-only at its present size, mapping the whole
    // file for reading when asked. A zero-length file cannot be opened.
    [[nodiscard]] int OpenRead(std::string_view path, bool mapView);
    // Reads the whole of an existing file of at most `limit` bytes into
    // `buffer` and makes those bytes this holder's read-only view, with no
    // mapping behind it. The buffer belongs to the caller and must outlive
    // the holder's use of it; its room is reused, so files read one after
    // another into the same buffer cost no mapping, unmapping or fresh page
    // faults each. 0 when the file cannot be opened, is empty or is larger
    // than the limit (the holder is then as it was), or when it cannot be
    // read whole (the holder is then closed).
    [[nodiscard]] int ReadInto(std::string_view path, std::vector<std::uint8_t>& buffer, std::uint64_t limit);

    // Maps the whole file (1 at once when a view is mapped); 0 when not open.
    [[nodiscard]] int MapView();
    // Unmaps the view and keeps the file open; 0 when munmap failed.
    [[nodiscard]] int UnmapView();
    // Shares the other holder's file through handles of its own, with a view
    // of its own when asked (always for the read-write kind).
    [[nodiscard]] int Duplicate(const CMappedFile& other, bool mapView);

    // Writes the view's changes and the file's data to the disk.
    [[nodiscard]] int Flush();
    // Unmaps the view, closes the mapping and the file, and sets the size to
    // 0 (flushing first for a write-through file). 1 when nothing failed;
    // closing a closed holder does nothing and gives 1.
    [[nodiscard]] int Close();
    // Unmaps the view, cuts the file to `length` bytes and flushes it, and
    // keeps the file open with a mapping of the new length (no view). 0 when
    // not open or when a step failed.
    [[nodiscard]] int TruncateTo(std::uint64_t length);
    // Unmaps the view, cuts the file to `length` bytes, flushes and closes
    // it. 0 when not open or when the cut, the flush or a close failed; the
    // holder is closed either way.
    [[nodiscard]] int CloseAndTruncate(std::uint64_t length);

    std::uint64_t GetSize() const { return size_; }
    std::uint8_t* GetView() const { return GetBytes().data(); }
    // View + offset; null without a view or past the end of the view.
    std::uint8_t* GetPointer(std::uint64_t offset) const;
    // The whole view as bytes (empty without a view).
    std::span<std::uint8_t> GetBytes() const {
        return read_.empty() ? std::span<std::uint8_t>(view_.GetData(), view_.GetSize()) : read_;
    }
    [[nodiscard]] bool IsOpen() const { return mapping_.IsValid() || !read_.empty(); }
    [[nodiscard]] bool HasView() const { return view_.IsValid() || !read_.empty(); }
    [[nodiscard]] bool IsWritable() const {
        return mapping_.IsValid() && mapping_.GetAccess() == os::MapAccess::ReadWrite;
    }

private:
    std::uint8_t* TakeNew(
        os::FileMapping&& mapping, os::FileHandle&& file, os::MappedView&& view, std::uint64_t size, bool writeThrough);

    os::FileMapping mapping_;
    os::FileHandle file_;
    os::MappedView view_;
    // The bytes of a file read whole into a caller's buffer (ReadInto);
    // empty for a mapped file.
    std::span<std::uint8_t> read_;
    std::uint64_t size_ = 0;
    bool writeThrough_ = false;
};

// Closes a heap-held holder, frees it and clears the pointer; the result is
// that of CMappedFile::Close (1 when there was no holder).
[[nodiscard]] int DeleteMappedFile(std::unique_ptr<CMappedFile>& file);

// A fresh, unguessable file name in the temporary folder (the current folder
// when there is none), in the pattern "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x.%02x"
// from 16 random bytes. Up to 128 names are tried until one is free. The
// name is only a name: whoever creates the file must do so exclusively
// (os::CreateMode::NewOnly), since another program may take it meanwhile.
[[nodiscard]] int MakeTempFileName(std::string& out);
