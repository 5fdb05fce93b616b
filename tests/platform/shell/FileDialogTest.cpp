// The headless file dialog: scripted answers in order, cancel when none is
// left, and a record of every dialog.
#include "platform/shell/FileDialog.h"

#include <gtest/gtest.h>

namespace {

// The scripted dialog is driven through process-wide functions: a test queues answers,
// ShowFileDialog takes one from the front per call, and the counter and the last record tell what
// was asked and returned. The queue outlives a test, so the fixture empties it before and after
// each one. An installed backend answers in place of the queue until it is removed.
class FileDialogScript : public ::testing::Test {
protected:
    void SetUp() override { shell::ClearFileDialogAnswers(); }
    void TearDown() override { shell::ClearFileDialogAnswers(); }
};

TEST_F(FileDialogScript, AnswersComeInOrderThenCancel) {
    shell::PushFileDialogAnswer("/saves/a.kvd");
    shell::PushFileDialogCancel();
    shell::PushFileDialogFailure();
    shell::PushFileDialogAnswer("/saves/b.kvd");
    EXPECT_EQ(shell::PendingFileDialogAnswers(), 4);

    // Five dialogs meet four answers, so the last row runs on an empty queue. The path must stay
    // "kept" unless a file was chosen.
    const struct {
        int result;
        const char* path;
    } expected[] = {{shell::kFileDialogChosen, "/saves/a.kvd"}, {shell::kFileDialogCancelled, "kept"},
        {shell::kFileDialogFailed, "kept"}, {shell::kFileDialogChosen, "/saves/b.kvd"},
        {shell::kFileDialogCancelled, "kept"}};
    for (const auto& e : expected) {
        std::string path = "kept";
        EXPECT_EQ(shell::ShowFileDialog(shell::FileDialogRequest{}, path), e.result);
        EXPECT_EQ(path, e.path);
    }
    EXPECT_EQ(shell::PendingFileDialogAnswers(), 0);
}

TEST_F(FileDialogScript, EveryDialogIsRecorded) {
    // The count may already hold dialogs of earlier tests, so only its growth by one is checked.
    const int before = shell::FileDialogCount();
    shell::FileDialogRequest request;
    request.open = false;
    request.title = "Save";
    request.fileName = "SaveData.kvd";
    shell::PushFileDialogAnswer("/saves/SaveData.kvd");
    std::string path;
    shell::ShowFileDialog(request, path);
    EXPECT_EQ(shell::FileDialogCount(), before + 1);
    const shell::FileDialogRecord last = shell::LastFileDialog();
    EXPECT_FALSE(last.request.open);
    EXPECT_EQ(last.request.title, "Save");
    EXPECT_EQ(last.request.fileName, "SaveData.kvd");
    EXPECT_EQ(last.result, shell::kFileDialogChosen);
    EXPECT_EQ(last.path, "/saves/SaveData.kvd");
}

TEST_F(FileDialogScript, AnInstalledBackendAnswersInstead) {
    class Fixed final : public shell::FileDialogBackend {
    public:
        int Show(const shell::FileDialogRequest&, std::string& path) override {
            path = "/fixed.kvd";
            return shell::kFileDialogChosen;
        }
    };
    shell::SetFileDialogBackend(std::make_unique<Fixed>());
    // If the queue were still asked first, this cancel would come back instead of the fixed path.
    shell::PushFileDialogCancel();
    std::string path;
    EXPECT_EQ(shell::ShowFileDialog({}, path), shell::kFileDialogChosen);
    EXPECT_EQ(path, "/fixed.kvd");
    // Null brings the scripted dialog back. TearDown does not make this call, so the test has to.
    shell::SetFileDialogBackend(nullptr);
    EXPECT_EQ(shell::ShowFileDialog({}, path), shell::kFileDialogCancelled);
}

} // namespace
