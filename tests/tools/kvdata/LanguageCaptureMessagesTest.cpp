// The movie capture's messages in every language file kvdata writes name
// what failed in this program (its capture plug-in, its movie recorder),
// never the media components of another system.
#include "ShippedInstall.h"

#include "gfx/MovieCapture.h"
#include "text/LanguageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShippedLanguageCaptureMessages, NameThisProgramsPartsInEveryLanguage) {
    const char16_t* foreign[] = {u"DirectShow", u"Windows Media", u"Administrator"};
    for (const char* file : kvtest::kShippedLanguageFiles) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(kvtest::ReadShippedLanguage(file));
        for (int n : {kMovieMsgRegistration, kMovieMsgGraph}) {
            const std::u16string text = GetMovieCaptureMessage(n);
            EXPECT_FALSE(text.empty()) << n;
            for (const char16_t* name : foreign) EXPECT_EQ(text.find(name), std::u16string::npos) << n;
        }
    }
    ResetLanguageText();
}

} // namespace
