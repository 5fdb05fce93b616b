/*
 * Checks lookups in a product record store, a text file laid out like a Windows registry export,
 * with key paths in brackets and typed values below them. The fixture points KELVORIA_PRODUCTS at
 * a file in a temporary folder, so a test writes its text there and then calls the os functions,
 * which find the store through the environment. A test that writes nothing runs against a store
 * that does not exist.
 */
#include "platform/os/ProductRecords.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::ScopedEnv;

class ProductRecordsTest : public ::testing::Test {
protected:
    void Write(const std::string& text) const { kvtest::WriteFile(store_, text); }

    // The order of these members matters: store_ is built from tmp_, and storeEnv_ from store_.
    kvtest::TempFolder tmp_{"rec"};
    const std::string store_ = tmp_.File("products.ini");
    const ScopedEnv storeEnv_{"KELVORIA_PRODUCTS", store_};
};

constexpr const char* kKey = "SOFTWARE\\TORNIKA\\Kelvoria\\Application";

TEST_F(ProductRecordsTest, StorePathFollowsTheEnvironment) {
    EXPECT_EQ(os::GetProductRecordsPath(), store_);
    // Takes the fixture's setting out of play, so the path comes from XDG_CONFIG_HOME and, failing
    // that, from .config under HOME.
    ScopedEnv noStore("KELVORIA_PRODUCTS", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg/home");
        EXPECT_EQ(os::GetProductRecordsPath(), "/cfg/home/kelvoria/products.ini");
    }
    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(os::GetProductRecordsPath(), "/home/someone/.config/kelvoria/products.ini");
}

TEST_F(ProductRecordsTest, ReadsTypedValues) {
    // Names may stand with or without quotes, and a backslash at the line end continues Multi on
    // the next line. The refused entries each break one rule: xyz is no hex number, 123456789 has
    // nine digits, "1,,2" has an empty item, 123 does not fit a byte and zz is no type number.
    Write("Windows Registry Editor Version 5.00\n"
          "\n"
          "[SOFTWARE\\TORNIKA\\Kelvoria\\Application]\n"
          "Directory=\"/opt/kelvoria/\"\n"
          "\"PathName\"=\"C:\\\\Games\\\\Kelvoria \\\"1\\\"\"\n"
          "Version=1.0.0.1\n"
          "Count=dword:0000002a\n"
          "Expand=hex(2):41,00,42,00\n"
          "Multi=hex(7):41,00,00,00,\\\n"
          "  42,00,00,00,00,00\n"
          "Blob=hex:01,ff\n"
          "None=hex:\n"
          "BadDword=dword:xyz\n"
          "LongDword=dword:123456789\n"
          "Unterminated=\"abc\n"
          "BadHex=hex:1,,2\n"
          "BadHex2=hex:123\n"
          "BadKind=hex(zz):01\n");
    // Data is compared as raw bytes. dword:0000002a becomes 2a 00 00 00, low byte first. Values
    // with zero bytes inside need the explicit length, because a plain literal would end at the
    // first zero.
    struct Case {
        const char* name;
        bool ok;
        os::RecordValueType type;
        std::string data;
    } cases[] = {
        {"Directory", true, os::RecordValueType::String, "/opt/kelvoria/"},
        {"PathName", true, os::RecordValueType::String, "C:\\Games\\Kelvoria \"1\""},
        {"Version", true, os::RecordValueType::String, "1.0.0.1"},
        {"Count", true, os::RecordValueType::Dword, std::string("\x2a\0\0\0", 4)},
        {"Expand", true, os::RecordValueType::ExpandString, std::string("A\0B\0", 4)},
        {"Multi", true, os::RecordValueType::MultiString, std::string("A\0\0\0B\0\0\0\0\0", 10)},
        {"Blob", true, os::RecordValueType::Binary, "\x01\xff"},
        {"None", true, os::RecordValueType::Binary, ""},
        {"BadDword", false, os::RecordValueType::None, ""},
        {"LongDword", false, os::RecordValueType::None, ""},
        {"Unterminated", false, os::RecordValueType::None, ""},
        {"BadHex", false, os::RecordValueType::None, ""},
        {"BadHex2", false, os::RecordValueType::None, ""},
        {"BadKind", false, os::RecordValueType::None, ""},
        {"Absent", false, os::RecordValueType::None, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with leftover content, so a failed read has to reset them to None and
        // an empty string.
        os::RecordValueType type = os::RecordValueType::Binary;
        std::string data = "junk";
        EXPECT_EQ(os::ReadProductValue(kKey, c.name, type, data), c.ok) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

TEST_F(ProductRecordsTest, KeyPathsAndValueNamesIgnoreCase) {
    // The store spells the key and the value name in a different case from the lookups below.
    Write("[software\\tornika\\KELVORIA\\application]\nDIRECTORY=\"/x/\"\n");
    EXPECT_TRUE(os::ProductKeyExists(kKey));
    EXPECT_FALSE(os::ProductKeyExists("SOFTWARE\\TORNIKA\\KV-LocoKit\\Application"));
    os::RecordValueType type;
    std::string data;
    ASSERT_TRUE(os::ReadProductValue(kKey, "directory", type, data));
    EXPECT_EQ(type, os::RecordValueType::String);
    EXPECT_EQ(data, "/x/");
}

TEST_F(ProductRecordsTest, MissingStoreHasNoKeysOrValues) {
    // Nothing was written to store_, so the file is absent; the read must still clear both
    // outputs.
    os::RecordValueType type = os::RecordValueType::String;
    std::string data = "junk";
    EXPECT_FALSE(os::ProductKeyExists(kKey));
    EXPECT_FALSE(os::ReadProductValue(kKey, "Directory", type, data));
    EXPECT_EQ(type, os::RecordValueType::None);
    EXPECT_EQ(data, "");
}

} // namespace
