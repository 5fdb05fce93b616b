#pragma once
// The save and open dialogs of saved games: the shell's file dialog with an
// area below its list that shows, for the selected file, its 128 x 128
// thumbnail, game name, in-game date and time, city name and company name,
// read from the file's save information without loading the game.
//
// Saved games come from other players too, so the preview reads the file as
// outside input: a picture and values are shown only when the mapped file
// holds every byte read (the date up to offset 65,735, the 65,536 pixel
// bytes at 64 + the bitmap's pixel offset) and the bitmap is the one the
// game writes ("BM", a 40-byte info header, 128 x 128, 1 plane, 32 bits, no
// compression); anything else shows the blank picture and empty values.
#include "platform/shell/FileDialog.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CSaveInfoFile;

namespace shell {
class FileDialogView;
class Window;
} // namespace shell

// File offsets the preview reads.
inline constexpr std::size_t kPreviewBitmapOffset = 64;     // the bitmap file header
inline constexpr std::size_t kPreviewPixelOffsetField = 74; // its pixel offset, from 64
inline constexpr std::size_t kPreviewInfoHeaderOffset = 78; // the bitmap info header
inline constexpr std::size_t kPreviewDateOffset = 65'712;   // six 32-bit words
inline constexpr std::size_t kPreviewLastDateByte = 65'735; // the last byte the date reads
inline constexpr std::size_t kPreviewPixelBytes = 65'536;   // 128 x 128 x 4

// What the preview shows of one file.
struct FilePreview {
    std::vector<std::uint32_t> pixels; // 128 x 128, 0xRRGGBB, top row first
    std::u16string gameName, date, cityName, companyName;
};

// The picture (128 x 128, 0xRRGGBB, top row first) and the six date fields
// of a file's bytes from offset 0: true when the file holds them as the game
// writes them; else false with both unchanged.
[[nodiscard]] bool ReadPreviewBytes(
    std::span<const std::uint8_t> fileBytes, std::vector<std::uint32_t>& pixels, std::array<std::uint32_t, 6>& date);
// Reads the preview of an opened save information file: true with the
// picture and values, false (out unchanged) when the file does not hold
// them as the game writes them.
[[nodiscard]] bool ReadFilePreview(const CSaveInfoFile& file, FilePreview& out);
// "2005/01/01 00:00:00"; a year of 10,000 and more (read unsigned) with all
// its digits.
std::u16string FormatPreviewDate(const std::array<std::uint32_t, 6>& fields);

class CFileDialogThumbnail : public shell::FileDialogHooks {
public:
    // The extension area's controls.
    static constexpr int kPictureId = 1000;
    static constexpr int kFirstLabelId = 1001;
    static constexpr int kFirstValueId = 1009;
    static constexpr int kRowCount = 7;
    static constexpr int kLabelledRows = 4;
    // The rule under the labelled rows.
    static constexpr std::uint32_t kRuleColour = 0xB0B0B0;

    // open: 1 an open dialog, 0 a save dialog. The flags lose the sizing
    // flag: the dialog cannot be resized. The structure size is the
    // framework's (0); it changes nothing here.
    CFileDialogThumbnail(int open, const std::string& defaultExtension, const std::string& fileName, unsigned flags,
        const std::string& filter, shell::Window* parent, int structSize = 0);
    ~CFileDialogThumbnail() override;
    CFileDialogThumbnail(const CFileDialogThumbnail&) = delete;
    CFileDialogThumbnail& operator=(const CFileDialogThumbnail&) = delete;

    // The dialog's structure: the initial folder and the title are set here
    // before DoModal.
    shell::FileDialogRequest& Request() { return request_; }
    // Runs the dialog with the scene suspended: kFileDialogChosen with the
    // path, kFileDialogCancelled, or kFileDialogFailed.
    [[nodiscard]] int DoModal(std::string& path);

    // The hooks of the shown dialog.
    void OnInitDialog(shell::FileDialogView& dialog) override;
    void OnFileNameChange(shell::FileDialogView& dialog) override;
    void OnPaint(shell::FileDialogView& dialog) override;

    // Shows the preview of the dialog's current path: 1 when it is shown (or
    // already was), 0 when the file has none.
    [[nodiscard]] int UpdatePreview();
    // The blank picture and empty values; the next selection reads again.
    void ShowNoPreview();
    void ShowBlankPicture();

    const std::string& LastPath() const { return lastPath_; }
    int RowCount() const { return kRowCount; }
    // How many files the preview has read (tests).
    int PreviewReads() const { return reads_; }

    // The extension area's layout in dialog units.
    static const shell::FileDialogExtension& Template();

private:
    void ShowSaveInfo(const FilePreview& preview);

    shell::FileDialogRequest request_;
    shell::FileDialogView* dialog_ = nullptr;
    std::vector<std::uint32_t> blankBitmap_;
    std::vector<std::uint32_t> thumbnailBitmap_;
    std::string lastPath_;
    int reads_ = 0;
};
