// Fuzz target for the new-game list's scan of a folder of files: the input
// becomes up to four files in a scratch folder, which the list scans with
// the same "*.kvd" search the install folder gets.
//
// Input: the files, separated by the four bytes "FILE". Each file's first
// byte chooses its form:
//   bit 0 clear: the rest is the whole file as it is;
//   bit 0 set:   the rest is the header and record of a save info block (the
//                first 32 bytes the header) inside a well-formed container,
//                so that small inputs reach the names and the new-game flag;
//   bit 1 set:   the file is named "*.txt" and must never be listed.
// The next byte after the last file's form byte is not special; the page
// size is the input's length modulo 4 (0 refuses the scan).
// The list must hold exactly the listed files whose save info block opens
// with the new-game flag set, in order, numbered from 0, each selectable.
#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "platform/os/Path.h"
#include "ui/NewGameList.h"
#include "save/SaveInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kSeparator = "FILE";
constexpr std::size_t kMaxFiles = 4;

struct ScratchFolder {
    std::string path; // with a trailing separator
    ScratchFolder() {
        std::string temp;
        if (!os::GetTempFolder(temp)) std::abort();
        std::string pattern = os::JoinPath(temp, "kvfuzz-newgame-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        path = os::WithTrailingSeparator(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

ScratchFolder& Folder() {
    static ScratchFolder folder;
    return folder;
}

int FolderOf(std::string& out) {
    out = Folder().path;
    return 1;
}

int FindFiles(std::vector<std::string>& out) {
    out.clear();
    std::vector<os::FindEntry> entries;
    if (!os::FindFiles(os::JoinPath(Folder().path, "*.kvd"), entries)) return 0;
    for (os::FindEntry& e : entries)
        if (!e.isDirectory) out.push_back(std::move(e.name));
    return entries.empty() ? 0 : 1;
}

class FolderList : public CNewGameList {
public:
    [[nodiscard]] int ScanHere(int perPage) { return ScanFolder(perPage, FolderOf, FindFiles); }
};

// The input as the header and record of a save info block inside a
// well-formed container, built in a buffer kept between inputs: a block is
// some 64 KB, and fresh copies of it for every file cost more than the scan.
const std::vector<std::uint8_t>& WrappedFile(std::span<const std::uint8_t> input) {
    static const std::vector<std::uint8_t> blank = [] {
        GameInfo = GameInfoRecord{};
        std::vector<std::uint8_t> b(GetSaveInfoBlockSize(), 0);
        if (!FillSaveInfoBlock(b, false)) std::abort();
        return b;
    }();
    static BlockFileImage image;
    const std::size_t record = input.size() > kSaveInfoHeaderSize ? input.size() - kSaveInfoHeaderSize : 0;
    if (!CreateBlockFileImage(image, 1, static_cast<std::uint32_t>(kSaveInfoRecordOffset + record))) {
        image.clear();
        return image;
    }
    std::uint8_t* block = GetBlockFileUserHeader(image).data();
    std::memcpy(block, blank.data(), kSaveInfoRecordOffset);
    std::memcpy(block, input.data(), std::min<std::size_t>(input.size(), kSaveInfoHeaderSize));
    if (record) std::memcpy(block + kSaveInfoRecordOffset, input.data() + kSaveInfoHeaderSize, record);
    return image;
}

// The files of an input, each written over the one of the same name that
// the input before left, and cut to its length; names an input does not
// write are removed. Creating and removing every file for every input cost
// most of an input's time.
class FolderFiles {
public:
    void Write(const std::string& name, std::span<const std::uint8_t> bytes) {
        Kept& file = kept_[name];
        file.written = true;
        if (file.fd < 0) file.fd = ::open((Folder().path + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (file.fd < 0) std::abort();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(file.fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n <= 0) std::abort();
            done += std::size_t(n);
        }
        if (::ftruncate(file.fd, off_t(bytes.size())) != 0) std::abort();
    }
    // Removes the files the input did not write, and starts the next.
    void RemoveUnwritten() {
        for (auto& [name, file] : kept_) {
            if (!file.written && file.fd >= 0) {
                ::close(file.fd);
                file.fd = -1;
                if (::unlink((Folder().path + name).c_str()) != 0) std::abort();
            }
            file.written = false;
        }
    }

private:
    struct Kept {
        int fd = -1;
        bool written = false;
    };
    std::map<std::string, Kept> kept_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = Folder().path;
    static FolderFiles files;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> listed; // the .kvd names written, in name order
    std::size_t start = 0;
    for (std::size_t n = 0; n < kMaxFiles && start <= input.size(); ++n) {
        std::size_t end = input.find(kSeparator, start);
        if (end == std::string_view::npos) end = input.size();
        const std::span<const std::uint8_t> piece(data + start, end - start);
        start = end + kSeparator.size();
        if (piece.empty()) continue;
        const std::uint8_t form = piece[0];
        const std::string name = "g" + std::to_string(n) + ((form & 2) ? ".txt" : ".kvd");
        if (form & 1)
            files.Write(name, WrappedFile(piece.subspan(1)));
        else
            files.Write(name, piece.subspan(1));
        if (!(form & 2)) listed.push_back(name);
    }
    files.RemoveUnwritten();

    FolderList list;
    const int pageSize = int(size % 4);
    const int scanned = list.ScanHere(pageSize);
    if (scanned != (pageSize >= 1 ? 1 : 0)) std::abort();
    if (!scanned) return 0;

    std::vector<std::string> expected;
    static CSaveInfoFile file; // kept: each Open reads into room it already has
    for (const std::string& name : listed) {
        if (file.Open(folder + name) && file.GetNewGameFlag() != 0) expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got;
    for (int i = 0; i < list.GetEntryCount(); ++i) {
        const FileListEntry& entry = list.GetEntry(i);
        if (entry.id != i || entry.newGameFlag == 0 || *entry.folder != folder) std::abort();
        if (list.Select(i) != 1) std::abort();
        got.push_back(*entry.fileName);
    }
    std::sort(got.begin(), got.end());
    if (got != expected) std::abort();
    if (list.GetEntryCount() == 0 ? list.pageFirst != -1 : list.pageFirst != 0 || list.pageEnd > pageSize) std::abort();
    for (int i = list.GetEntryCount() - 1; i >= 0; --i) (void)list.Refresh(i, true);
    if (list.GetEntry(list.GetEntryCount()).id != -1) std::abort();
    return 0;
}
