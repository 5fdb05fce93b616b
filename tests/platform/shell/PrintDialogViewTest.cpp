// The shell's own print dialog: choosing a printer or a PDF file, what OK
// does with the file name, the keys and presses, and a print to the chosen
// file.
#include "platform/shell/PrintDialogView.h"

#include "platform/shell/MessageBox.h"
#include "platform/shell/ShellTestSupport.h"
#include "platform/shell/ViewHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Why = shell::DialogText;

namespace fs = std::filesystem;

// The first entry serves as the default printer, and the last is the one that prints to a file.
const std::vector<shell::PrinterInfo> kPrinters = {{"office", false}, {"lab", false}, {shell::kPrintToFileName, true}};
// Positions in kPrinters, used for Select and to index the list, so the two must change together.
constexpr int kOffice = 0, kLab = 1, kToFile = 2;

class PrintDialogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ClearMessageBoxAnswers();
        root_ = fs::path(folder_.path()).string();
        // The tests build paths by plain concatenation, so the folder has to end in exactly one
        // slash.
        if (root_.back() != '/') root_ += '/';
        std::ofstream(root_ + "old.pdf") << "old";
        // Written while still writable; the mode changes only afterwards. The temporary stream
        // closes at the end of the statement.
        std::ofstream(root_ + "locked.pdf") << "locked";
        ::chmod((root_ + "locked.pdf").c_str(), 0444);
        fs::create_directory(root_ + "prints");
        // A named pipe exists at its path but is not a regular file, which gives the check for
        // such names something to refuse.
        ASSERT_EQ(::mkfifo((root_ + "pipe.pdf").c_str(), 0600), 0);
    }
    void TearDown() override {
        // The dialog goes first, while the texts and the host it was opened on are still in place.
        view_.reset();
        shell::ClearMessageBoxAnswers();
        shell::SetDialogTexts(nullptr);
    }

    // Opens a fresh dialog on the shared host. The old one is destroyed before the new one is
    // built, so a reference from an earlier call is dead after the next call.
    shell::PrintDialogView& Open(const shell::PrintDialogChoice& initial = {}) {
        view_.reset();
        view_ = std::make_unique<shell::PrintDialogView>(kPrinters, initial);
        EXPECT_TRUE(view_->Open(host_, 800, 600));
        return *view_;
    }
    // Widens byte by byte, which is right for ASCII only; a UTF-8 name with other characters would
    // come out wrong.
    static std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    kvtest::TempFolder folder_{"printdialog"};
    std::string root_;
    // Declared before view_, so it is destroyed after the dialog that was opened on it.
    shell::ViewHost host_{nullptr};
    std::unique_ptr<shell::PrintDialogView> view_;
};

TEST_F(PrintDialogViewTest, OkChecksTheChoice) {
    const bool root = ::geteuid() == 0; // the read-only bit binds no one but the owner
    // A relative name is expected to resolve against the process's working folder, so the expected
    // path is built from it.
    std::string current = fs::current_path().string();
    if (current.back() != '/') current += '/';
    struct Case {
        const char* what;
        int printer;
        std::string name;
        // Queued only when not 0. A case may queue an answer that its box does not use.
        int answer; // the box's answer, 0 for none
        bool ended;
        std::string chosen; // the file; empty for a printer
        int boxes;
        // Count stands for no box; it is not compared when boxes is 0.
        Why why = Why::Count; // what the box says
    };
    // The rows also fix the order of the steps. In "replace: no" the typed name is "old", yet the
    // replace question appears, so .pdf is added before the check for an existing file: "old"
    // becomes "old.pdf", which SetUp made. A read-only file gives a ReadOnly box, except for root,
    // who can write it anyway and gets the replace question instead.
    const Case cases[] = {
        {"a system printer", kOffice, root_ + "ignored", 0, true, "", 0},
        {"the second printer", kLab, "", 0, true, "", 0},
        {"a new file", kToFile, root_ + "city.pdf", 0, true, root_ + "city.pdf", 0},
        {"no extension: .pdf added", kToFile, root_ + "city", 0, true, root_ + "city.pdf", 0},
        {"another extension kept", kToFile, root_ + "city.out", 0, true, root_ + "city.out", 0},
        {"spaces around the name", kToFile, "  " + root_ + "a b.pdf ", 0, true, root_ + "a b.pdf", 0},
        {"dots resolved on the text", kToFile, root_ + "prints/../prints/./p.pdf", 0, true, root_ + "prints/p.pdf", 0},
        {"a relative name: the current folder", kToFile, "rel.pdf", 0, true, current + "rel.pdf", 0},
        {"shell characters are only a name", kToFile, root_ + "a;b $(touch x) `y`.pdf", 0, true,
            root_ + "a;b $(touch x) `y`.pdf", 0},
        {"an empty name", kToFile, "   ", 0, false, "", 1, Why::PdfNameMissing},
        {"a folder", kToFile, root_ + "prints", 0, false, "", 1, Why::PdfNameMissing},
        {"a folder's name with a slash", kToFile, root_ + "new/", 0, false, "", 1, Why::PdfNameMissing},
        {"a missing folder", kToFile, root_ + "nowhere/x.pdf", 0, false, "", 1, Why::FolderMissing},
        {"replace: yes", kToFile, root_ + "old.pdf", shell::kMessageBoxIdYes, true, root_ + "old.pdf", 1,
            Why::ReplaceFile},
        {"replace: no", kToFile, root_ + "old", shell::kMessageBoxIdNo, false, "", 1, Why::ReplaceFile},
        {"a read-only file", kToFile, root_ + "locked.pdf", shell::kMessageBoxIdYes, root,
            root ? root_ + "locked.pdf" : "", 1, root ? Why::ReplaceFile : Why::ReadOnly},
        {"a pipe", kToFile, root_ + "pipe.pdf", 0, false, "", 1, Why::NotAFile},
    };
    // The boxes speak the game's language: each text names its number.
    kvtest::NumberedDialogTexts texts;
    shell::SetDialogTexts(&texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case left in the queue, which would otherwise answer this one's
        // box.
        shell::ClearMessageBoxAnswers();
        if (c.answer) shell::PushMessageBoxAnswer(c.answer);
        shell::PrintDialogView& dialog = Open();
        dialog.Select(c.printer);
        dialog.SetFileText(U16(c.name));
        // Taken just before Accept, because the count runs on through the whole process.
        const int boxes = shell::MessageBoxCount();
        // Accept tells whether the dialog ended. After a refusal it stays open, so the user can
        // correct the name.
        EXPECT_EQ(dialog.Accept(), c.ended);
        EXPECT_EQ(dialog.IsRunning(), !c.ended);
        EXPECT_EQ(shell::MessageBoxCount() - boxes, c.boxes);
        if (c.boxes > 0) {
            const shell::MessageBoxRequest box = shell::LastMessageBox().request;
            EXPECT_EQ(box.caption, texts.Text(Why::PrintTitle));
            // Only the end is compared, since the box may put more text in front, such as the file
            // name.
            EXPECT_TRUE(box.text.ends_with(texts.Text(c.why))) << box.text;
        }
        if (c.ended) {
            EXPECT_EQ(dialog.Result(), shell::kPrintDialogOk);
            EXPECT_EQ(dialog.Choice().printer.name, kPrinters[std::size_t(c.printer)].name);
            EXPECT_EQ(dialog.Choice().printer.toFile, kPrinters[std::size_t(c.printer)].toFile);
            // For a system printer the path stays empty, even when a name was typed in the field.
            EXPECT_EQ(dialog.Choice().outputPath, c.chosen);
        }
    }
    // Nothing was run: the name's shell characters made no file.
    EXPECT_FALSE(fs::exists(root_ + "x"));
    // A shell running the name would have executed "touch x" in the working folder, so that is
    // checked too.
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
    // Still the old content, although one case answered Yes to replacing it: Accept settles the
    // name and writes nothing.
    EXPECT_EQ(Read(root_ + "old.pdf"), "old");
    // The texts are a local of this test, so the shell must let go of them before they are
    // destroyed.
    shell::SetDialogTexts(nullptr);
}

TEST_F(PrintDialogViewTest, TheFirstChoiceIsTheLastOneOrTheDefaultPrinter) {
    struct Case {
        const char* what;
        shell::PrintDialogChoice initial;
        int selection;
        std::u16string file;
        bool fileLive;
    };
    // An earlier printer is found again by its name: "lab" gives row 1, while "gone" matches
    // nothing and falls back to row 0. The file name is kept only where the earlier choice had
    // one; otherwise the default name appears.
    const Case cases[] = {
        {"nothing chosen yet", {}, kOffice, u"Kelvoria.pdf", false},
        {"the lab before", {{"lab", false}, {}}, kLab, u"Kelvoria.pdf", false},
        {"a file before", {{shell::kPrintToFileName, true}, "/tmp/a.pdf"}, kToFile, u"/tmp/a.pdf", true},
        {"a printer gone since", {{"gone", false}, {}}, kOffice, u"Kelvoria.pdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::PrintDialogView& dialog = Open(c.initial);
        EXPECT_EQ(dialog.Selection(), c.selection);
        EXPECT_EQ(dialog.FileText(), c.file);
        EXPECT_EQ(dialog.FileFieldEnabled(), c.fileLive);
    }
}

TEST_F(PrintDialogViewTest, TheFileFieldTakesTypingOnlyForTheFilePrinter) {
    shell::PrintDialogView& dialog = Open();
    // The field has the focus even though the office printer is selected, so input does reach it
    // and has to be turned away there.
    EXPECT_EQ(host_.Focused(), &dialog.FileField());
    dialog.SetFileText(u"");
    // True means the input was taken, not that it changed anything: the text stays empty while a
    // system printer is selected. Pasting with Ctrl+V is treated alike.
    EXPECT_TRUE(host_.DeliverText(u"abc"));
    EXPECT_TRUE(host_.DeliverKey('V', false, shell::kModLControl));
    EXPECT_EQ(dialog.FileText(), u"");
    dialog.Select(kToFile);
    EXPECT_TRUE(host_.DeliverText(u"abc"));
    EXPECT_EQ(dialog.FileText(), u"abc");
    dialog.Select(kOffice);
    // Deleting is blocked as well, and the text typed for the file printer survives the switch to
    // another printer.
    EXPECT_TRUE(host_.DeliverKey(shell::kVkBack, false, 0));
    EXPECT_EQ(dialog.FileText(), u"abc");
}

TEST_F(PrintDialogViewTest, KeysAndPressesChooseAcceptAndCancel) {
    shell::PrintDialogView& dialog = Open();
    EXPECT_EQ(host_.Overlay(), &dialog);
    EXPECT_EQ(shell::CurrentPrintDialog(), &dialog);
    EXPECT_TRUE(host_.DeliverKey(shell::kVkDown, false, 0));
    EXPECT_EQ(dialog.Selection(), kLab);
    EXPECT_TRUE(host_.DeliverKey(shell::kVkDown, true, 0));
    // The first of these two presses already reaches the last row; this one must stay there and
    // not wrap to the top.
    EXPECT_TRUE(host_.DeliverKey(shell::kVkDown, true, 0));
    EXPECT_EQ(dialog.Selection(), kToFile);
    EXPECT_TRUE(host_.DeliverKey(shell::kVkUp, false, 0));
    EXPECT_EQ(dialog.Selection(), kLab);
    // A press on the office row chooses it; Enter prints there.
    const shell::Rect row = dialog.ListRow(kOffice);
    // Three pixels in from the corner, to land inside the row and not on its edge.
    EXPECT_TRUE(host_.DeliverButtonDown(0, shell::Point{row.left + 3, row.top + 3}, 1));
    EXPECT_EQ(dialog.Selection(), kOffice);
    EXPECT_TRUE(host_.DeliverKey(shell::kVkReturn, false, 0));
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(dialog.Choice().printer.name, "office");
    // Ending the dialog and closing it are separate steps. After Close, the host has no overlay
    // and no focused control left.
    dialog.Close();
    EXPECT_EQ(host_.Overlay(), nullptr);
    EXPECT_EQ(host_.Focused(), nullptr);
    EXPECT_EQ(shell::CurrentPrintDialog(), nullptr);

    // A double press on a row prints there; Cancel and Esc end without a
    // choice.
    shell::PrintDialogView& second = Open();
    // The earlier reference, dialog, is dead from here on, because Open destroyed its object.
    const shell::Rect lab = second.ListRow(kLab);
    // The last argument is the press count; 2 both selects the row and accepts it.
    EXPECT_TRUE(host_.DeliverButtonDown(0, shell::Point{lab.left + 3, lab.top + 3}, 2));
    EXPECT_EQ(second.Result(), shell::kPrintDialogOk);
    EXPECT_EQ(second.Choice().printer.name, "lab");
    shell::PrintDialogView& third = Open();
    const shell::Rect cancel = third.CancelButton();
    EXPECT_TRUE(host_.DeliverButtonDown(0, shell::Point{cancel.left + 2, cancel.top + 2}, 1));
    EXPECT_EQ(third.Result(), shell::kPrintDialogCancelled);
    shell::PrintDialogView& fourth = Open();
    EXPECT_TRUE(host_.DeliverKey(shell::kVkEscape, false, 0));
    EXPECT_EQ(fourth.Result(), shell::kPrintDialogCancelled);
    EXPECT_TRUE(fourth.Choice().outputPath.empty());
}

TEST_F(PrintDialogViewTest, ADialogOverAnotherIsRefused) {
    shell::PrintDialogView& first = Open();
    // Building a second dialog is allowed; it is opening it over the first that fails, and the
    // first stays the current one.
    shell::PrintDialogView second(kPrinters, {});
    EXPECT_FALSE(second.Open(host_, 800, 600));
    EXPECT_EQ(shell::CurrentPrintDialog(), &first);
}

TEST_F(PrintDialogViewTest, APrintGoesToTheChosenFileByItsNameAlone) {
    shell::PrintDialogView& dialog = Open();
    dialog.Select(kToFile);
    // The name has no extension, so Accept adds .pdf, and the file is read back below under name +
    // ".pdf".
    const std::string name = root_ + "prints/my city; $(rm -rf x)";
    dialog.SetFileText(U16(name));
    ASSERT_TRUE(dialog.Accept());
    const std::unique_ptr<shell::PrintContext> printer =
        shell::CreatePrinterContext(dialog.Choice().printer, dialog.Choice().outputPath);
    ASSERT_NE(printer, nullptr);
    shell::Snapshot picture;
    picture.width = 4;
    picture.height = 2;
    // 4 pixels of 3 bytes make a row of 12 bytes, and 2 rows make the 24 bytes assigned below.
    picture.stride = 12;
    picture.bits.assign(24, 0x80);
    const shell::PrinterMetrics m = printer->Metrics();
    ASSERT_TRUE(printer->StartDoc("Kelvoria"));
    ASSERT_TRUE(printer->StartPage());
    // The target is twice as wide as it is high, like the 4 by 2 picture, so the shape is kept.
    ASSERT_TRUE(printer->StretchPicture(picture, shell::Rect{0, 0, m.horzRes, m.horzRes / 2}));
    ASSERT_TRUE(printer->EndPage());
    ASSERT_TRUE(printer->EndDoc());
    // Read only after EndDoc, when the document is complete.
    const std::string pdf = Read(name + ".pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
    // SetUp left this folder empty, so a count of 1 means the print made its one file and nothing
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ + "prints"), fs::directory_iterator{}), 1);
}

} // namespace
