/*
 * Shows a preview of the selected save file inside the file dialog. The dialog calls back on each
 * change of file name; the file's bytes are then checked and decoded into a picture, a date and
 * three names, which are put into the added controls. A selection that cannot be previewed gets a
 * blank picture and empty texts. The dialog pointer, set by the callbacks and cleared when the
 * dialog ends, and the last path shown tie these steps together.
 */
#include "ui/FileDialogThumbnail.h"

#include "platform/os/ByteIO.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/FileDialogView.h"
#include "core/SaveInfoFile.h"
#include "text/LanguageText.h"
#include "text/MessageBuffers.h"
#include "ui/windows/GameMenuWindowQuestions.h"

#include <cstdio>

#include <sys/stat.h>

namespace {

// The bitmap the game writes.
constexpr std::uint16_t kBitmapMagic = 0x4D42; // "BM"
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kThumbnailSide = 128;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr std::uint32_t kNoCompression = 0;
// The first year shown with more than four digits.
constexpr std::uint32_t kFiveDigitYear = 10'000;
// The blank picture's colour.
constexpr std::uint32_t kBlankColour = 0xFFFFFF;

// 128 × 128 pixels of 4 bytes make 65,536 bytes, the exact length ReadPreviewBytes takes from the
// file.
static_assert(std::size_t(kThumbnailSide) * kThumbnailSide * 4 == kPreviewPixelBytes);
// Six 4-byte fields end 23 bytes after the first one starts, so one size check on that last byte
// covers them all.
static_assert(kPreviewDateOffset + 6 * 4 - 1 == kPreviewLastDateByte);

} // namespace

// The order is year, month, day, hour, minute, second; year 987 gives "0987/01/02 03:04:05".
// Values from 2^31 up turn negative in the casts, and even six fields of 11 characters with 5
// separators need only 71 of the 96.
std::u16string FormatPreviewDate(const std::array<std::uint32_t, 6>& f) {
    // Each field is at most 11 characters as a signed number: the buffer
    // holds any six of them with the separators.
    char text[96];
    const char* pattern = f[0] >= kFiveDigitYear ? "%d/%02d/%02d %02d:%02d:%02d" : "%04d/%02d/%02d %02d:%02d:%02d";
    const int n = std::snprintf(text, sizeof text, pattern, static_cast<int>(f[0]), static_cast<int>(f[1]),
        static_cast<int>(f[2]), static_cast<int>(f[3]), static_cast<int>(f[4]), static_cast<int>(f[5]));
    // snprintf returns the length it wanted to write, so a result equal to the buffer's size
    // already means a cut text.
    if (n < 0 || std::size_t(n) >= sizeof text) return {};
    return std::u16string(text, text + n);
}

// Both outputs are assigned only at the end, so a failed call leaves the caller's picture and date
// as they were.
bool ReadPreviewBytes(
    std::span<const std::uint8_t> bytes, std::vector<std::uint32_t>& pixels, std::array<std::uint32_t, 6>& date) {
    // The file must hold the date's last byte.
    if (bytes.size() <= kPreviewLastDateByte) return false;
    os::ByteReader r(bytes);
    (void)r.seek(kPreviewBitmapOffset);
    const std::uint16_t magic = r.u16();
    (void)r.seek(kPreviewPixelOffsetField);
    // From here the fields are read one after another without seeking, so the order of these reads
    // is the layout of the bitmap's headers and must not change.
    const std::uint32_t pixelOffset = r.u32();
    const std::uint32_t infoSize = r.u32();
    const std::int32_t width = r.i32();
    const std::int32_t height = r.i32();
    const std::uint16_t planes = r.u16();
    const std::uint16_t bits = r.u16();
    const std::uint32_t compression = r.u32();
    // A bitmap stored top-down has a negative height, so demanding exactly 128 also guarantees the
    // bottom-up order that the row loop relies on.
    if (!r.ok() || magic != kBitmapMagic || infoSize != kInfoHeaderSize || width != kThumbnailSide ||
        height != kThumbnailSide || planes != kPlanes || bits != kBitsPerPixel || compression != kNoCompression)
        return false;
    // The pixels must lie inside the file.
    const std::uint64_t pixelsAt = std::uint64_t(kPreviewBitmapOffset) + pixelOffset;
    // The pixel offset counts from the bitmap's start, not the file's. The 64-bit sum cannot wrap
    // for an offset near 2^32, and passing this test is what makes the subspan below valid.
    if (pixelsAt + kPreviewPixelBytes > bytes.size()) return false;
    std::array<std::uint32_t, 6> fields{};
    (void)r.seek(kPreviewDateOffset);
    for (std::uint32_t& field : fields) field = r.u32();
    if (!r.ok()) return false;

    std::vector<std::uint32_t> picture(std::size_t(kThumbnailSide) * kThumbnailSide);
    const std::span<const std::uint8_t> from = bytes.subspan(std::size_t(pixelsAt), kPreviewPixelBytes);
    constexpr std::size_t kRowBytes = std::size_t(kThumbnailSide) * 4;
    for (std::size_t row = 0; row < std::size_t(kThumbnailSide); ++row) {
        // Bottom-up rows of blue, green, red and an unused byte.
        const std::span<const std::uint8_t> line = from.subspan((kThumbnailSide - 1 - row) * kRowBytes, kRowBytes);
        // Row 0 of the picture comes from file row 127, which starts 65,024 bytes into the pixels.
        // Bytes 10 20 30 (hex) become 0x302010, with the top byte left 0.
        std::uint32_t* to = picture.data() + row * kThumbnailSide;
        for (std::size_t x = 0; x < std::size_t(kThumbnailSide); ++x)
            to[x] = std::uint32_t(line[4 * x + 2]) << 16 | std::uint32_t(line[4 * x + 1]) << 8 | line[4 * x];
    }
    pixels = std::move(picture);
    date = fields;
    return true;
}

// Fills a local preview and moves it out last, so on false the caller's preview is unchanged.
bool ReadFilePreview(const CSaveInfoFile& file, FilePreview& out) {
    // The save information header as the file dialog checks it.
    if (!IsSaveInfoHeaderValid(file.GetSaveInfoBlock())) return false;
    FilePreview preview;
    std::array<std::uint32_t, 6> date{};
    if (!ReadPreviewBytes(file.GetFileBytes(), preview.pixels, date)) return false;
    preview.date = FormatPreviewDate(date);
    // A shipped scenario's names are shown in the chosen language, as on
    // its card; every other file shows its own.
    const std::u16string gameName = file.GetGameName();
    const std::string key = os::Utf16ToUtf8(gameName);
    // A null language text means there is no translation, and the file's own name is used.
    const auto chosen = [](const char16_t* language, std::u16string own) {
        return language ? std::u16string(language) : own;
    };
    preview.gameName = chosen(ShippedScenarioText(key, 0), gameName);
    preview.cityName = chosen(ShippedScenarioText(key, 1), file.GetCityName());
    preview.companyName = chosen(ShippedScenarioCompany(key), file.GetCompanyName());
    out = std::move(preview);
    return true;
}

// Built on the first call and kept until the program ends, so the pointer each request holds to it
// stays valid.
const shell::FileDialogExtension& CFileDialogThumbnail::Template() {
    static const shell::FileDialogExtension area = [] {
        shell::FileDialogExtension t;
        t.cx = 420;
        t.cy = 84;
        t.controls.push_back({kPictureId, 4, 0, 20, 20, true, {}});
        static constexpr const char16_t* kLabels[kLabelledRows] = {
            u"ゲーム名:", u"ゲーム日時:", u"都市名:", u"鉄道会社名:"};
        // Rows are 11 apart and 8 high: y is 4, 15, 26 and so on. Rows past the labelled ones get
        // the fallback text, which OnInitDialog blanks.
        for (int i = 0; i < kRowCount; ++i) {
            const int y = 4 + 11 * i;
            t.controls.push_back(
                {kFirstLabelId + i, 100, y, 54, 8, false, i < kLabelledRows ? kLabels[i] : u"Game Day Time:"});
        }
        // Values start at 154, where the labels end (100 + 54), and share their y, so each pair
        // forms one row. The texts here are placeholders that OnInitDialog clears.
        for (int i = 0; i < kRowCount; ++i) {
            const int y = 4 + 11 * i;
            t.controls.push_back(
                {kFirstValueId + i, 154, y, 262, 8, false, i == 1 ? u"2005/01/01 00:00:00" : u"Sample"});
        }
        return t;
    }();
    return area;
}

CFileDialogThumbnail::CFileDialogThumbnail(int open, const std::string& defaultExtension, const std::string& fileName,
    unsigned flags, const std::string& filter, shell::Window* parent, int /*structSize*/) {
    request_.open = open != 0;
    request_.defaultExtension = defaultExtension;
    request_.fileName = fileName;
    // The sizing flag is removed whatever the caller passes.
    request_.flags = flags & ~unsigned(shell::kFileDialogEnableSizing);
    request_.filter = filter;
    request_.owner = parent;
    request_.extension = &Template();
    // The dialog's callbacks come to this object, so it must stay in place while DoModal runs.
    request_.hooks = this;
}

CFileDialogThumbnail::~CFileDialogThumbnail() = default;

int CFileDialogThumbnail::DoModal(std::string& path) {
    // The dialog stands over a still picture of the view.
    SceneSuspendGuard suspend;
    const int result = shell::ShowFileDialog(request_, path);
    // The view is not used after the dialog has ended; with the pointer null, UpdatePreview and
    // ShowBlankPicture do nothing.
    dialog_ = nullptr;
    return result;
}

void CFileDialogThumbnail::OnInitDialog(shell::FileDialogView& dialog) {
    dialog_ = &dialog;
    // The pointer above and this bitmap must both be set before ShowBlankPicture, which uses them.
    blankBitmap_.assign(std::size_t(kThumbnailSide) * kThumbnailSide, kBlankColour);
    ShowBlankPicture();
    for (int i = 0; i < kRowCount; ++i)
        (void)dialog.SetControlText(kFirstLabelId + i, i < kLabelledRows ? GetFileDialogLabel(i) : u"");
    for (int i = 0; i < kRowCount; ++i) (void)dialog.SetControlText(kFirstValueId + i, u"");
    // A path left from an earlier run would make UpdatePreview believe its preview is still shown,
    // while the controls have just been blanked.
    lastPath_.clear();
}

void CFileDialogThumbnail::OnFileNameChange(shell::FileDialogView& dialog) {
    dialog_ = &dialog;
    if (!UpdatePreview()) ShowNoPreview();
}

// Returns 1 when the controls show the preview of the current path, and 0 when the caller has to
// blank them. On 0 this method has not touched the controls itself.
int CFileDialogThumbnail::UpdatePreview() {
    if (!dialog_) return 0;
    const std::string path = dialog_->GetPathName();
    // The same name reported twice is not read again; an empty last path means that no preview is
    // shown.
    if (!lastPath_.empty() && path == lastPath_) return 1;
    // Only a regular file is opened: a pipe or a device would block or
    // never end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    std::unique_ptr<CSaveInfoFile> file;
    if (!CSaveInfoFile::OpenNew(file, path)) return 0;
    ++reads_;
    FilePreview preview;
    if (!ReadFilePreview(*file, preview)) return 0;
    // The pixels move into the member, leaving the local preview with only its texts, which are
    // all that ShowSaveInfo needs.
    thumbnailBitmap_ = std::move(preview.pixels);
    (void)dialog_->SetControlPicture(kPictureId, thumbnailBitmap_);
    ShowSaveInfo(preview);
    // Set only after everything is shown, so a failed read never marks its path as done.
    lastPath_ = path;
    return 1;
}

// Needs a dialog pointer that is not null, which UpdatePreview has checked. The order of the rows
// must match the labels: game name, date, city, company.
void CFileDialogThumbnail::ShowSaveInfo(const FilePreview& preview) {
    (void)dialog_->SetControlText(kFirstValueId, preview.gameName);
    (void)dialog_->SetControlText(kFirstValueId + 1, preview.date);
    (void)dialog_->SetControlText(kFirstValueId + 2, preview.cityName);
    (void)dialog_->SetControlText(kFirstValueId + 3, preview.companyName);
}

void CFileDialogThumbnail::ShowNoPreview() {
    ShowBlankPicture();
    if (dialog_)
        for (int i = 0; i < kRowCount; ++i) (void)dialog_->SetControlText(kFirstValueId + i, u"");
    // Without this, going from a save to a folder and back to the same save would match the last
    // path and leave the preview blank.
    lastPath_.clear();
}

void CFileDialogThumbnail::ShowBlankPicture() {
    if (!dialog_) return;
    (void)dialog_->SetControlPicture(kPictureId, blankBitmap_);
}

void CFileDialogThumbnail::OnPaint(shell::FileDialogView& dialog) {
    // A rule under each labelled row, from the label's left to the value's
    // right edge.
    for (int i = 0; i < kLabelledRows; ++i) {
        // The rectangles are asked for at each paint, so the rules follow the controls' current
        // places. A label and its value have equal y and height in the template, which keeps the
        // line level.
        const shell::Rect label = dialog.ControlRect(kFirstLabelId + i);
        const shell::Rect value = dialog.ControlRect(kFirstValueId + i);
        dialog.PaintLine(shell::Point{label.left, label.bottom}, shell::Point{value.right, value.bottom}, kRuleColour);
    }
}
