/*
 * Checks how product records are read from a registry-style text store and handed out by index.
 * The fixture names the store file through KELVORIA_PRODUCTS, so a test writes its records first
 * and constructs the set afterwards, because construction with 1 is what reads them. The tests
 * cover which records count as found, what a failed read does to a single record, and how sets are
 * copied, destroyed, swapped and registered as the application's. One shared helper states what a
 * product that is not found looks like.
 */
#include "core/InstalledProducts.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Points the record store at a products file in a temporary folder for the
// length of a test.
class InstalledProductsTest : public ::testing::Test {
protected:
    void writeStore(const std::string& text) const { kvtest::WriteFile(store_, text); }

    // The directory goes in unescaped and is joined to "bin" with no separator, so it must end in
    // a slash and hold no backslash or quote: "/opt/kv/" gives the path name "/opt/kv/bin".
    static std::string Record(const std::string& product, const std::string& dir) {
        return "[SOFTWARE\\TORNIKA\\" + product + "\\Application]\n" + "Directory=\"" + dir + "\"\n" + "PathName=\"" +
            dir + "bin\"\n" + "Version=\"1.0.0.1\"\n";
    }

    // The order of these members matters: the store path is built from the folder, and the
    // variable from the store path. They are destroyed in reverse, so the variable's holder goes
    // before the folder does.
    kvtest::TempFolder tmp_{"prod"};
    const std::string store_ = tmp_.File("products.ini");
    const kvtest::ScopedEnv storeEnv_{"KELVORIA_PRODUCTS", store_};
};

// Not found means more than a zero flag: the five strings must be empty as well. The same answer
// is expected for a cleared record, an index out of range and a destroyed set, so callers need no
// check of their own before asking.
void ExpectNotFound(const CInstalledProducts& p, int index) {
    EXPECT_EQ(p.IsFound(index), 0) << index;
    EXPECT_EQ(p.GetMaker(index), "") << index;
    EXPECT_EQ(p.GetProduct(index), "") << index;
    EXPECT_EQ(p.GetDirectory(index), "") << index;
    EXPECT_EQ(p.GetPathName(index), "") << index;
    EXPECT_EQ(p.GetVersion(index), "") << index;
}

TEST_F(InstalledProductsTest, ReadsTheFourRecordsByIndex) {
    writeStore(Record("Kelvoria", "/opt/kv/") + Record("KV-LocoKit", "/opt/loco/") +
        Record("KV-LandKit", "/opt/land/") + Record("KV-ScheduleKit", "/opt/sched/"));
    const CInstalledProducts p(1);
    // The index belongs to the product, not to its place in the store: the copy test leaves out
    // KV-LocoKit and still finds KV-LandKit at 2.
    const char* products[] = {"Kelvoria", "KV-LocoKit", "KV-LandKit", "KV-ScheduleKit"};
    const char* dirs[] = {"/opt/kv/", "/opt/loco/", "/opt/land/", "/opt/sched/"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.IsFound(i), 1) << i;
        EXPECT_EQ(p.GetMaker(i), "TORNIKA");
        EXPECT_EQ(p.GetProduct(i), products[i]);
        EXPECT_EQ(p.GetDirectory(i), dirs[i]);
        EXPECT_EQ(p.GetPathName(i), std::string(dirs[i]) + "bin");
        EXPECT_EQ(p.GetVersion(i), "1.0.0.1");
    }
    // One below the range, the first index past it and one far outside.
    for (int i : {-1, 4, 100}) ExpectNotFound(p, i);
}

TEST_F(InstalledProductsTest, ConstructedWithoutReadingFindsNothing) {
    // A complete record is in place, so finding nothing can only come from the 0 passed to the
    // constructor.
    writeStore(Record("Kelvoria", "/opt/kv/"));
    const CInstalledProducts p(0);
    for (int i = 0; i < 4; ++i) ExpectNotFound(p, i);
}

TEST_F(InstalledProductsTest, OnlyThreePlainStringValuesMakeAProductInstalled) {
    struct Case {
        const char* what;
        const char* gameRecord;
    };
    const std::string key = "[SOFTWARE\\TORNIKA\\Kelvoria\\Application]\n";
    // Each case spoils or leaves out one value and keeps the other two as plain strings, so the
    // refusal can be traced to that value alone.
    const Case cases[] = {
        {"Directory is an expandable string",
            "Directory=hex(2):2f,00,6f,00,70,00,74,00,00,00\nPathName=\"/opt/kv/kv\"\nVersion=\"1.0\"\n"},
        {"Directory is a multi-string",
            "Directory=hex(7):2f,00,6f,00,70,00,74,00,00,00,00,00\nPathName=\"/opt/kv/kv\"\nVersion=\"1.0\"\n"},
        {"Directory is a number", "Directory=dword:00000001\nPathName=\"/opt/kv/kv\"\nVersion=\"1.0\"\n"},
        {"Directory is binary", "Directory=hex:2f,6f\nPathName=\"/opt/kv/kv\"\nVersion=\"1.0\"\n"},
        {"PathName is an expandable string", "Directory=\"/opt/kv/\"\nPathName=hex(2):2f,00,00,00\nVersion=\"1.0\"\n"},
        {"no Version", "Directory=\"/opt/kv/\"\nPathName=\"/opt/kv/kv\"\n"},
        {"no PathName", "Directory=\"/opt/kv/\"\nVersion=\"1.0\"\n"},
        {"no Directory", "PathName=\"/opt/kv/kv\"\nVersion=\"1.0\"\n"},
    };
    for (const Case& c : cases) {
        // The kit's record beside it is complete and must stay unaffected.
        writeStore(key + c.gameRecord + Record("KV-LocoKit", "/opt/loco/"));
        const CInstalledProducts p(1);
        // The helper's messages carry only the index, which is 0 in each case, so the trace names
        // the case that failed.
        SCOPED_TRACE(c.what);
        // One unusable value refuses the record as a whole; the values that were good must not
        // show through either.
        ExpectNotFound(p, 0);
        EXPECT_EQ(p.IsFound(1), 1);
        EXPECT_EQ(p.GetDirectory(1), "/opt/loco/");
    }
}

TEST_F(InstalledProductsTest, RecordUnderAnotherKeyIsNotRead) {
    // Three near misses, each with its three values complete so that only the key can refuse them:
    // a key without the Application level, a product name that merely begins with Kelvoria, and
    // another maker.
    writeStore("[SOFTWARE\\TORNIKA\\Kelvoria]\nDirectory=\"/opt/kv/\"\nPathName=\"x\"\nVersion=\"1\"\n" +
        Record("Kelvoria2", "/opt/x/") +
        "[SOFTWARE\\OTHER\\Kelvoria\\Application]\nDirectory=\"/\"\nPathName=\"x\"\nVersion=\"1\"\n");
    const CInstalledProducts p(1);
    for (int i = 0; i < 4; ++i) ExpectNotFound(p, i);
}

TEST_F(InstalledProductsTest, NoStoreAtAllFindsNoProduct) {
    // Makes sure the fixture only chose a name and made no file; otherwise this would test an
    // empty store instead of a missing one.
    ASSERT_FALSE(fs::exists(store_));
    const CInstalledProducts p(1);
    for (int i = 0; i < 4; ++i) ExpectNotFound(p, i);
}

TEST_F(InstalledProductsTest, SingleRecordReadNeedsBothKeys) {
    writeStore(Record("Kelvoria", "/opt/kv/"));
    CInstalledProduct r;
    EXPECT_EQ(r.Read("", "Kelvoria"), 0);
    EXPECT_EQ(r.Read("TORNIKA", ""), 0);
    EXPECT_EQ(r.IsFound(), 0);
    EXPECT_EQ(r.Read("tornika", "KELVORIA"), 1); // keys compare case-insensitively
    EXPECT_EQ(r.GetDirectory(), "/opt/kv/");
    EXPECT_EQ(CInstalledProduct::KeyPath("TORNIKA", "KV-LandKit"), "SOFTWARE\\TORNIKA\\KV-LandKit\\Application");

    // A failed read leaves what an earlier read filled in.
    EXPECT_EQ(r.Read("TORNIKA", "KV-LandKit"), 0);
    EXPECT_EQ(r.IsFound(), 1);
    EXPECT_EQ(r.GetDirectory(), "/opt/kv/");
    // Only the explicit clear empties the record here, since the failed read just above did not.
    r.Clear();
    EXPECT_EQ(r.IsFound(), 0);
    EXPECT_EQ(r.GetMaker(), "");
    EXPECT_EQ(r.GetDirectory(), "");
    EXPECT_EQ(r.GetVersion(), "");
}

TEST_F(InstalledProductsTest, CopiesCarryFoundRecordsAndClearTheOthers) {
    // Records 0 and 2 are present, 1 and 3 are not, so the copies have to handle both kinds side
    // by side.
    writeStore(Record("Kelvoria", "/opt/kv/") + Record("KV-LandKit", "/opt/land/"));
    const CInstalledProducts read(1);

    const CInstalledProducts copy(read);
    // Starts unread, so whatever it finds later must have come through the assignment.
    CInstalledProducts assigned(0);
    assigned = read;
    for (const CInstalledProducts* p : {&copy, static_cast<const CInstalledProducts*>(&assigned)}) {
        EXPECT_EQ(p->IsFound(0), 1);
        EXPECT_EQ(p->GetDirectory(0), "/opt/kv/");
        EXPECT_EQ(p->IsFound(2), 1);
        EXPECT_EQ(p->GetDirectory(2), "/opt/land/");
        ExpectNotFound(*p, 1);
        ExpectNotFound(*p, 3);
        for (int i = 0; i < 4; ++i) EXPECT_NE(p->GetRecord(i), nullptr); // always allocated
    }

    // Copying a destroyed set gives four cleared records, not missing ones.
    CInstalledProducts destroyed(read);
    // Destroying frees the records themselves: GetRecord gives null from here on, while the
    // getters by index still answer as for a product not found.
    destroyed.Destroy();
    for (int i = 0; i < 4; ++i) {
        ExpectNotFound(destroyed, i);
        EXPECT_EQ(destroyed.GetRecord(i), nullptr);
    }
    const CInstalledProducts fromDestroyed(destroyed);
    for (int i = 0; i < 4; ++i) {
        ExpectNotFound(fromDestroyed, i);
        EXPECT_NE(fromDestroyed.GetRecord(i), nullptr);
    }

    CInstalledProducts self(read);
    // Writing *& avoids the compiler's warning about plain self-assignment. An assignment that
    // cleared its own records before copying would lose the directory here.
    self = *&self;
    EXPECT_EQ(self.GetDirectory(0), "/opt/kv/");
}

TEST_F(InstalledProductsTest, SwapExchangesRecordsAndSets) {
    writeStore(Record("Kelvoria", "/opt/kv/"));
    CInstalledProducts a(1);
    CInstalledProducts b(0);
    // Only a has read the store, so the record must turn up in b and be gone from a.
    a.Swap(b);
    ExpectNotFound(a, 0);
    EXPECT_EQ(b.GetDirectory(0), "/opt/kv/");

    CInstalledProduct x, y;
    ASSERT_EQ(x.Read("TORNIKA", "Kelvoria"), 1);
    x.Swap(y);
    EXPECT_EQ(x.IsFound(), 0);
    EXPECT_EQ(x.GetDirectory(), "");
    EXPECT_EQ(y.IsFound(), 1);
    EXPECT_EQ(y.GetProduct(), "Kelvoria");
}

TEST_F(InstalledProductsTest, ApplicationRecordsCanBeSetAndCleared) {
    CInstalledProducts p(0);
    CInstalledProducts* const before = GetAppInstalledProducts();
    SetAppInstalledProducts(&p);
    EXPECT_EQ(GetAppInstalledProducts(), &p);
    // The earlier pointer is put back because p is a local: leaving its address registered would
    // dangle once the test returns.
    SetAppInstalledProducts(before);
    EXPECT_EQ(GetAppInstalledProducts(), before);
}

} // namespace
