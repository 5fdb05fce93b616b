// The vehicle catalogue's files: the stored layouts, the refusals of damaged
// files (nothing is set then), the conversion of the ANSI forms, and the
// checks that keep a record's indexes and names inside its vehicle.
#include <gtest/gtest.h>

#include "transport/CatalogueFiles.h"
#include "transport/VehicleCatalogFiles.h"

#include <cstring>
#include <string>

namespace {

using kvtest::SetAscii;
using kvtest::TestCatalogueRecord;
using kvtest::TestUserRecord;

// Copies four bytes rather than casting the pointer, since an offset in a byte vector need not be
// aligned for an int32_t. The bytes are taken in the host's order and the offset is not checked,
// so offset + 4 must lie within the vector.
int32_t I32At(const std::vector<uint8_t>& bytes, std::size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
// Builds the unit with the low byte first by arithmetic, whatever the host's byte order. It reads
// two bytes unchecked, so offset + 1 must be a valid index.
char16_t UnitAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return char16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

// --------------------------------------------------------------- layouts

TEST(VehicleRecordLayout, FieldsLieAtTheirStoredOffsets) {
    // Each value goes into an element away from the start of its array (formation 2, car 1, part
    // 3), so that a wrong element size shows as a wrong offset and not only a wrong start.
    VehicleRecord r = TestUserRecord(1234, "Abc");
    r.MaxFormation = 5;
    r.PartCount = 7;
    r.Formations[2].CarValue[1] = 777;
    r.Parts[3].TurnedPart = 9;
    r.Parts[3].ModelC[0] = u'z';
    SetAscii(r.Name, "N");
    SetAscii(r.Description, "D");
    VehicleRecordBytes stored;
    EncodeVehicleRecord(r, stored);
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    EXPECT_EQ(I32At(bytes, 4), 1234);
    EXPECT_EQ(I32At(bytes, 36), 5);
    EXPECT_EQ(I32At(bytes, 60), 7);
    // Sixteen integers fill bytes 0 to 63, so the formations begin at 64. CarValue starts 16 bytes
    // into a block and its second element lies 4 further on.
    EXPECT_EQ(I32At(bytes, 64 + 2 * kFormationBlockBytes + 16 + 4), 777);
    EXPECT_EQ(bytes[764 + 3 * kCarPartEntryBytes], 9);
    // Within a part entry the turned part takes 2 bytes and the first two model names 48 bytes
    // each, so ModelC starts at 98. From 764 to the name at 15,164 there are 14,400 bytes, which
    // is 96 entries of 150.
    EXPECT_EQ(UnitAt(bytes, 764 + 3 * kCarPartEntryBytes + 2 + 48 + 48), u'z');
    EXPECT_EQ(UnitAt(bytes, 15'164), u'N');
    EXPECT_EQ(UnitAt(bytes, 15'356), u'A');
    EXPECT_EQ(UnitAt(bytes, 15'420), u'D');

    // The way back is checked on bytes, not on fields: decoding and encoding again must give the
    // same array, so a field dropped or moved in only one of the two directions is noticed.
    os::ByteReader in(stored.data(), stored.size());
    VehicleRecord back;
    ASSERT_TRUE(DecodeVehicleRecord(in, back));
    VehicleRecordBytes again;
    EncodeVehicleRecord(back, again);
    EXPECT_EQ(again, stored);
}

TEST(VehicleRecordLayout, CatalogueRecordFieldsLieAtTheirStoredOffsets) {
    // The values go mostly into last elements (value 6, formation 6, car 6, part 31), which lie
    // directly before the next field. A size that is off by one element would therefore move them
    // or what follows.
    CatalogueRecord r = TestCatalogueRecord();
    r.topSpeed = 321;
    r.value[6] = 66;
    r.partCount = 4;
    r.carPart[6][6] = 5;
    r.carTurned[6][6] = 1;
    r.parts[31].TurnedPart = 8;
    const std::vector<CatalogueRecord> records{r};
    const std::vector<uint8_t> file = EncodeCatalogueFile(records);
    ASSERT_EQ(file.size(), kCatalogueHeaderBytes + kCatalogueRecordBytes);
    const std::size_t at = kCatalogueHeaderBytes;
    EXPECT_EQ(I32At(file, at + 48), 321);
    // The seventh value is the last of 35 integers: 112 + 24 = 136, and the name follows at 140.
    EXPECT_EQ(I32At(file, at + 112 + 24), 66);
    EXPECT_EQ(UnitAt(file, at + 140), u'T');
    EXPECT_EQ(UnitAt(file, at + 2'060), u'V');
    EXPECT_EQ(I32At(file, at + 2'108), 4);
    // Each formation has a row of 14 bytes, seven part numbers and then seven turned marks. For
    // the last car of the last row that gives 2,112 + 84 + 6 = 2,202 and 2,209, the byte just
    // before the parts at 2,210.
    EXPECT_EQ(file[at + 2'112 + 6 * 14 + 6], 5);
    EXPECT_EQ(file[at + 2'112 + 6 * 14 + 7 + 6], 1);
    EXPECT_EQ(file[at + 2'210 + 31 * kCarPartEntryBytes], 8);
}

TEST(VehicleRecordLayout, ChecksumCoversEverythingButTheTexts) {
    EXPECT_EQ(VehicleRecordChecksum(nullptr), 0u);
    VehicleRecord r = TestUserRecord(5, "Abc");
    const uint32_t base = VehicleRecordChecksum(&r);
    // Availability 1, id 5, formations 1, 1 and 2, part count 1; the
    // folder's letters lie beyond the checksum.
    EXPECT_EQ(base, 1u + 5 + 1 + 1 + 2 + 1);
    // Name and description may change without touching the sum, while one letter in a model name
    // adds its own value: 11 + 97 = 108. A new field therefore changes the checksum or not
    // depending on which side of the covered range it is stored.
    SetAscii(r.Name, "Other");
    SetAscii(r.Description, "Other");
    EXPECT_EQ(VehicleRecordChecksum(&r), base);
    r.Parts[0].ModelA[0] = u'a';
    EXPECT_EQ(VehicleRecordChecksum(&r), base + u'a');
}

TEST(VehicleRecordLayout, ChecksumIsTheSumOfTheFirstStoredBytes) {
    // A record of every byte value, padding included.
    VehicleRecordBytes stored;
    // As 131 is odd, i * 131 runs through all 256 byte values in every block of 256. Adding i >> 8
    // shifts each block by one, so bytes 0 and 256 become 0 and 1 and a read displaced by a whole
    // block gives other values.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(i * 131 + (i >> 8));
    os::ByteReader in(stored.data(), stored.size());
    VehicleRecord r;
    ASSERT_TRUE(DecodeVehicleRecord(in, r));
    uint32_t sum = 0;
    // Sums the raw bytes rather than the decoded fields, so the record's checksum agrees only if
    // decoding has kept the padding bytes too.
    for (std::size_t i = 0; i < kVehicleChecksumBytes; ++i) sum += stored[i];
    EXPECT_EQ(VehicleRecordChecksum(&r), sum);
}

// --------------------------------------------------------------- catalogue files

std::vector<uint8_t> Header(const char* magic, uint32_t format, uint32_t count) {
    // Twelve bytes: four letters without a terminator and two 32-bit numbers. User vehicle files
    // start with the same three parts, and the tests put 0 in the third there.
    os::ByteWriter out;
    out.bytes(magic, 4);
    out.u32(format);
    out.u32(count);
    return out.take();
}

TEST(CatalogueFile, DamagedFilesAreRefusedAndSetNothing) {
    const std::vector<CatalogueRecord> two(2, TestCatalogueRecord());
    std::vector<uint8_t> good = EncodeCatalogueFile(two);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        CatalogueFileStatus status;
        uint32_t count;
    };
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    std::vector<uint8_t> huge = good;
    // A count of 4,294,967,295 has to be held against the bytes present before anything is sized
    // by it. The refusal still reports that count to the caller.
    std::memset(huge.data() + 8, 0xFF, 4);
    std::vector<uint8_t> ansiShort = Header("TRDT", kAnsiFormat, 1);
    // resize fills the record with zeros and stops one byte before its end, so the length alone is
    // the reason for the refusal.
    ansiShort.resize(kCatalogueHeaderBytes + kAnsiCatalogueRecordBytes - 1);
    const Case cases[] = {
        {"empty", {}, CatalogueFileStatus::ShortHeader, 0},
        {"eleven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11), CatalogueFileStatus::ShortHeader, 0},
        {"other magic", Header("TRDX", kWideFormat, 0), CatalogueFileStatus::BadMagic, 0},
        {"user vehicle magic", Header("TUDT", kWideFormat, 0), CatalogueFileStatus::BadMagic, 0},
        {"one byte short", cut, CatalogueFileStatus::ShortRecords, 2},
        {"four billion records", huge, CatalogueFileStatus::ShortRecords, 0xFFFFFFFFu},
        {"ANSI record one byte short", ansiShort, CatalogueFileStatus::ShortRecords, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marked record and the count of 77 show what a refusal leaves alone. The records must
        // stay as they were, but the count is overwritten: with 0 when the header is refused, and
        // with the header's number when only the records are too short.
        std::vector<CatalogueRecord> records(1);
        records[0].kind = 42;
        uint32_t count = 77;
        EXPECT_EQ(ParseCatalogueFile(c.bytes, records, count), c.status);
        EXPECT_EQ(count, c.count);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].kind, 42);
    }
}

TEST(CatalogueFile, RecordsBeyondTheCountAreIgnored) {
    const std::vector<CatalogueRecord> two(2, TestCatalogueRecord());
    std::vector<uint8_t> bytes = EncodeCatalogueFile(two);
    // Byte 8 is the lowest byte of the count, so 2 becomes 1 while both records stay in the file.
    // The header decides how many are read, and bytes left over at the end are no error.
    bytes[8] = 1; // the count says one record
    std::vector<CatalogueRecord> records;
    uint32_t count = 0;
    ASSERT_EQ(ParseCatalogueFile(bytes, records, count), CatalogueFileStatus::Ok);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(records.size(), 1u);
}

// A format-0 catalogue record: the integers, then the ANSI texts.
std::vector<uint8_t> AnsiCatalogueFile(const std::string& name, const std::string& modelC) {
    os::ByteWriter out;
    out.bytes("TRDT", 4);
    out.u32(kAnsiFormat);
    out.u32(1);
    // Each integer holds its own index, so a field's expected value tells its place: the last one,
    // value[6], must come out as 34.
    for (int i = 0; i < 35; ++i) out.i32(i == 9 ? 3 : i); // offset 36, the minimum formation, is 3
    out.fixedString(name, 32);
    out.fixedString("Second", 32);
    out.zeros(64);
    out.fixedString("About it", 416);
    out.zeros(416);
    out.fixedString("Folder", 24);
    out.i32(2); // part count
    // Seven rows of 14 bytes counting 0, 1, 2 over and over. Byte 1 is carPart[0][1] and gives 1;
    // byte 7 is carTurned[0][0] and gives 7 % 3 = 1.
    for (int i = 0; i < 98; ++i) out.u8(uint8_t(i % 3));
    // An entry takes 1 + 24 + 24 + 27 = 76 bytes. Only part 1 is filled, so a reader with a wrong
    // entry size would find zeros or pieces of a name there.
    for (int e = 0; e < 32; ++e) {
        out.u8(uint8_t(e == 1 ? 1 : 0));
        out.fixedString(e == 1 ? "modelA" : "", 24);
        out.zeros(24);
        std::string c = e == 1 ? modelC : "";
        // Shorter names are filled up with NULs to 27 bytes, while a name of 27 letters goes in
        // whole and leaves the field without an end.
        c.resize(27, '\0');
        out.bytes(c.data(), 27);
    }
    out.zeros(2);
    return out.take();
}

TEST(CatalogueFile, AnsiRecordsBecomeTheWideForm) {
    // "特急" in the ANSI code page.
    const std::string express = "\x93\xC1\x8B\x7D";
    std::vector<CatalogueRecord> records;
    uint32_t count = 0;
    ASSERT_EQ(ParseCatalogueFile(AnsiCatalogueFile("Test", "c"), records, count), CatalogueFileStatus::Ok);
    ASSERT_EQ(records.size(), 1u);
    const CatalogueRecord& r = records[0];
    EXPECT_EQ(FieldText(r.name), u"Test");
    EXPECT_EQ(FieldText(r.name2), u"Second");
    EXPECT_EQ(FieldText(r.description), u"About it");
    EXPECT_EQ(FieldText(r.folder), u"Folder");
    EXPECT_EQ(r.minFormation, 3);
    EXPECT_EQ(r.value[6], 34);
    EXPECT_EQ(r.partCount, 2);
    EXPECT_EQ(r.carPart[0][1], 1);
    EXPECT_EQ(r.carTurned[0][0], 7 % 3);
    EXPECT_EQ(r.parts[1].TurnedPart, 1);
    EXPECT_EQ(FieldText(r.parts[1].ModelA), u"modelA");
    EXPECT_EQ(FieldText(r.parts[1].ModelC), u"c");
    // Behind the names the converted entry holds zeros.
    EXPECT_EQ(r.parts[1].ModelA[10], 0);
    EXPECT_EQ(r.parts[1].padding, 0);

    // The same vector and count are used again, so this load must replace the first record. Four
    // ANSI bytes become two wide characters.
    ASSERT_EQ(ParseCatalogueFile(AnsiCatalogueFile(express, ""), records, count), CatalogueFileStatus::Ok);
    EXPECT_EQ(FieldText(records[0].name), u"特急");
}

TEST(CatalogueFile, TheThirdModelNameKeepsTwentyFiveCharactersAndItsEnd) {
    std::vector<CatalogueRecord> records;
    uint32_t count = 0;
    const std::string full(27, 'm'); // the whole field, no NUL in it
    ASSERT_EQ(ParseCatalogueFile(AnsiCatalogueFile("Test", full), records, count), CatalogueFileStatus::Ok);
    // The ANSI field has 27 bytes but the wide one 26 units, and the last of these is kept for the
    // zero. Letters 26 and 27 are dropped.
    EXPECT_EQ(FieldText(records[0].parts[1].ModelC), std::u16string(25, u'm'));
    EXPECT_EQ(records[0].parts[1].ModelC[25], 0);
}

TEST(CatalogueFile, WideTextsWithoutTheirEndAreCut) {
    CatalogueRecord r = TestCatalogueRecord();
    // Filling a field completely leaves no zero in it. Reading must put one into the last unit, so
    // that the text found is one unit shorter than its field and does not run on into the next.
    r.name.fill(u'x');
    r.folder.fill(u'f');
    r.parts[0].ModelB.fill(u'b');
    const std::vector<CatalogueRecord> one{r};
    std::vector<CatalogueRecord> records;
    uint32_t count = 0;
    ASSERT_EQ(ParseCatalogueFile(EncodeCatalogueFile(one), records, count), CatalogueFileStatus::Ok);
    EXPECT_EQ(FieldText(records[0].name).size(), kVehicleNameUnits - 1);
    EXPECT_EQ(FieldText(records[0].folder).size(), kCatalogueFolderUnits - 1);
    EXPECT_EQ(FieldText(records[0].parts[0].ModelB).size(), kModelNameUnits - 1);
}

// --------------------------------------------------------------- user vehicle files

TEST(UserVehicleFile, DamagedFilesAreRefusedAndSetNothing) {
    const std::vector<uint8_t> good = EncodeUserVehicleFile(TestUserRecord(300, "Abc"));
    std::vector<uint8_t> ansiShort = Header("TUDT", kAnsiFormat, 0);
    ansiShort.resize(kUserVehicleHeaderBytes + kAnsiUserRecordBytes - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        UserVehicleFileStatus status;
    };
    // The file with the catalogue's magic is only twelve bytes long and still gives BadMagic, so
    // the magic is looked at before the record's length. Unlike the catalogue, a file without a
    // whole header and one without a whole record share one status.
    const Case cases[] = {
        {"empty", {}, UserVehicleFileStatus::Short},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), UserVehicleFileStatus::Short},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), UserVehicleFileStatus::Short},
        {"ANSI record one byte short", ansiShort, UserVehicleFileStatus::Short},
        {"catalogue magic", Header("TRDT", kWideFormat, 0), UserVehicleFileStatus::BadMagic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleRecord r;
        r.VehicleId = 42;
        EXPECT_EQ(ParseUserVehicleFile(c.bytes, r), c.status);
        EXPECT_EQ(r.VehicleId, 42);
    }
}

TEST(UserVehicleFile, AnsiRecordsAreConverted) {
    os::ByteWriter out;
    out.bytes("TUDT", 4);
    out.u32(kAnsiFormat);
    out.u32(0);
    // The integers are 1000 plus their index, which ties VehicleId to index 1 and PartCount to
    // index 15. A part count of 1,015 passes here because parsing does not judge values;
    // CheckVehicleRecord does that.
    for (int i = 0; i < 16; ++i) out.i32(i + 1000);
    FormationBlock block;
    block.CarValue[2] = 5'000;
    for (int n = 0; n < 7; ++n) WriteFormationBlock(out, block);
    for (int e = 0; e < 96; ++e) {
        // Every part names itself as its turned part, so part 95 reads 95 only if all the entries
        // before it had the right size.
        out.u8(uint8_t(e));
        out.fixedString(e == 95 ? "last" : "", 24);
        out.zeros(24 + 27);
    }
    for (const char* text : {"Name", "Name2", "Company", "Folder"}) out.fixedString(text, 32);
    out.fixedString("About", 416);
    VehicleRecord r;
    ASSERT_EQ(ParseUserVehicleFile(out.take(), r), UserVehicleFileStatus::Ok);
    EXPECT_EQ(r.Availability, 1000);
    EXPECT_EQ(r.VehicleId, 1001);
    EXPECT_EQ(r.PartCount, 1015);
    EXPECT_EQ(r.Formations[6].CarValue[2], 5'000);
    EXPECT_EQ(r.Parts[95].TurnedPart, 95);
    EXPECT_EQ(FieldText(r.Parts[95].ModelA), u"last");
    EXPECT_EQ(FieldText(r.Name), u"Name");
    EXPECT_EQ(FieldText(r.Name2), u"Name2");
    EXPECT_EQ(FieldText(r.CompanyName), u"Company");
    EXPECT_EQ(FieldText(r.Folder), u"Folder");
    EXPECT_EQ(FieldText(r.Description), u"About");
}

TEST(UserVehicleFile, WideRecordsAreTakenAsStored) {
    VehicleRecord stored = TestUserRecord(2'000, "Abc");
    stored.SpeedClass = 41; // not a grade's speed: kept as it is
    // The padding counts in the checksum, so bytes 3 and 4 would be missed from the sum below if
    // reading or writing set them to zero.
    stored.Formations[0].padding = {3, 4};
    VehicleRecord r;
    ASSERT_EQ(ParseUserVehicleFile(EncodeUserVehicleFile(stored), r), UserVehicleFileStatus::Ok);
    EXPECT_EQ(VehicleRecordChecksum(&r), VehicleRecordChecksum(&stored));
    EXPECT_EQ(r.SpeedClass, 41);
    EXPECT_EQ(FieldText(r.Folder), u"Abc");
}

// --------------------------------------------------------------- record checks

TEST(VehicleRecordCheck, RefusesRecordsThatReachOutsideThemselves) {
    struct Case {
        const char* what;
        void (*change)(VehicleRecord&);
        int maxParts;
        RecordRefusal refusal;
    };
    // The base record has minimum 1, default 1, maximum 2 and one part. Car and turned parts are
    // held against the 96 slots, not the part count, so 95 passes. Only formations up to the
    // maximum, positions inside their train and parts below the part count are looked at, which is
    // why 200 is accepted elsewhere.
    const Case cases[] = {
        {"a good record", [](VehicleRecord&) {}, 32, RecordRefusal::None},
        {"seven cars", [](VehicleRecord& r) { r.MaxFormation = 7; }, 32, RecordRefusal::None},
        {"minimum 0", [](VehicleRecord& r) { r.MinFormation = 0; }, 32, RecordRefusal::Formation},
        {"default below minimum",
            [](VehicleRecord& r) {
                // Minimum 2 with maximum 2 is a valid pair, so the default of 1 is the only thing
                // wrong here.
                r.MinFormation = 2;
                r.DefaultFormation = 1;
            },
            32, RecordRefusal::Formation},
        {"default above maximum", [](VehicleRecord& r) { r.DefaultFormation = 3; }, 32, RecordRefusal::Formation},
        {"eight cars", [](VehicleRecord& r) { r.MaxFormation = 8; }, 32, RecordRefusal::Formation},
        {"negative part count", [](VehicleRecord& r) { r.PartCount = -1; }, 32, RecordRefusal::PartCount},
        {"33 parts in a catalogue", [](VehicleRecord& r) { r.PartCount = 33; }, 32, RecordRefusal::PartCount},
        {"33 parts of a user vehicle", [](VehicleRecord& r) { r.PartCount = 33; }, 96, RecordRefusal::None},
        {"97 parts of a user vehicle", [](VehicleRecord& r) { r.PartCount = 97; }, 96, RecordRefusal::PartCount},
        {"a car names part 96", [](VehicleRecord& r) { r.Formations[1].CarPart[1] = 96; }, 32, RecordRefusal::CarPart},
        {"part 95 is a slot", [](VehicleRecord& r) { r.Formations[1].CarPart[1] = 95; }, 32, RecordRefusal::None},
        {"a car of a longer train than offered", [](VehicleRecord& r) { r.Formations[2].CarPart[0] = 200; }, 32,
            RecordRefusal::None},
        {"a position beyond the train", [](VehicleRecord& r) { r.Formations[0].CarPart[1] = 200; }, 32,
            RecordRefusal::None},
        {"turned part 96", [](VehicleRecord& r) { r.Parts[0].TurnedPart = 96; }, 32, RecordRefusal::TurnedPart},
        {"turned part of an unused part", [](VehicleRecord& r) { r.Parts[1].TurnedPart = 200; }, 32,
            RecordRefusal::None},
        {"empty folder", [](VehicleRecord& r) { r.Folder.fill(0); }, 32, RecordRefusal::Folder},
        {"folder ..", [](VehicleRecord& r) { SetAscii(r.Folder, ".."); }, 32, RecordRefusal::Folder},
        {"folder .", [](VehicleRecord& r) { SetAscii(r.Folder, "."); }, 32, RecordRefusal::Folder},
        {"folder with a backslash", [](VehicleRecord& r) { SetAscii(r.Folder, "a\\b"); }, 32, RecordRefusal::Folder},
        {"folder with a slash", [](VehicleRecord& r) { SetAscii(r.Folder, "a/b"); }, 32, RecordRefusal::Folder},
        {"folder with a drive", [](VehicleRecord& r) { SetAscii(r.Folder, "C:x"); }, 32, RecordRefusal::Folder},
        {"folder with dots inside", [](VehicleRecord& r) { SetAscii(r.Folder, "a..b"); }, 32, RecordRefusal::None},
        {"model up a folder", [](VehicleRecord& r) { SetAscii(r.Parts[0].ModelA, ".."); }, 32,
            RecordRefusal::ModelName},
        {"model in another folder", [](VehicleRecord& r) { SetAscii(r.Parts[0].ModelC, "..\\x"); }, 32,
            RecordRefusal::ModelName},
        {"model with a drive", [](VehicleRecord& r) { SetAscii(r.Parts[0].ModelB, "c:model"); }, 32,
            RecordRefusal::ModelName},
        {"plain model names", [](VehicleRecord& r) { SetAscii(r.Parts[0].ModelB, "car_01"); }, 32, RecordRefusal::None},
        {"model of an unused part", [](VehicleRecord& r) { SetAscii(r.Parts[1].ModelA, ".."); }, 32,
            RecordRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for every case keeps one case's change out of the next.
        VehicleRecord r = TestUserRecord(1, "Abc");
        c.change(r);
        EXPECT_EQ(CheckVehicleRecord(r, c.maxParts), c.refusal);
    }
}

// --------------------------------------------------------------- car types

TEST(CarTypes, TheLastCarIsTheEndCarOfTheLongestTrain) {
    // A vehicle of up to five cars: positions 0 … n − 2 by position, the last
    // one car type 4.
    EXPECT_EQ(CarTypeOfPosition(7, 1, 0, 5), 4);
    // Three cars of a vehicle that allows five: positions 0 and 1 keep their number, while
    // position 2 is the last and takes 5 − 1 = 4. In a train of one car, position 0 is already the
    // last.
    EXPECT_EQ(CarTypeOfPosition(7, 3, 0, 5), 0);
    EXPECT_EQ(CarTypeOfPosition(7, 3, 1, 5), 1);
    EXPECT_EQ(CarTypeOfPosition(7, 3, 2, 5), 4);
    EXPECT_EQ(CarTypeOfPosition(7, 5, 4, 5), 4);
}

TEST(CarTypes, TheContainerTrainTakesItsTable) {
    // Row n − 1 belongs to a train of n cars. Up to three cars all are type 0; from four on the
    // last two are types 5 and 6, and those before them count up from 0. The rule goes with
    // vehicle id 90, not with its length.
    const std::vector<std::vector<int>> table = {
        {0}, {0, 0}, {0, 0, 0}, {0, 1, 5, 6}, {0, 1, 2, 5, 6}, {0, 1, 2, 3, 5, 6}, {0, 1, 2, 3, 4, 5, 6}};
    for (int n = 1; n <= 7; ++n)
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(CarTypeOfPosition(90, n, i, 7), table[std::size_t(n - 1)][std::size_t(i)]) << n << " " << i;
}

} // namespace
