/*
 * Shows a folder's files in a panel over the view host and lets the player pick or type one path.
 * RunFileDialogModal builds the view and hands it to the modal loop; Open puts it into the host as
 * overlay together with the name field, and Close takes both out again. Keys and mouse presses
 * change the folder, the selection or the filter, or lead to Accept or Cancel, which store the
 * outcome through End. Layout turns the client size into the panel's rectangle, and the row and
 * button rectangles derived from it serve painting and hit tests alike. Draw repaints the canvas
 * only when needed and copies it to the frame.
 */
#include "platform/shell/FileDialogView.h"

#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/DialogTexts.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/Window.h"

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

// The panel, in pixels.
constexpr int32_t kPad = 8;
constexpr int32_t kMinPanelWidth = 560;
constexpr int32_t kFolderRowTop = 30;
constexpr int32_t kRowHeight = 22;
constexpr int32_t kListTop = 58;
constexpr int32_t kListRowHeight = 18;
constexpr int32_t kScrollBarWidth = 12;
constexpr int32_t kLabelWidth = 100;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kUpButtonWidth = 46;
// The 4 is the list's frame, 2 pixels above the rows and 2 below; ListRow and Paint use the same
// 2, so these places must change together.
constexpr int32_t kNameRowTop = kListTop + kFileDialogListRows * kListRowHeight + 4 + kPad;
constexpr int32_t kTypeRowTop = kNameRowTop + kRowHeight + 6;
constexpr int32_t kExtensionTop = kTypeRowTop + kRowHeight + kPad;
constexpr int kWheelRows = 3;

// Colours (0xRRGGBB).
constexpr uint32_t kFolderIconColour = 0xE8C060;
constexpr uint32_t kScrollThumbColour = 0xC2C2C2;

// The one open file dialog: Open sets it and refuses while it is set, Close clears it.
FileDialogView* g_current = nullptr;

// Folds A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Folders come first, then names without regard to ASCII case, a shorter name before a longer one
// it begins. The last comparison by raw bytes sets the order of names that differ only in case:
// "Map" comes before "map". Equal entries give false, as std::sort demands.
bool NameBefore(const FileDialogEntry& a, const FileDialogEntry& b) {
    if (a.folder != b.folder) return a.folder;
    const auto n = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = FoldAscii(a.name[i]), y = FoldAscii(b.name[i]);
        // Compared unsigned, so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

// "Name|pattern|Name|pattern||" → the pairs.
template<typename Filter>
std::vector<Filter> ParseFilter(std::string_view text) {
    // "All|*.*||" gives the fields "All", "*.*" and one empty field. The pair loop needs two
    // fields at a time, so the odd empty one falls away and one filter remains.
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('|', at);
        if (end == std::string_view::npos) end = text.size();
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<Filter> filters;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        // An empty pair ends the list, even when more fields follow it.
        if (fields[i].empty() && fields[i + 1].empty()) break;
        filters.push_back(Filter{std::string(fields[i]), std::string(fields[i + 1])});
    }
    return filters;
}

// Tries the patterns between semicolons one by one, without the spaces around them: "*.bmp; *.tga"
// tests "*.bmp", then "*.tga". An empty list makes one round with an empty pattern and matches
// nothing.
bool MatchesPatterns(std::string_view patterns, std::string_view name) {
    std::size_t at = 0;
    while (at <= patterns.size()) {
        std::size_t end = patterns.find(';', at);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view pattern = patterns.substr(at, end - at);
        while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
        while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
        // "*.*" stands for every file, dot or not.
        if (pattern == "*.*" || pattern == "*") return true;
        if (!pattern.empty() && os::MatchWildcard(pattern, name)) return true;
        at = end + 1;
    }
    return false;
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

} // namespace

// The extension is copied and its pointer cleared, so the caller's may go away after this. The
// hooks stay a plain pointer and must live as long as the view uses them.
FileDialogView::FileDialogView(const FileDialogRequest& request) : request_(request) {
    if (request.extension) extension_ = *request.extension;
    request_.extension = nullptr;
    filters_ = ParseFilter<Filter>(request.filter);
    for (const FileDialogControl& c : extension_.controls) statics_.push_back(StaticControl{c, {}, {}});
}

FileDialogView::~FileDialogView() { Close(); }

// Fails when this view is open already, the host has an overlay, or another file dialog is up. On
// success the field, the overlay and the first folder are in place before OnInitDialog runs.
bool FileDialogView::Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) {
    if (host_ || host.Overlay() || g_current) return false;
    name_ = std::make_unique<DialogField>([this](int key) { return OnKey(key); });
    // The host may refuse the field, so this comes before anything else is changed; a failed Open
    // leaves neither an overlay nor g_current behind.
    if (!name_->CreateIn(host)) {
        name_.reset();
        return false;
    }
    host_ = &host;
    host.SetOverlay(this);
    g_current = this;
    running_ = true;
    // Cancelled is the result until Accept succeeds, so a dialog that is taken down early reads as
    // cancelled.
    result_ = kFileDialogCancelled;
    chosen_.clear();
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    Layout();

    std::string start = request_.initialFolder;
    std::string current;
    // A missing or empty initial folder falls back to the current one, and that to the root; a
    // relative folder is joined to the current one. If the result cannot be listed, the root is
    // shown.
    if (start.empty() || !os::DirectoryExists(start)) start = os::GetCurrentFolder(current) ? current : "/";
    if (!os::IsAbsolutePath(start) && os::GetCurrentFolder(current)) start = current + start;
    if (!ShowFolder(start)) (void)ShowFolder("/");
    name_->SetText(os::Utf8ToUtf16(request_.fileName));
    // An end below 0 means the end of the text, so the whole name is selected and the first typed
    // character replaces it.
    name_->SetSel(0, -1);
    name_->Show();
    name_->Focus();
    if (request_.hooks) request_.hooks->OnInitDialog(*this);
    Changed();
    return true;
}

// May be called repeatedly: without a host it returns at once. The name field object stays, only
// hidden and taken out of the host, so NameText still answers afterwards.
void FileDialogView::Close() {
    if (!host_) return;
    if (name_) {
        name_->Hide();
        name_->DestroyControl();
    }
    // Another overlay may have taken the place by now; that one is left alone.
    if (host_->Overlay() == this) host_->SetOverlay(nullptr);
    host_ = nullptr;
    if (g_current == this) g_current = nullptr;
    // A dialog still running ends as cancelled, while a result stored earlier by End is kept.
    if (running_) End(kFileDialogCancelled, {});
}

void FileDialogView::Relayout(int32_t clientWidth, int32_t clientHeight) {
    // The same size returns early, which keeps the painted canvas.
    if (clientWidth == clientWidth_ && clientHeight == clientHeight_) return;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    Layout();
}

// Centres the panel and places everything that depends on it. With a client width of 800 and an
// extension of 400 dialog units, the extension is 600 pixels, the panel 616, and its left edge 92.
void FileDialogView::Layout() {
    const int32_t extW = DialogUnitsX(extension_.cx), extH = DialogUnitsY(extension_.cy);
    const int32_t w = std::max(kMinPanelWidth, extW + 2 * kPad);
    const int32_t h = kExtensionTop + (extH > 0 ? extH + kPad : 0);
    // A client smaller than the panel would give a negative corner: 500 wide gives -30. It becomes
    // 0, so the top left part stays in view and the rest runs past the edge.
    const int32_t x = std::max(0, (clientWidth_ - w) / 2), y = std::max(0, (clientHeight_ - h) / 2);
    panel_ = Rect{x, y, x + w, y + h};
    for (StaticControl& s : statics_) {
        const FileDialogControl& c = s.layout;
        const int32_t left = x + kPad + DialogUnitsX(c.x), top = y + kExtensionTop + DialogUnitsY(c.y);
        // A picture shows its image at the image's own size.
        const int32_t cw = c.picture ? kFileDialogPictureSide : DialogUnitsX(c.cx);
        const int32_t ch = c.picture ? kFileDialogPictureSide : DialogUnitsY(c.cy);
        s.rect = Rect{left, top, left + cw, top + ch};
    }
    if (name_) {
        const Rect r = NameRect();
        name_->SetRect(r.left, r.top, r.right, r.bottom);
    }
    // The canvas was painted for the old rectangle and must not be copied to the new one.
    canvas_.Reset();
    Changed();
}

// Takes the row on the screen, counted from 0 at the top of the list; the entry there is top_ plus
// that row. The scroll bar's strip is left out on the right.
Rect FileDialogView::ListRow(int visibleRow) const {
    const int32_t top = panel_.top + kListTop + 2 + visibleRow * kListRowHeight;
    return Rect{panel_.left + kPad + 2, top, panel_.right - kPad - 2 - kScrollBarWidth, top + kListRowHeight};
}

Rect FileDialogView::UpButton() const {
    const int32_t top = panel_.top + kFolderRowTop;
    return Rect{panel_.right - kPad - kUpButtonWidth, top, panel_.right - kPad, top + kRowHeight};
}

// One kPad lies at the panel's edge and one before the button. In a panel 560 wide the field runs
// from 108 to 464. Layout gives the same rectangle to the name field.
Rect FileDialogView::NameRect() const {
    const int32_t top = panel_.top + kNameRowTop;
    return Rect{panel_.left + kPad + kLabelWidth, top, panel_.right - 2 * kPad - kButtonWidth, top + kRowHeight};
}

Rect FileDialogView::OkButton() const {
    const int32_t top = panel_.top + kNameRowTop;
    return Rect{panel_.right - kPad - kButtonWidth, top, panel_.right - kPad, top + kRowHeight};
}

Rect FileDialogView::TypeButton() const {
    const int32_t top = panel_.top + kTypeRowTop;
    return Rect{panel_.left + kPad + kLabelWidth, top, panel_.right - 2 * kPad - kButtonWidth, top + kRowHeight};
}

Rect FileDialogView::CancelButton() const {
    const int32_t top = panel_.top + kTypeRowTop;
    return Rect{panel_.right - kPad - kButtonWidth, top, panel_.right - kPad, top + kRowHeight};
}

// Without filters each name passes. ListFolder asks this for files only, so folders stay visible
// under any filter.
bool FileDialogView::Matches(std::string_view name) const {
    if (filters_.empty()) return true;
    return MatchesPatterns(filters_[std::size_t(std::clamp(filterIndex_, 0, FilterCount() - 1))].patterns, name);
}

// Fills out with the folder's visible entries, sorted. False means the folder could not be opened;
// out is then empty.
bool FileDialogView::ListFolder(const std::string& folder, std::vector<FileDialogEntry>& out) const {
    out.clear();
    // O_DIRECTORY makes a path to a plain file fail here rather than at the first read.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir closes it; only the failure branch
    // closes it by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        // Leaves out "." and ".." along with hidden files; the way up is LeaveFolder.
        if (name.empty() || name.front() == '.') continue;
        // What a link leads to counts; a dangling link is left out.
        struct stat st {};
        // Looks the name up relative to the open folder, so no path has to be joined and a rename
        // of the folder meanwhile does no harm.
        if (::fstatat(fd, e->d_name, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode))
            out.push_back(FileDialogEntry{std::string(name), true});
        else if (S_ISREG(st.st_mode) && Matches(name))
            out.push_back(FileDialogEntry{std::string(name), false});
        // The cut comes before the sort, so an overlong folder shows the entries that readdir gave
        // first, not the first by name.
        if (out.size() >= kFileDialogMaxEntries) break;
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), NameBefore);
    return true;
}

// Lists into a local vector and commits only on success, so a folder that cannot be read leaves
// the old one on view with its selection. folder_ gets a closing slash here, which lets the other
// methods append a name directly.
bool FileDialogView::ShowFolder(std::string_view folder) {
    // This copy also matters because NextFilter passes folder_ itself, which is assigned below.
    const std::string path = WithSlash(NormalizePathText(folder));
    std::vector<FileDialogEntry> listed;
    if (!ListFolder(path, listed)) return false;
    folder_ = path;
    entries_ = std::move(listed);
    top_ = 0;
    const bool hadSelection = selection_ >= 0;
    selection_ = -1;
    Changed();
    // The hook hears of a new folder only when a selection was lost through it, and only after the
    // new state is complete.
    if (hadSelection && request_.hooks && running_) request_.hooks->OnFileNameChange(*this);
    return true;
}

bool FileDialogView::LeaveFolder() {
    if (folder_ == "/") return false;
    return ShowFolder(folder_ + "..");
}

// ShowFolder replaces entries_, so after a success the index and references to the old entries no
// longer hold.
bool FileDialogView::EnterEntry(int index) {
    if (index < 0 || index >= int(entries_.size()) || !entries_[std::size_t(index)].folder) return false;
    return ShowFolder(folder_ + entries_[std::size_t(index)].name);
}

void FileDialogView::NextFilter() {
    if (filters_.size() < 2) return;
    // Wraps around: with three filters, index 2 goes to 0. The folder is then listed again, which
    // also clears the selection.
    filterIndex_ = (filterIndex_ + 1) % FilterCount();
    (void)ShowFolder(folder_);
}

// An index of -1 clears the selection. Choosing the current index again does nothing, so the hook
// is called for real changes only.
void FileDialogView::Select(int index) {
    if (index < -1 || index >= int(entries_.size())) return;
    if (index == selection_) return;
    selection_ = index;
    // Only a file's name goes into the field; selecting a folder keeps the name the player has
    // typed.
    if (index >= 0 && !entries_[std::size_t(index)].folder && name_) {
        name_->SetText(os::Utf8ToUtf16(entries_[std::size_t(index)].name));
        name_->SetSel(0, -1);
    }
    ScrollToSelection();
    Changed();
    if (request_.hooks) request_.hooks->OnFileNameChange(*this);
}

// Moves the list by the least amount: a selection above the window becomes its first row, one
// below it becomes its last.
void FileDialogView::ScrollToSelection() {
    if (selection_ < 0) return;
    if (selection_ < top_) top_ = selection_;
    if (selection_ >= top_ + kFileDialogListRows) top_ = selection_ - kFileDialogListRows + 1;
}

void FileDialogView::SetNameText(std::u16string_view text) {
    if (!name_) return;
    name_->SetText(text);
    name_->SetSel(0, -1);
}

std::u16string FileDialogView::NameText() const { return name_ ? name_->GetText() : std::u16string(); }

// Must not be called before Open has made the field, since the pointer is followed unchecked.
EditControl& FileDialogView::NameField() { return *name_; }

// Empty when the field holds nothing but spaces. A name that begins with a slash stands by itself;
// another is joined to folder_, so " b.txt " in "/a/" is joined as "/a/b.txt".
std::string FileDialogView::TypedPath() const {
    const std::string typed = os::Utf16ToUtf8(NameText());
    std::string_view t = typed;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) return {};
    const std::string joined = t.front() == '/' ? std::string(t) : folder_ + std::string(t);
    return NormalizePathText(joined);
}

// The selection goes before the typed name, and a selected folder gets a closing slash. With
// neither, the answer is the shown folder.
std::string FileDialogView::GetPathName() const {
    if (selection_ >= 0) {
        const FileDialogEntry& e = entries_[std::size_t(selection_)];
        return folder_ + e.name + (e.folder ? "/" : "");
    }
    const std::string typed = TypedPath();
    return typed.empty() ? folder_ : typed;
}

std::string FileDialogView::Title() const {
    if (!request_.title.empty()) return request_.title;
    return GetDialogText(request_.open ? DialogText::OpenTitle : DialogText::SaveTitle);
}

// True only when the dialog has ended with a chosen path. False covers a refusal as well as a step
// into a folder; the dialog runs on in both cases.
bool FileDialogView::Accept() {
    if (!running_) return false;
    std::string path = TypedPath();
    // A typed name goes before a selected folder: with text in the field, the name is handled
    // below and the folder is not entered.
    if (path.empty()) {
        // No name: a selected folder is entered.
        if (selection_ >= 0 && entries_[std::size_t(selection_)].folder) (void)EnterEntry(selection_);
        return false;
    }
    // The system calls below stop at a NUL, so they would test another path than the one returned.
    if (path.find('\0') != std::string::npos) return false;
    // A closing slash cannot name a file, so this returns even when the folder cannot be shown;
    // the typed text then stays for correction.
    if (path.back() == '/' || os::DirectoryExists(path)) {
        // A folder's name shows that folder.
        if (ShowFolder(path)) SetNameText(u"");
        return false;
    }
    // A name without an extension takes the default one.
    const std::string_view base = os::FileNamePart(path);
    // With the default "txt", "save" becomes "save.txt" and "save.old" stays as it is. base points
    // into path and must not be used after the append.
    if (!request_.defaultExtension.empty() && base.find('.') == std::string_view::npos)
        path += "." + request_.defaultExtension;
    const std::string folder(os::FolderPart(path));
    const auto refuse = [&](DialogText why) {
        (void)ShowMessageBox(path + "\n" + GetDialogText(why), Title(), kMessageBoxOk | kMessageBoxIconExclamation);
        return false;
    };
    // Tested before the file itself, so a missing folder is reported as such and not as a missing
    // file.
    if ((request_.flags & kFileDialogPathMustExist) && !os::DirectoryExists(folder))
        return refuse(DialogText::FolderMissing);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // The default extension can lead here: typing "maps" with the default "d" gives "maps.d",
    // which may be a folder. Devices and pipes are refused as well.
    if (exists && !S_ISREG(st.st_mode)) return refuse(DialogText::NotAFile);
    if ((request_.flags & kFileDialogFileMustExist) && !exists) return refuse(DialogText::FileMissing);
    if (exists && !request_.open) {
        // Comes before the overwrite question, so the player is not asked about a file that would
        // then be refused.
        if ((request_.flags & kFileDialogNoReadOnlyReturn) && ::access(path.c_str(), W_OK) != 0)
            return refuse(DialogText::ReadOnly);
        if (request_.flags & kFileDialogOverwritePrompt) {
            const int answer = ShowMessageBox(path + "\n" + GetDialogText(DialogText::ReplaceFile), Title(),
                kMessageBoxYesNo | kMessageBoxIconExclamation);
            // Any answer but yes returns to the dialog with the name still in the field.
            if (answer != kMessageBoxIdYes) return false;
        }
    }
    End(kFileDialogChosen, path);
    return true;
}

void FileDialogView::Cancel() {
    if (running_) End(kFileDialogCancelled, {});
}

// Only stores the outcome; the overlay and the name field stay until Close.
void FileDialogView::End(int result, std::string path) {
    running_ = false;
    result_ = result;
    chosen_ = std::move(path);
}

// Receives keys through the name field's callback; true means the key was used here. Home and End
// belong to the list, while keys such as Left and Right are not taken.
bool FileDialogView::OnKey(int virtualKey) {
    if (!running_) return false;
    switch (virtualKey) {
    case kVkReturn: (void)Accept(); return true;
    case kVkEscape: Cancel(); return true;
    case kVkUp:
        // With nothing selected, selection_ is -1, and both Up and Down choose the first entry:
        // max(0, -2) and min(last, 0) give 0.
        if (!entries_.empty()) Select(std::max(0, selection_ - 1));
        return true;
    case kVkDown:
        if (!entries_.empty()) Select(std::min(int(entries_.size()) - 1, selection_ + 1));
        return true;
    case kVkHome:
        if (!entries_.empty()) Select(0);
        return true;
    case kVkEnd:
        if (!entries_.empty()) Select(int(entries_.size()) - 1);
        return true;
    default: return false;
    }
}

// Only button 0 counts. The first area that holds the point takes the press.
void FileDialogView::OnButtonDown(int button, Point at, int clicks) {
    if (!running_ || button != 0) return;
    if (RectContains(OkButton(), at)) {
        (void)Accept();
    } else if (RectContains(CancelButton(), at)) {
        Cancel();
    } else if (RectContains(UpButton(), at)) {
        (void)LeaveFolder();
    } else if (RectContains(TypeButton(), at)) {
        NextFilter();
    } else if (RectContains(NameRect(), at)) {
        if (name_) name_->Focus();
    } else {
        for (int row = 0; row < kFileDialogListRows; ++row) {
            if (!RectContains(ListRow(row), at)) continue;
            const int index = top_ + row;
            // A press on an empty row below the last entry changes nothing; the selection stays.
            if (index >= int(entries_.size())) return;
            Select(index);
            // Select has put a file's name into the field by now, which is where Accept reads it.
            if (clicks >= 2) {
                if (entries_[std::size_t(index)].folder)
                    (void)EnterEntry(index);
                else
                    (void)Accept();
            }
            return;
        }
        // The scroll bar's track: a page up or down.
        const Rect first = ListRow(0), last = ListRow(kFileDialogListRows - 1);
        // The side is decided by the middle of the track, not by the thumb. Rows are turned into
        // wheel notches, so a page is the row count rounded down to a multiple of kWheelRows.
        if (at.x >= first.right && at.x < first.right + kScrollBarWidth && at.y >= first.top && at.y < last.bottom)
            OnWheel(at.y < (first.top + last.bottom) / 2 ? kFileDialogListRows / kWheelRows
                                                         : -kFileDialogListRows / kWheelRows);
    }
}

// Positive notches go towards the start of the list. The top row stops where the last page is
// full, and a list that fits does not move. The selection is not touched.
void FileDialogView::OnWheel(int notches) {
    const int most = std::max(0, int(entries_.size()) - kFileDialogListRows);
    const int top = std::clamp(top_ - notches * kWheelRows, 0, most);
    if (top != top_) {
        top_ = top;
        Changed();
    }
}

// --- the extension area ---

bool FileDialogView::SetControlText(int id, std::u16string_view text) {
    for (StaticControl& s : statics_) {
        if (s.layout.id != id || s.layout.picture) continue;
        // The same text again succeeds without asking for a new paint, so hooks may set it freely.
        if (s.layout.text != text) {
            s.layout.text.assign(text);
            Changed();
        }
        return true;
    }
    return false;
}

std::u16string FileDialogView::ControlText(int id) const {
    for (const StaticControl& s : statics_)
        if (s.layout.id == id) return s.layout.text;
    return {};
}

// Takes exactly one pixel for each point of the square, or none to remove the image; Paint indexes
// the copy without checking its size again.
bool FileDialogView::SetControlPicture(int id, std::span<const uint32_t> pixels) {
    constexpr std::size_t kSize = std::size_t(kFileDialogPictureSide) * kFileDialogPictureSide;
    if (!pixels.empty() && pixels.size() != kSize) return false;
    for (StaticControl& s : statics_) {
        if (s.layout.id != id || !s.layout.picture) continue;
        s.image.assign(pixels.begin(), pixels.end());
        Changed();
        return true;
    }
    return false;
}

// The span points into the view's own copy and holds until the picture is set again or the view is
// gone. It is empty without an image or for an unknown id.
std::span<const uint32_t> FileDialogView::ControlPicture(int id) const {
    for (const StaticControl& s : statics_)
        if (s.layout.id == id) return s.image;
    return {};
}

Rect FileDialogView::ControlRect(int id) const {
    for (const StaticControl& s : statics_)
        if (s.layout.id == id) return s.rect;
    return {};
}

// --- painting ---

void FileDialogView::PaintLine(Point from, Point to, uint32_t colour) {
    font::DibSection* bitmap = canvas_.Bitmap();
    // painting_ is true only while OnPaint runs; a call at another time draws nothing.
    if (!painting_ || !bitmap) return;
    // Bresenham over client points, clipped to the panel.
    int32_t x = from.x, y = from.y;
    // dx is never negative and dy never positive, so err can serve all eight directions. From
    // (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the points are (0,0), (1,0), (2,1)
    // and (3,1).
    const int32_t dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    const int32_t sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int32_t err = dx + dy;
    for (int32_t steps = 0; steps <= dx - dy; ++steps) {
        const int32_t cx = x - panel_.left, cy = y - panel_.top;
        // Points outside are skipped one by one while the walk goes on, so a line that starts
        // outside the panel still appears where it enters.
        if (cx >= 0 && cy >= 0 && cx < bitmap->Width() && cy < bitmap->Height())
            reinterpret_cast<uint32_t*>(bitmap->Row(cy))[cx] = colour;
        if (x == to.x && y == to.y) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Draws the whole panel anew, back to front, in client pixels like the hit tests. When the canvas
// cannot begin, nothing is drawn and the hook is not called.
void FileDialogView::Paint() {
    DialogCanvas& c = canvas_;
    if (!c.Begin(panel_)) return;
    c.Frame(os::Utf8ToUtf16(Title()), kPad);

    // The folder row.
    const Rect up = UpButton();
    c.Text(panel_.left + kPad, c.Middle(up), os::Utf8ToUtf16(GetDialogText(DialogText::LookIn)), kDialogTextColour,
        panel_.left + kPad + kLabelWidth);
    c.Text(panel_.left + kPad + kLabelWidth, c.Middle(up), os::Utf8ToUtf16(folder_), kDialogTextColour, up.left - kPad);
    c.Button(up, os::Utf8ToUtf16(GetDialogText(DialogText::Up)));

    // The list with its scroll bar.
    const Rect first = ListRow(0), last = ListRow(kFileDialogListRows - 1);
    const Rect list{first.left - 2, first.top - 2, last.right + kScrollBarWidth + 2, last.bottom + 2};
    c.FillRect(list, kDialogListColour);
    c.FrameRect(list, kDialogBorderColour);
    for (int row = 0; row < kFileDialogListRows; ++row) {
        const int index = top_ + row;
        if (index >= int(entries_.size())) break;
        const FileDialogEntry& e = entries_[std::size_t(index)];
        const Rect r = ListRow(row);
        const bool selected = index == selection_;
        if (selected) c.FillRect(r, kDialogSelectedColour);
        int32_t x = r.left + 4;
        if (e.folder) {
            c.FillRect(Rect{x, r.top + 5, x + 12, r.bottom - 4}, kFolderIconColour);
            c.FrameRect(Rect{x, r.top + 5, x + 12, r.bottom - 4}, kDialogBorderColour);
        }
        // Files are indented as well, so their names line up with those of folders behind the
        // icon.
        x += 18;
        c.Text(x, c.Middle(r), os::Utf8ToUtf16(e.name), selected ? kDialogSelectedTextColour : kDialogTextColour,
            r.right - 2);
    }
    const Rect track{first.right, first.top, first.right + kScrollBarWidth, last.bottom};
    c.FillRect(track, kDialogPanelColour);
    const int count = int(entries_.size());
    if (count > kFileDialogListRows) {
        const int32_t h = track.Height();
        // The thumb takes the share of the track that the visible rows have of all entries: with
        // twice as many entries as rows it is half the track. It keeps at least 12 pixels, and the
        // product is taken in 64 bits against overflow.
        const int32_t thumbH = std::max<int32_t>(12, int32_t(int64_t(h) * kFileDialogListRows / count));
        // top_ at 0 puts the thumb at the top; at its largest value, count less the visible rows,
        // the thumb ends exactly at the bottom of the track.
        const int32_t thumbTop =
            track.top + int32_t(int64_t(h - thumbH) * top_ / std::max(1, count - kFileDialogListRows));
        c.FillRect(Rect{track.left + 1, thumbTop, track.right - 1, thumbTop + thumbH}, kScrollThumbColour);
    }

    // The name and type rows (the name field draws itself over its place).
    const Rect name = NameRect();
    c.Text(panel_.left + kPad, c.Middle(name), os::Utf8ToUtf16(GetDialogText(DialogText::FileName)), kDialogTextColour,
        name.left - 2);
    c.FillRect(name, kDialogListColour);
    c.Button(OkButton(), os::Utf8ToUtf16(MessageBoxButtonCaption(kMessageBoxIdOk)));
    const Rect type = TypeButton();
    c.Text(panel_.left + kPad, c.Middle(type), os::Utf8ToUtf16(GetDialogText(DialogText::FilesOfType)),
        kDialogTextColour, type.left - 2);
    c.Button(type, filters_.empty() ? std::u16string() : os::Utf8ToUtf16(filters_[std::size_t(filterIndex_)].label));
    c.Button(CancelButton(), os::Utf8ToUtf16(MessageBoxButtonCaption(kMessageBoxIdCancel)));

    // The extension area.
    font::DibSection& bitmap = *c.Bitmap();
    for (const StaticControl& s : statics_) {
        if (s.layout.picture) {
            if (s.image.empty()) continue;
            // The bitmap begins at the panel's corner, so the client position is shifted before
            // pixels are written directly; rows and columns outside the bitmap are skipped.
            const int32_t x0 = s.rect.left - panel_.left, y0 = s.rect.top - panel_.top;
            for (int32_t y = 0; y < kFileDialogPictureSide; ++y) {
                if (y0 + y < 0 || y0 + y >= bitmap.Height()) continue;
                auto* row = reinterpret_cast<uint32_t*>(bitmap.Row(y0 + y));
                for (int32_t x = 0; x < kFileDialogPictureSide; ++x)
                    if (x0 + x >= 0 && x0 + x < bitmap.Width())
                        row[x0 + x] = s.image[std::size_t(y) * kFileDialogPictureSide + std::size_t(x)];
            }
            continue;
        }
        c.Text(s.rect.left, s.rect.top, s.layout.text, kDialogTextColour, s.rect.right);
    }
    if (request_.hooks) {
        // The hook comes last so that its lines lie over the finished panel, and PaintLine is open
        // to it only between these two assignments.
        painting_ = true;
        request_.hooks->OnPaint(*this);
        painting_ = false;
    }
}

void FileDialogView::Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) {
    if (!pixels || panel_.IsEmpty()) return;
    // Painting happens only after a change or without a picture; the copy below is made on each
    // call, because the frame under the dialog is handed in anew.
    if (dirty_ || !canvas_.HasPicture()) {
        Paint();
        dirty_ = false;
    }
    canvas_.CopyTo(pixels, pitchPixels, width, height);
}

FileDialogView* CurrentFileDialog() { return g_current; }

// Fails when the overlay cannot be run, which differs from a cancel. path is written only for a
// chosen file; the view closes itself when it goes out of scope.
int RunFileDialogModal(const FileDialogRequest& request, std::string& path) {
    FileDialogView dialog(request);
    if (!RunOverlayModal(request.owner, dialog, "filedialog")) return kFileDialogFailed;
    if (dialog.Result() == kFileDialogChosen) path = dialog.ChosenPath();
    return dialog.Result();
}

} // namespace shell
