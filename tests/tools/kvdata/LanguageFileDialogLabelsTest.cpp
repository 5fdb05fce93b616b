// The file dialog's row labels in every language file kvdata writes fit
// their label boxes in the dialog's own font: a longer label is cut off
// ("Game nam").
#include "ShippedInstall.h"

#include "platform/shell/DialogPanel.h"
#include "platform/shell/FileDialog.h"
#include "text/LanguageText.h"
#include "ui/FileDialogThumbnail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShippedFileDialogLabels, FitTheirBoxesInEveryLanguage) {
    shell::DialogCanvas canvas;
    ASSERT_NE(canvas.TextFont(), nullptr);
    for (const char* file : kvtest::kShippedLanguageFiles) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(kvtest::ReadShippedLanguage(file));
        for (const shell::FileDialogControl& c : CFileDialogThumbnail::Template().controls) {
            const int row = c.id - CFileDialogThumbnail::kFirstLabelId;
            if (row < 0 || row >= CFileDialogThumbnail::kLabelledRows) continue;
            const std::u16string label = GetFileDialogLabel(row);
            EXPECT_FALSE(label.empty()) << row;
            EXPECT_LE(canvas.TextFont()->Extent(label).width, shell::DialogUnitsX(c.cx)) << row;
        }
    }
    ResetLanguageText();
}

} // namespace
