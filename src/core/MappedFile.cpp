/*
 * Gives access to a file's bytes either through a mapping with an optional view or through a
 * caller's buffer filled by reading. Creating, opening and duplicating build the new handles in
 * locals and hand them to TakeNew, which closes the old state only then, so a failure leaves the
 * holder as it was. ReadInto instead closes before it touches the buffer. Closing goes from view
 * to mapping to file, after a flush when write-through is on.
 */
#include "core/MappedFile.h"

#include "platform/os/Path.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>
#include <utility>

#include <unistd.h>

// The result is dropped: when duplicating fails, the new object simply holds none of the other's
// handles.
CMappedFile::CMappedFile(const CMappedFile& other) { (void)Duplicate(other, other.HasView()); }

CMappedFile::CMappedFile(CMappedFile&& other) noexcept { MoveFrom(other); }

CMappedFile& CMappedFile::operator=(CMappedFile&& other) noexcept {
    MoveFrom(other);
    return *this;
}

void CMappedFile::MoveFrom(CMappedFile& other) noexcept {
    // Without this check a self-move would close the very handles it is about to take.
    if (this == &other) return;
    (void)Close();
    mapping_ = std::move(other.mapping_);
    file_ = std::move(other.file_);
    view_ = std::move(other.view_);
    // Moving a span only copies it, so the source is emptied by hand, as are its size and flag
    // below.
    read_ = std::exchange(other.read_, {});
    size_ = other.size_;
    writeThrough_ = other.writeThrough_;
    other.size_ = 0;
    other.writeThrough_ = false;
}

std::uint8_t* CMappedFile::TakeNew(
    os::FileMapping&& mapping, os::FileHandle&& file, os::MappedView&& view, std::uint64_t size, bool writeThrough) {
    // Everything new is in hand: only now does the old state go.
    (void)Close();
    mapping_ = std::move(mapping);
    file_ = std::move(file);
    view_ = std::move(view);
    size_ = size;
    writeThrough_ = writeThrough;
    return view_.GetData();
}

std::uint8_t* CMappedFile::Create(std::string_view path, bool writeThrough, std::uint64_t size, os::CreateMode mode) {
    // An empty file cannot be mapped, so size 0 is refused before anything is created.
    if (path.empty() || size == 0) return nullptr;
    os::FileHandle file;
    bool created = false;
    if (!os::CreateFileForWriting(path, mode, file, created)) return nullptr;
    os::FileMapping mapping;
    os::MappedView view;
    if (!os::FileMapping::Create(file, size, os::MapAccess::ReadWrite, mapping) ||
        !os::MappedView::Map(mapping, view)) {
        // Most often the disk had no room for the file: leave no empty file
        // behind when the name was new.
        (void)mapping.Close();
        (void)file.Close();
        // A file that already existed under this name is not removed. The handles are closed
        // first.
        if (created) (void)os::RemoveFile(path);
        return nullptr;
    }
    return TakeNew(std::move(mapping), std::move(file), std::move(view), size, writeThrough);
}

std::uint8_t* CMappedFile::CreateTemp(std::uint64_t size) {
    if (size == 0) return nullptr;
    os::FileHandle file;
    if (!os::CreateTemporaryFile(file)) return nullptr;
    os::FileMapping mapping;
    os::MappedView view;
    if (!os::FileMapping::Create(file, size, os::MapAccess::ReadWrite, mapping) || !os::MappedView::Map(mapping, view))
        return nullptr;
    // Write-through is off, so Close does not flush a temporary file.
    return TakeNew(std::move(mapping), std::move(file), std::move(view), size, false);
}

int CMappedFile::OpenRead(std::string_view path, bool mapView) {
    if (path.empty()) return 0;
    os::FileHandle file;
    std::uint64_t size = 0;
    if (!os::OpenFileForReading(path, file) || !os::GetFileSize(file, size)) return 0;
    os::FileMapping mapping;
    if (!os::FileMapping::Create(file, size, os::MapAccess::ReadOnly, mapping)) return 0;
    os::MappedView view;
    // Without a view only the file and mapping are kept; MapView can add the view later.
    if (mapView && !os::MappedView::Map(mapping, view)) return 0;
    (void)TakeNew(std::move(mapping), std::move(file), std::move(view), size, false);
    return 1;
}

// The bytes stay in the caller's buffer and the holder only points at them, so the buffer must not
// be resized or destroyed while they are in use. An empty or too large file is refused before
// Close, keeping the old state; a later failure leaves the holder closed.
int CMappedFile::ReadInto(std::string_view path, std::vector<std::uint8_t>& buffer, std::uint64_t limit) {
    if (path.empty()) return 0;
    os::FileHandle file;
    std::uint64_t size = 0;
    if (!os::OpenFileForReading(path, file) || !os::GetFileSize(file, size) || size == 0 || size > limit ||
        size > buffer.max_size())
        return 0;
    // The holder may be reading from this very buffer: it lets go first.
    (void)Close();
    try {
        buffer.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::size_t done = 0;
    // One read may return less than asked: 10 bytes can arrive as 6 and then 4. An interrupted
    // call is repeated; an error or the end of the file stops the loop.
    while (done < buffer.size()) {
        const ssize_t n = ::read(file.Get(), buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read is not read.
    if (done != buffer.size()) return 0;
    read_ = {buffer.data(), buffer.size()};
    size_ = size;
    return 1;
}

int CMappedFile::MapView() {
    if (HasView()) return 1;
    if (!IsOpen()) return 0;
    return os::MappedView::Map(mapping_, view_) ? 1 : 0;
}

int CMappedFile::UnmapView() { return view_.Unmap() ? 1 : 0; }

int CMappedFile::Duplicate(const CMappedFile& other, bool mapView) {
    // A holder filled by ReadInto keeps no file handle, so it cannot be duplicated.
    if (!other.IsOpen() || !other.file_.IsValid()) return 0;
    os::FileMapping mapping;
    os::FileHandle file;
    if (!other.mapping_.Duplicate(mapping) || !other.file_.Duplicate(file)) return 0;
    os::MappedView view;
    // A writable source gets a view in the copy even when mapView is false.
    if ((mapView || other.IsWritable()) && !os::MappedView::Map(mapping, view)) return 0;
    (void)TakeNew(std::move(mapping), std::move(file), std::move(view), other.size_, other.writeThrough_);
    return 1;
}

int CMappedFile::Flush() {
    if (!IsOpen() || !file_.IsValid()) return 0;
    bool ok = true;
    if (IsWritable()) ok = view_.Flush();
    // The view's changes go to the file before the file is flushed. The call stands left of && so
    // that it runs even after the view's flush failed.
    ok = os::FlushFile(file_) && ok;
    return ok ? 1 : 0;
}

int CMappedFile::Close() {
    read_ = {};
    // With no handles there is nothing to release, so closing twice, or after ReadInto, succeeds.
    if (!mapping_.IsValid() && !file_.IsValid() && !view_.IsValid()) {
        size_ = 0;
        return 1;
    }
    bool ok = true;
    // The flush needs the view, so it must come before the unmapping.
    if (writeThrough_ && IsWritable()) ok = Flush() == 1;
    ok = view_.Unmap() && ok;
    ok = mapping_.Close() && ok;
    ok = file_.Close() && ok;
    size_ = 0;
    writeThrough_ = false;
    return ok ? 1 : 0;
}

int CMappedFile::TruncateTo(std::uint64_t length) {
    if (!IsOpen() || !file_.IsValid()) return 0;
    const os::MapAccess access = mapping_.GetAccess();
    // Pages past a file's new end must not be touched, so the view goes before the cut. Pointers
    // into it are then dead, and MapView must be called again for a new one.
    bool ok = view_.Unmap();
    if (!os::SetFileLength(file_, length)) return 0;
    ok = os::FlushFile(file_) && ok;
    // The old mapping would reach past the new end of the file: replace it
    // with one of the new length (none for an empty file).
    os::FileMapping mapping;
    // Cutting to 100 bytes makes a 100-byte mapping with the former access; cutting to 0 leaves
    // the new mapping empty. If this fails, the old mapping is still closed below.
    if (length > 0 && !os::FileMapping::Create(file_, length, access, mapping)) ok = false;
    ok = mapping_.Close() && ok;
    mapping_ = std::move(mapping);
    size_ = length;
    return ok ? 1 : 0;
}

int CMappedFile::CloseAndTruncate(std::uint64_t length) {
    if (!IsOpen() || !file_.IsValid()) {
        (void)Close();
        return 0;
    }
    // Each step runs even when an earlier one failed, so the handles are released in any case and
    // ok only collects the result.
    bool ok = view_.Unmap();
    ok = mapping_.Close() && ok;
    ok = os::SetFileLength(file_, length) && ok;
    ok = os::FlushFile(file_) && ok;
    ok = file_.Close() && ok;
    size_ = 0;
    writeThrough_ = false;
    return ok ? 1 : 0;
}

std::uint8_t* CMappedFile::GetPointer(std::uint64_t offset) const {
    const std::span<std::uint8_t> bytes = GetBytes();
    // An offset equal to the size is allowed: with 100 bytes, 100 gives the end position, which
    // must not be read, and 101 gives null.
    if (!HasView() || offset > bytes.size()) return nullptr;
    return bytes.data() + offset;
}

int DeleteMappedFile(std::unique_ptr<CMappedFile>& file) {
    if (!file) return 1;
    // The object is freed even when closing fails; the result only reports it.
    const int result = file->Close();
    file.reset();
    return result;
}

int MakeTempFileName(std::string& out) {
    std::string folder;
    if (!os::GetTempFolder(folder) || !os::DirectoryExists(folder)) {
        if (!os::GetCurrentFolder(folder)) return 0;
    }
    // Only a name is made, and creating the file is left to the caller. A name already taken costs
    // one attempt, and after 128 the answer is 0.
    for (int attempt = 0; attempt < 128; ++attempt) {
        std::array<std::uint8_t, 16> b{};
        if (!os::GetRandomBytes(b.data(), b.size())) return 0;
        // The lowest byte comes first: bytes 01 02 03 04 give 0x04030201, printed as "04030201".
        // The whole name is 30 hex digits, a dot and 2 more, 33 characters in a buffer of 64.
        const unsigned data1 = static_cast<unsigned>(b[0]) | static_cast<unsigned>(b[1]) << 8 |
            static_cast<unsigned>(b[2]) << 16 | static_cast<unsigned>(b[3]) << 24;
        const unsigned data2 = static_cast<unsigned>(b[4]) | static_cast<unsigned>(b[5]) << 8;
        const unsigned data3 = static_cast<unsigned>(b[6]) | static_cast<unsigned>(b[7]) << 8;
        char name[64];
        std::snprintf(name, sizeof name, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x.%02x", data1, data2, data3, b[8],
            b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
        std::string path = os::JoinPath(folder, name);
        if (!os::PathEntryExists(path)) {
            out = std::move(path);
            return 1;
        }
    }
    return 0;
}
