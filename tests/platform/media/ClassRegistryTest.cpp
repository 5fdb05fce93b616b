/*
 * Checks the per-user file that maps class ids to plugin libraries, from the text form of an id to
 * creating an object through a record. Each fixture test works on a registry in its own temporary
 * configuration folder, so tests start with no records and don't touch the user's. Records are
 * written first, then looked up or used to load the library. The last test does the same through
 * the separate registration program, which must see the same folder.
 */
#include "platform/media/ClassRegistry.h"

#include "platform/os/Process.h"
#include "shared/CaptureIds.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Ids are written in upper case but read in either case. The third bad text has the full 38
// characters and lacks just the opening brace, so a length check alone would not catch it.
TEST(GuidTextTest, RoundTripsAndRefusesWhatIsNotAnId) {
    EXPECT_EQ(media::GuidToString(CLSID_CaptureSourceFilter), "{CAF12E5F-B830-4199-B016-9FB104C06D21}");
    media::Guid g;
    ASSERT_TRUE(media::GuidFromString("{451e13c8-a700-40b2-9683-17c26718e569}", g));
    EXPECT_EQ(g, IID_ICaptureSourceParams);
    for (const char* bad : {"", "{451E13C8-A700-40B2-9683-17C26718E569", "451E13C8-A700-40B2-9683-17C26718E5691}",
             "{451E13C8-A700-40B2-9683-17C26718E56G}", "{451E13C8_A700-40B2-9683-17C26718E569}",
             "{451E13C8-A700-40B2-9683-17C26718E569}x"})
        EXPECT_FALSE(media::GuidFromString(bad, g)) << bad;
}

class ClassRegistryTest : public ::testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return without a value and don't compile in a function
    // that returns a string.
    std::string Path() const {
        std::string path;
        EXPECT_TRUE(media::GetClassRegistryPath(path));
        return path;
    }
    media::ClassRecord Record(std::string library) const {
        return media::ClassRecord{CLSID_CaptureSourceFilter, kCaptureFilterName, std::move(library)};
    }

    // Must stay above config_: members are initialised in declaration order, and config_ takes its
    // value from tmp_.path().
    kvtest::TempFolder tmp_{"classes"};
    const kvtest::ScopedEnv config_{"XDG_CONFIG_HOME", tmp_.path()};
};

TEST_F(ClassRegistryTest, RecordsAreAddedReplacedAndRemoved) {
    EXPECT_EQ(Path(), tmp_.path() + "/kelvoria/classes.reg");
    media::ClassRecord found;
    EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kErrClassNotRegistered);

    ASSERT_EQ(media::RegisterClassRecord(Record("/opt/a.ax")), media::kOk);
    const media::ClassRecord other{IID_ICaptureSourceParams, "other", "/opt/b.ax"};
    ASSERT_EQ(media::RegisterClassRecord(other), media::kOk);
    // Same id as the first record, so it replaces that one: three registrations leave two records.
    ASSERT_EQ(media::RegisterClassRecord(Record("/opt/c.ax")), media::kOk);
    std::vector<media::ClassRecord> all;
    ASSERT_EQ(media::ReadClassRecords(all), media::kOk);
    EXPECT_EQ(all.size(), 2u);
    ASSERT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kOk);
    EXPECT_EQ(found.library, "/opt/c.ax");
    EXPECT_EQ(found.name, "Device Context Capture Filter");
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    // The mask drops the file type bits; the file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(media::UnregisterClassRecord(CLSID_CaptureSourceFilter), media::kOk);
    // Removing an absent record gives kFalse, which is distinct from both kOk and an error.
    EXPECT_EQ(media::UnregisterClassRecord(CLSID_CaptureSourceFilter), media::kFalse);
    EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kErrClassNotRegistered);
    EXPECT_EQ(media::FindClassRecord(IID_ICaptureSourceParams, found), media::kOk);
}

TEST_F(ClassRegistryTest, RecordsThatCannotBeWrittenAreRefused) {
    // A library path must be absolute. Tabs separate the fields of a record and a newline ends it,
    // so either one inside a value would break the file's layout.
    for (const char* library : {"relative/a.ax", "", "/a\tb.ax", "/a\nb.ax"})
        EXPECT_EQ(media::RegisterClassRecord(Record(library)), media::kErrInvalidArg) << library;
    media::ClassRecord named = Record("/opt/a.ax");
    named.name = "two\nlines";
    EXPECT_EQ(media::RegisterClassRecord(named), media::kErrInvalidArg);
}

TEST_F(ClassRegistryTest, FileOthersCanWriteOrWithABadLineIsRefusedAndKept) {
    ASSERT_EQ(media::RegisterClassRecord(Record("/opt/a.ax")), media::kOk);
    const std::string good = kvtest::ReadFileText(Path());
    // 0620 lets the group write. Lookup, registration and object creation must then all refuse the
    // file, and the refused registration must not rewrite it.
    ASSERT_EQ(::chmod(Path().c_str(), 0620), 0);
    media::ClassRecord found;
    EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kErrInvalidFileFormat);
    EXPECT_EQ(media::RegisterClassRecord(Record("/opt/b.ax")), media::kErrInvalidFileFormat);
    void* out = nullptr;
    EXPECT_EQ(media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, media::kIidUnknown, &out),
        media::kErrInvalidFileFormat);
    EXPECT_EQ(kvtest::ReadFileText(Path()), good);

    // The bad lines are one without fields, one with a relative library and one whose id is a
    // digit short. Each follows a good record, which must not be found either: one bad line
    // refuses the whole file.
    for (const std::string& bad :
        std::vector<std::string>{good + "junk\n", good + "{CAF12E5F-B830-4199-B016-9FB104C06D21}\tname\trelative\n",
            good + "{CAF12E5F-B830-4199-B016-9FB104C06D2}\tn\t/x\n"}) {
        ASSERT_TRUE(kvtest::WriteFile(Path(), bad));
        // Puts back the mode changed above, so that the line and not the permissions causes the
        // refusal.
        ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);
        EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kErrInvalidFileFormat);
        EXPECT_EQ(media::UnregisterClassRecord(CLSID_CaptureSourceFilter), media::kErrInvalidFileFormat);
        EXPECT_EQ(kvtest::ReadFileText(Path()), bad);
    }
}

TEST_F(ClassRegistryTest, CreatesObjectsOfARegisteredLibrary) {
    // Starts as a non-null value to show that a failed call sets the pointer to null.
    void* out = &out;
    EXPECT_EQ(media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, IID_ICaptureSourceParams, &out),
        media::kErrClassNotRegistered);
    EXPECT_EQ(out, nullptr);

    // The record is found but its library doesn't exist, which gives a different error from a
    // missing record.
    ASSERT_EQ(media::RegisterClassRecord(Record(tmp_.File("missing.ax"))), media::kOk);
    EXPECT_EQ(
        media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, IID_ICaptureSourceParams, &out), media::kErrFail);

    ASSERT_EQ(media::RegisterClassRecord(Record(KV_FRAMETAP_LIBRARY)), media::kOk);
    ASSERT_EQ(media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, IID_ICaptureSourceParams, &out), media::kOk);
    auto* params = static_cast<ICaptureSourceParams*>(out);
    int32_t rate = 0;
    EXPECT_EQ(params->GetFrameRate(&rate), media::kOk);
    EXPECT_EQ(rate, 30);
    // A count of 0 shows that the caller held the last reference; params must not be used after
    // this.
    EXPECT_EQ(params->Release(), 0u);
    EXPECT_EQ(media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, media::kIidClassFactory, &out),
        media::kErrNoInterface);
}

// Returns the program's exit code, -1 if it could not be started, or -2 if it ended in some way
// other than exiting.
int RunRegister(const char* argument) {
    os::Process process;
    const std::vector<std::string> args{argument};
    if (!process.Start(KV_FRAMETAP_REGISTER, args)) return -1;
    const os::ProcessStatus status = process.Wait();
    return status.outcome == os::ProcessOutcome::Exited ? status.exitCode : -2;
}

TEST_F(ClassRegistryTest, RegistrationProgramRegistersAndUnregistersThePlugin) {
    ASSERT_EQ(RunRegister(" /R"), 0);
    media::ClassRecord found;
    ASSERT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kOk);
    EXPECT_EQ(found.library, KV_FRAMETAP_LIBRARY);
    EXPECT_EQ(found.name, kCaptureFilterName);
    void* out = nullptr;
    ASSERT_EQ(media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, IID_ICaptureSourceParams, &out), media::kOk);
    // The object is released before the program removes the record it was created through.
    static_cast<ICaptureSourceParams*>(out)->Release();

    ASSERT_EQ(RunRegister(" /U"), 0);
    EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, found), media::kErrClassNotRegistered);
    EXPECT_EQ(RunRegister(" /U"), 0) << "nothing to remove is no failure";
    EXPECT_EQ(RunRegister(" /X"), 2);
}

} // namespace
