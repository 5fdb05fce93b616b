// The shell's own file dialog: what a folder's list holds, moving between
// folders, and what OK does with the request's flags.
#include "platform/shell/FileDialogView.h"

#include "platform/shell/MessageBox.h"
#include "platform/shell/ShellTestSupport.h"
#include "platform/shell/ViewHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The file dialog view is run here without a window, on a real folder tree that the fixture builds
// afresh for each test. Open fills a request, makes the view and lays it over the fixture's host;
// the tests then act on it through its methods, mouse clicks or keys sent by way of the host.
// Accept either ends the dialog with a chosen path, moves to a typed folder, or keeps the dialog
// running, often after a message box. Those boxes are answered from a process-wide queue, which
// must be filled before Accept is called.
constexpr const char* kFilter = "Save Files (*.kvd)|*.kvd|All Files (*.*)|*.*||";
constexpr unsigned kOpenFlags =
    shell::kFileDialogFileMustExist | shell::kFileDialogPathMustExist | shell::kFileDialogNoChangeDir;
constexpr unsigned kSaveFlags = shell::kFileDialogOverwritePrompt | shell::kFileDialogPathMustExist |
    shell::kFileDialogNoReadOnlyReturn | shell::kFileDialogNoChangeDir;


class FileDialogViewTest : public ::testing::Test {
protected:
    // The tree holds one entry for each listing rule: mixed case, another extension, dot names,
    // links to a folder and to a file, a link to nothing, and a pipe. A folder must be made before
    // the files in it, since Touch creates no folders.
    void SetUp() override {
        shell::ClearMessageBoxAnswers();
        root_ = fs::path(folder_.path()).string();
        // Folder() ends with a slash, and names are appended straight to root_, so the root needs
        // one too.
        if (root_.back() != '/') root_ += '/';
        Touch("b.kvd");
        Touch("A.KVD");
        Touch("c.kvd");
        Touch("notes.txt");
        Touch(".hidden.kvd");
        fs::create_directory(root_ + "saves");
        fs::create_directory(root_ + "Zeta");
        fs::create_directory(root_ + ".cache");
        Touch("saves/inner.kvd");
        fs::create_directory(root_ + "elsewhere");
        fs::create_directory(root_ + "elsewhere/deep");
        Touch("elsewhere/deep/far.kvd");
        fs::create_directory_symlink(root_ + "elsewhere/deep", root_ + "linked");
        fs::create_symlink(root_ + "c.kvd", root_ + "link.kvd");
        fs::create_symlink(root_ + "missing.kvd", root_ + "dangling.kvd");
        // A pipe matches *.kvd by name but is no regular file, so it has to be left out of the
        // list and refused when typed.
        ASSERT_EQ(::mkfifo((root_ + "pipe.kvd").c_str(), 0600), 0);
    }
    // The view goes first, while the host it was opened on still exists. Box answers and dialog
    // texts are process-wide and would otherwise reach the next test.
    void TearDown() override {
        view_.reset();
        shell::ClearMessageBoxAnswers();
        shell::SetDialogTexts(nullptr);
    }
    // The temporary stream closes at the end of the statement, so the one-byte file is complete
    // when Touch returns.
    void Touch(const std::string& name) { std::ofstream(root_ + name) << "x"; }

    // A second call destroys the former view at the assignment, before the new one opens on the
    // same host, which takes one dialog at a time. References from earlier calls are dead from
    // then on.
    shell::FileDialogView& Open(bool open, unsigned flags, const std::string& name = "") {
        request_ = shell::FileDialogRequest{};
        request_.open = open;
        request_.flags = flags;
        request_.filter = kFilter;
        request_.defaultExtension = "kvd";
        request_.initialFolder = root_;
        request_.fileName = name;
        view_ = std::make_unique<shell::FileDialogView>(request_);
        EXPECT_TRUE(view_->Open(host_, 800, 600));
        return *view_;
    }
    // The slash added to folders lets one list of strings check both the order and the kind of
    // each entry.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const shell::FileDialogEntry& e : view_->Entries()) names.push_back(e.folder ? e.name + "/" : e.name);
        return names;
    }
    // The name is given without the slash that Names adds. The index holds only for the current
    // folder and filter, so it is looked up again after each move.
    int IndexOf(const std::string& name) const {
        const auto& entries = view_->Entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return int(i);
        return -1;
    }

    kvtest::TempFolder folder_{"filedialog"};
    std::string root_;
    // Declared before view_, so that the host is destroyed after the view.
    shell::ViewHost host_{nullptr};
    shell::FileDialogRequest request_;
    std::unique_ptr<shell::FileDialogView> view_;
};

// ------------------------------------------------------------ the list

TEST_F(FileDialogViewTest, AFolderListsFoldersThenMatchingFilesSortedWithoutHiddenOrSpecialEntries) {
    shell::FileDialogView& dialog = Open(true, kOpenFlags);
    EXPECT_EQ(dialog.Folder(), root_);
    // Case is ignored in both matching and sorting: A.KVD passes *.kvd, and saves comes before
    // Zeta, where plain byte order would put the capital first. Links are listed as what they lead
    // to, so linked stands among the folders and the dangling link is missing.
    EXPECT_EQ(Names(),
        (std::vector<std::string>{"elsewhere/", "linked/", "saves/", "Zeta/", "A.KVD", "b.kvd", "c.kvd", "link.kvd"}));
    // The other filter lists every file.
    dialog.NextFilter();
    // Only notes.txt is added: dot names, the pipe and the dangling link stay out under *.* as
    // well.
    EXPECT_EQ(Names(),
        (std::vector<std::string>{
            "elsewhere/", "linked/", "saves/", "Zeta/", "A.KVD", "b.kvd", "c.kvd", "link.kvd", "notes.txt"}));
    // The filter string holds two label and pattern pairs, so the second step wraps from index 1
    // back to 0.
    dialog.NextFilter();
    EXPECT_EQ(dialog.FilterIndex(), 0);
}

TEST_F(FileDialogViewTest, FoldersAreEnteredAndLeftByTheWayThePlayerCame) {
    shell::FileDialogView& dialog = Open(true, kOpenFlags);
    struct Step {
        const char* action;
        const char* arg;
        const char* folder; // relative to the root; "/" the root itself
        bool ok;
    };
    // The steps build on each other, each starting in the folder the one before left. From
    // elsewhere/deep/, "../../saves" climbs two levels to the root and then goes down to saves/,
    // where "./" stays.
    const Step steps[] = {
        {"enter", "saves", "saves/", true},
        {"up", "", "", true},
        {"enter", "b.kvd", "", false},
        // A link is entered under its own name and left back to where it
        // was entered from, not to its target's folder.
        {"enter", "linked", "linked/", true},
        {"up", "", "", true},
        {"type", "elsewhere/deep/", "elsewhere/deep/", true},
        {"type", "../../saves", "saves/", true},
        {"type", "./", "saves/", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + s.arg);
        const std::string action = s.action;
        bool ok = false;
        if (action == "enter") {
            ok = dialog.EnterEntry(IndexOf(s.arg));
        } else if (action == "up") {
            ok = dialog.LeaveFolder();
        } else {
            // Each char is widened by itself, which is right for the ASCII names used here but
            // would not decode UTF-8.
            dialog.SetNameText(std::u16string(s.arg, s.arg + std::strlen(s.arg)));
            // A typed folder is a move and not a choice: Accept returns false and the dialog keeps
            // running.
            ok = !dialog.Accept() && dialog.IsRunning();
        }
        EXPECT_EQ(ok, s.ok);
        EXPECT_EQ(dialog.Folder(), root_ + s.folder);
    }
    // The last step ended in saves/, whose list has no entry for the parent folder.
    EXPECT_EQ(Names(), (std::vector<std::string>{"inner.kvd"}));
    // Up walks to the file system's root and stops there.
    while (dialog.LeaveFolder()) {}
    // The loop ends only because LeaveFolder returns false at the root.
    EXPECT_EQ(dialog.Folder(), "/");
}

TEST_F(FileDialogViewTest, SelectingAFileFillsTheNameAndTheKeysMoveTheSelection) {
    shell::FileDialogView& dialog = Open(true, kOpenFlags);
    dialog.Select(IndexOf("b.kvd"));
    EXPECT_EQ(dialog.NameText(), u"b.kvd");
    EXPECT_EQ(dialog.GetPathName(), root_ + "b.kvd");
    // The rows run on from the folders to the files, so Down goes from b.kvd at index 5 to c.kvd
    // at index 6.
    EXPECT_TRUE(dialog.OnKey(shell::kVkDown));
    EXPECT_EQ(dialog.NameText(), u"c.kvd");
    dialog.Select(IndexOf("saves"));
    EXPECT_EQ(dialog.NameText(), u"c.kvd"); // a folder leaves the name
    // A click on a list row selects; a second click of a double click on a
    // folder enters it.
    const shell::Rect row = dialog.ListRow(IndexOf("Zeta") - dialog.TopRow());
    // ListRow counts from the first visible row, hence the index less TopRow above. The last
    // argument is the click count, so a double click arrives as a 1 and then a 2.
    dialog.OnButtonDown(0, shell::Point{row.left + 5, row.top + 5}, 1);
    EXPECT_EQ(dialog.Selection(), IndexOf("Zeta"));
    dialog.OnButtonDown(0, shell::Point{row.left + 5, row.top + 5}, 2);
    EXPECT_EQ(dialog.Folder(), root_ + "Zeta/");
    const shell::Rect up = dialog.UpButton();
    dialog.OnButtonDown(0, shell::Point{up.left + 2, up.top + 2}, 1);
    EXPECT_EQ(dialog.Folder(), root_);
}

// ------------------------------------------------------------ OK and the flags

TEST_F(FileDialogViewTest, OkChecksTheNameAgainstTheFlags) {
    ::chmod((root_ + "A.KVD").c_str(), 0444);
    const bool root = ::geteuid() == 0; // the read-only bit binds no one but the owner
    struct Case {
        const char* what;
        bool open;
        unsigned flags;
        const char* name;
        int answer; // the box's answer, 0 for none
        bool ended;
        const char* chosen; // relative to the root
        int boxes;
        // Count stands for no text, and is not looked up in rows that expect no box.
        shell::DialogText why = shell::DialogText::Count; // what the box says below the path
    };
    // The extension is added before the file is looked for, so a typed "b" asks about b.kvd, while
    // "new.sav" keeps its own. A link is returned under its own path, and "saves/./mine.kvd" comes
    // back without the dot. For a user other than root, the read-only file is refused outright
    // instead of being offered for replacement.
    const Case cases[] = {
        {"open an existing file", true, kOpenFlags, "b.kvd", 0, true, "b.kvd", 0},
        {"open a missing file", true, kOpenFlags, "nothing.kvd", 0, false, "", 1, shell::DialogText::FileMissing},
        {"open without the must-exist flag", true, 0, "nothing.kvd", 0, true, "nothing.kvd", 0},
        {"open through a link", true, kOpenFlags, "link.kvd", 0, true, "link.kvd", 0},
        {"open a pipe", true, kOpenFlags, "pipe.kvd", 0, false, "", 1, shell::DialogText::NotAFile},
        {"save a new name, extension added", false, kSaveFlags, "new game", 0, true, "new game.kvd", 0},
        {"save with another extension", false, kSaveFlags, "new.sav", 0, true, "new.sav", 0},
        {"replace: yes", false, kSaveFlags, "b.kvd", shell::kMessageBoxIdYes, true, "b.kvd", 1,
            shell::DialogText::ReplaceFile},
        {"replace: no", false, kSaveFlags, "b", shell::kMessageBoxIdNo, false, "", 1, shell::DialogText::ReplaceFile},
        {"replace without the prompt flag", false, shell::kFileDialogPathMustExist, "b.kvd", 0, true, "b.kvd", 0},
        {"save into a missing folder", false, kSaveFlags, "nowhere/x.kvd", 0, false, "", 1,
            shell::DialogText::FolderMissing},
        {"save into a missing folder, no flag", false, 0, "nowhere/x.kvd", 0, true, "nowhere/x.kvd", 0},
        {"save onto a read-only file", false, kSaveFlags, "A.KVD", shell::kMessageBoxIdYes, root, root ? "A.KVD" : "",
            1, root ? shell::DialogText::ReplaceFile : shell::DialogText::ReadOnly},
        {"save onto a pipe", false, kSaveFlags, "pipe.kvd", 0, false, "", 1, shell::DialogText::NotAFile},
        {"save into a subfolder", false, kSaveFlags, "saves/./mine.kvd", 0, true, "saves/mine.kvd", 0},
        {"an empty name", false, kSaveFlags, "  ", 0, false, "", 0},
    };
    // The boxes speak the game's language: each text names its number.
    kvtest::NumberedDialogTexts texts;
    shell::SetDialogTexts(&texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An answer left unused by one row must not answer the next row's box.
        shell::ClearMessageBoxAnswers();
        if (c.answer) shell::PushMessageBoxAnswer(c.answer);
        shell::FileDialogView& dialog = Open(c.open, c.flags);
        dialog.SetNameText(std::u16string(c.name, c.name + std::strlen(c.name)));
        // The count is a running total, so it is read just before Accept and only the difference
        // is compared.
        const int boxes = shell::MessageBoxCount();
        EXPECT_EQ(dialog.Accept(), c.ended);
        EXPECT_EQ(dialog.IsRunning(), !c.ended);
        EXPECT_EQ(shell::MessageBoxCount() - boxes, c.boxes);
        if (c.boxes > 0) {
            const shell::MessageBoxRequest box = shell::LastMessageBox().request;
            EXPECT_EQ(box.caption, texts.Text(c.open ? shell::DialogText::OpenTitle : shell::DialogText::SaveTitle));
            const std::string why = "\n" + texts.Text(c.why);
            // The size check demands something in front of the reason, so a box without the path
            // fails.
            EXPECT_TRUE(box.text.size() > why.size() && box.text.ends_with(why)) << box.text;
        }
        if (c.ended) {
            EXPECT_EQ(dialog.Result(), shell::kFileDialogChosen);
            EXPECT_EQ(dialog.ChosenPath(), root_ + c.chosen);
        }
    }
    // The texts are a local of this test, so the pointer is taken back before they go.
    shell::SetDialogTexts(nullptr);
}

TEST_F(FileDialogViewTest, EnterAcceptsEscCancelsAndTheDialogLeavesTheHostAsItFoundIt) {
    shell::FileDialogView& dialog = Open(true, kOpenFlags, "c.kvd");
    EXPECT_EQ(host_.Overlay(), &dialog);
    EXPECT_TRUE(host_.HasOverlay());
    EXPECT_EQ(host_.Focused(), &dialog.NameField());
    // The key goes in through the host, which has to pass it on to the dialog while the name field
    // has the focus.
    EXPECT_TRUE(host_.DeliverKey(shell::kVkReturn, false, 0));
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.ChosenPath(), root_ + "c.kvd");
    dialog.Close();
    EXPECT_EQ(host_.Overlay(), nullptr);
    EXPECT_EQ(host_.Focused(), nullptr);
    EXPECT_FALSE(host_.HasOverlay());

    shell::FileDialogView& second = Open(true, kOpenFlags, "c.kvd");
    EXPECT_TRUE(host_.DeliverKey(shell::kVkEscape, false, 0));
    EXPECT_EQ(second.Result(), shell::kFileDialogCancelled);
    // The name field was filled with c.kvd, yet a cancelled dialog reports no path.
    EXPECT_EQ(second.ChosenPath(), "");
}

TEST_F(FileDialogViewTest, ADialogOverAnotherIsRefusedAndTheModalRunNeedsAStillPicture) {
    shell::FileDialogView& first = Open(true, kOpenFlags);
    // It is built from the request Open has just filled, so the occupied host is what stands in
    // its way.
    shell::FileDialogView second(request_);
    EXPECT_FALSE(second.Open(host_, 800, 600));
    EXPECT_EQ(shell::CurrentFileDialog(), &first);
    // With the first dialog closed, the failure below cannot come from an overlay still in place.
    first.Close();
    // Without a snapshot of the view there is nothing to show the dialog over.
    std::string path = "kept";
    EXPECT_EQ(shell::RunFileDialogModal(request_, path), shell::kFileDialogFailed);
    EXPECT_EQ(path, "kept");
}

TEST_F(FileDialogViewTest, TheCurrentFolderOfTheProcessStays) {
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    shell::FileDialogView& dialog = Open(false, kSaveFlags);
    ASSERT_TRUE(dialog.EnterEntry(IndexOf("saves")));
    // The chosen file lies in saves, so both entering a folder and accepting a file in it are
    // covered before the second getcwd.
    dialog.SetNameText(u"x");
    ASSERT_TRUE(dialog.Accept());
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    // The current folder belongs to the whole process, and a change would shift every relative
    // path in use.
    EXPECT_STREQ(before, after);
}

} // namespace
