/*
 * Turns the bytes of catalogue files and user vehicle files into records and back. A parser checks
 * the magic and the size, then reads the fields in stored order. Format 0 goes through the ANSI
 * readers and every other format through the UTF-16 ones, and both end in the same record types.
 * The parsers judge only the file's form; whether a record's numbers and names are acceptable is a
 * separate call to CheckVehicleRecord, which they don't make. The encoders write the UTF-16 form
 * only, so their field order must stay in step with the UTF-16 readers.
 */
#include "transport/VehicleCatalogFiles.h"

#include "platform/os/TextCodec.h"

#include <algorithm>

namespace {

// Lengths of the ANSI forms' texts in bytes.
constexpr std::size_t kAnsiNameBytes = 32;
constexpr std::size_t kAnsiDescriptionBytes = 416;
// Only the catalogue record has a folder this short; the ANSI user record stores its folder in
// kAnsiNameBytes.
constexpr std::size_t kAnsiCatalogueFolderBytes = 24;
constexpr std::size_t kAnsiModelNameBytes = 24;
// With the turned-part byte an ANSI part entry takes 1 + 24 + 24 + 27 = 76 bytes.
constexpr std::size_t kAnsiThirdModelNameBytes = 27;

// The vehicle whose car types follow a fixed table instead of the usual rule:
// a container train, whose cars differ by position.
constexpr int32_t kContainerVehicleId = 90;
// Row n − 1 is a train of n cars, the column is the position. The unfilled ends of the shorter
// rows are zero and aren't reached, since CarTypeOfPosition requires i < n.
constexpr std::array<std::array<uint8_t, kMaxFormationCars>, kMaxFormationCars> kContainerCarTypes = {{
    {0},
    {0, 0},
    {0, 0, 0},
    {0, 1, 5, 6},
    {0, 1, 2, 5, 6},
    {0, 1, 2, 3, 5, 6},
    {0, 1, 2, 3, 4, 5, 6},
}};

// The size is compared first, so that std::equal never reads past a file shorter than the magic.
bool HasMagic(std::span<const uint8_t> bytes, const std::array<uint8_t, 4>& magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// An ANSI text field converted into a UTF-16 field, cut so that it ends in NUL.
// The code page's first 128 characters are ASCII's, so a plain ASCII text
// (most names) is widened as it is, without the converter.
template<std::size_t N>
void ReadAnsi(os::ByteReader& in, std::size_t bytes, std::array<char16_t, N>& field) {
    // The whole field is taken at once, so the reader stands at the next field however short the
    // text is.
    const std::span<const uint8_t> text = in.view(bytes);
    std::size_t n = 0;
    bool ascii = true;
    // Bytes after the first NUL count neither for the length nor for the ASCII test, so leftovers
    // behind a short name don't force the converter.
    for (; n < text.size() && text[n] != 0; ++n) ascii = ascii && text[n] < 0x80;
    if (!ascii) {
        SetFieldText(field, os::AnsiToUtf16(text));
        return;
    }
    // Zeroing first supplies the closing NUL and clears the rest. The copy below stops at N − 1
    // characters: a text that fills all N bytes loses its last one.
    field.fill(0);
    for (std::size_t i = 0; i < n && i + 1 < N; ++i) field[i] = char16_t(text[i]);
}

// A stored UTF-16 text may fill its field to the last unit, so it is terminated right after
// reading.
template<std::size_t N>
void ReadWide(os::ByteReader& in, std::array<char16_t, N>& field) {
    ReadUnits(in, field);
    TerminateField(field);
}

// Needed after ReadCarPartEntry, which takes the names as stored; ReadAnsiCarPart ends its own
// names through ReadAnsi.
void TerminateModelNames(CarPartEntry& e) {
    TerminateField(e.ModelA);
    TerminateField(e.ModelB);
    TerminateField(e.ModelC);
}

// A car-part entry of the ANSI forms: the turned part, then the three names.
// The rest of the 150-byte entry stays zero.
void ReadAnsiCarPart(os::ByteReader& in, CarPartEntry& e) {
    e = CarPartEntry{};
    e.TurnedPart = in.u8();
    ReadAnsi(in, kAnsiModelNameBytes, e.ModelA);
    ReadAnsi(in, kAnsiModelNameBytes, e.ModelB);
    ReadAnsi(in, kAnsiThirdModelNameBytes, e.ModelC);
}

// These 35 integers (140 bytes) are laid out alike in both formats. The order is the file's and
// differs from VehicleRecord's, where the top speed comes before the formation lengths.
void ReadCatalogueIntegers(os::ByteReader& in, CatalogueRecord& r) {
    for (int32_t* v : {&r.availability, &r.unusedId, &r.kind, &r.companyIndex, &r.listOrder}) *v = in.i32();
    for (int32_t& v : r.extraValues) v = in.i32();
    for (int32_t* v : {&r.minFormation, &r.maxFormation, &r.defaultFormation, &r.topSpeed, &r.baseFare}) *v = in.i32();
    for (int32_t& v : r.capacity) v = in.i32();
    for (int32_t& v : r.runningCost) v = in.i32();
    for (int32_t& v : r.value) v = in.i32();
}

// The file alternates the two tables: for each train length seven part bytes, then seven turned
// bytes, 98 bytes in all. Reading one whole table after the other would mix them up.
void ReadFormationBytes(os::ByteReader& in, CatalogueRecord& r) {
    for (int n = 0; n < kMaxFormationCars; ++n) {
        for (uint8_t& b : r.carPart[std::size_t(n)]) b = in.u8();
        for (uint8_t& b : r.carTurned[std::size_t(n)]) b = in.u8();
    }
}

void ReadWideCatalogueRecord(os::ByteReader& in, CatalogueRecord& r) {
    ReadCatalogueIntegers(in, r);
    ReadWide(in, r.name);
    ReadWide(in, r.name2);
    ReadWide(in, r.unusedName3);
    ReadWide(in, r.unusedName4);
    ReadWide(in, r.description);
    ReadWide(in, r.description2);
    ReadWide(in, r.folder);
    r.partCount = in.i32();
    ReadFormationBytes(in, r);
    for (CarPartEntry& e : r.parts) {
        ReadCarPartEntry(in, e);
        TerminateModelNames(e);
    }
    r.unusedTail = in.u16();
}

// The sizes read here must add up to kAnsiCatalogueRecordBytes: 140 for the integers, 4 × 32
// names, 2 × 416 descriptions, 24 folder, 4 part count, 98 formation bytes, 32 × 76 parts and 2 at
// the end make 3,660. A changed length would shift every later record.
void ReadAnsiCatalogueRecord(os::ByteReader& in, CatalogueRecord& r) {
    ReadCatalogueIntegers(in, r);
    ReadAnsi(in, kAnsiNameBytes, r.name);
    ReadAnsi(in, kAnsiNameBytes, r.name2);
    ReadAnsi(in, kAnsiNameBytes, r.unusedName3);
    ReadAnsi(in, kAnsiNameBytes, r.unusedName4);
    ReadAnsi(in, kAnsiDescriptionBytes, r.description);
    ReadAnsi(in, kAnsiDescriptionBytes, r.description2);
    ReadAnsi(in, kAnsiCatalogueFolderBytes, r.folder);
    r.partCount = in.i32();
    ReadFormationBytes(in, r);
    for (CarPartEntry& e : r.parts) ReadAnsiCarPart(in, e);
    r.unusedTail = in.u16();
}

// Follows the field order of DecodeVehicleRecord. The formation blocks hold no text, so both
// formats share ReadFormationBlock.
void ReadAnsiUserRecord(os::ByteReader& in, VehicleRecord& r) {
    r = VehicleRecord{};
    for (int32_t* v : {&r.Availability, &r.VehicleId, &r.Kind, &r.CompanyIndex, &r.ListOrder, &r.TopSpeed,
             &r.SpeedClass, &r.BaseFare, &r.MinFormation, &r.MaxFormation, &r.DefaultFormation})
        *v = in.i32();
    for (int32_t& v : r.ExtraValues) v = in.i32();
    r.PartCount = in.i32();
    for (FormationBlock& b : r.Formations) ReadFormationBlock(in, b);
    for (CarPartEntry& e : r.Parts) ReadAnsiCarPart(in, e);
    ReadAnsi(in, kAnsiNameBytes, r.Name);
    ReadAnsi(in, kAnsiNameBytes, r.Name2);
    ReadAnsi(in, kAnsiNameBytes, r.CompanyName);
    ReadAnsi(in, kAnsiNameBytes, r.Folder);
    ReadAnsi(in, kAnsiDescriptionBytes, r.Description);
}

// DecodeVehicleRecord leaves texts as stored, so the UTF-16 path depends on this pass before a
// name is used.
void TerminateTexts(VehicleRecord& r) {
    for (CarPartEntry& e : r.Parts) TerminateModelNames(e);
    TerminateField(r.Name);
    TerminateField(r.Name2);
    TerminateField(r.CompanyName);
    TerminateField(r.Folder);
    TerminateField(r.Description);
}

// An empty name is accepted because a part need not fill all three model names.
template<std::size_t N>
bool IsEmptyOrPlain(const std::array<char16_t, N>& field) {
    const std::u16string_view text = FieldText(field);
    return text.empty() || IsPlainFileName(text);
}

} // namespace

const char* DescribeCatalogueFile(CatalogueFileStatus status) {
    switch (status) {
    case CatalogueFileStatus::Ok: return "ok";
    case CatalogueFileStatus::ShortHeader: return "is shorter than its header";
    case CatalogueFileStatus::BadMagic: return "is not a vehicle catalogue";
    case CatalogueFileStatus::ShortRecords: return "is shorter than its records";
    }
    return "is damaged";
}

CatalogueFileStatus ParseCatalogueFile(
    std::span<const uint8_t> bytes, std::vector<CatalogueRecord>& records, uint32_t& count) {
    // Cleared before the first check, so a bad header can't leave the caller's earlier count
    // standing.
    count = 0;
    os::ByteReader in(bytes);
    if (!in.need(kCatalogueHeaderBytes)) return CatalogueFileStatus::ShortHeader;
    if (!HasMagic(bytes, kCatalogueMagic)) return CatalogueFileStatus::BadMagic;
    in.skip(kCatalogueMagic.size());
    const uint32_t format = in.u32();
    count = in.u32();
    // The record size depends on the format, so it must be known before the count can be checked.
    // Two UTF-16 records need 12 + 2 × 7,012 = 14,036 bytes; one byte less gives ShortRecords,
    // while extra bytes at the end are ignored.
    const std::size_t recordBytes = format == kAnsiFormat ? kAnsiCatalogueRecordBytes : kCatalogueRecordBytes;
    // Both sides in 64 bits: a count of four billion records cannot wrap.
    if (kCatalogueHeaderBytes + uint64_t(count) * recordBytes > bytes.size()) return CatalogueFileStatus::ShortRecords;
    // Allocated only after the size check, so the file's own length bounds the memory a count can
    // claim. A count of 0 gives an empty list and Ok.
    std::vector<CatalogueRecord> parsed(count);
    for (CatalogueRecord& r : parsed) {
        if (format == kAnsiFormat)
            ReadAnsiCatalogueRecord(in, r);
        else
            ReadWideCatalogueRecord(in, r);
    }
    // The size was checked above; a reader that still ran out is a fault of
    // the record layouts, and a file is then refused rather than half read.
    if (!in.ok()) return CatalogueFileStatus::ShortRecords;
    records.swap(parsed);
    return CatalogueFileStatus::Ok;
}

UserVehicleFileStatus ParseUserVehicleFile(std::span<const uint8_t> bytes, VehicleRecord& record) {
    os::ByteReader in(bytes);
    if (!in.need(kUserVehicleHeaderBytes)) return UserVehicleFileStatus::Short;
    if (!HasMagic(bytes, kUserVehicleMagic)) return UserVehicleFileStatus::BadMagic;
    in.skip(kUserVehicleMagic.size());
    const uint32_t format = in.u32();
    in.skip(4); // not used
    // Filled locally, so that each early return leaves the caller's record untouched.
    VehicleRecord r;
    if (format == kAnsiFormat) {
        // The ANSI reader makes no size check of its own; DecodeVehicleRecord makes the one for
        // the UTF-16 form.
        if (!in.need(kAnsiUserRecordBytes)) return UserVehicleFileStatus::Short;
        ReadAnsiUserRecord(in, r);
    } else if (!DecodeVehicleRecord(in, r)) {
        return UserVehicleFileStatus::Short;
    }
    if (!in.ok()) return UserVehicleFileStatus::Short;
    TerminateTexts(r);
    record = r;
    return UserVehicleFileStatus::Ok;
}

// Dots are refused only as the whole name: "a.b" passes, "..\a" fails at its backslash.
bool IsPlainFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"/\\:") == std::u16string_view::npos;
}

const char* DescribeRecordRefusal(RecordRefusal refusal) {
    switch (refusal) {
    case RecordRefusal::None: return "ok";
    case RecordRefusal::Formation: return "its formation lengths are out of order";
    case RecordRefusal::PartCount: return "its part count is out of range";
    case RecordRefusal::CarPart: return "a car names a part beyond the record";
    case RecordRefusal::TurnedPart: return "a turned part lies beyond the record";
    case RecordRefusal::Folder: return "its folder is not a plain folder name";
    case RecordRefusal::ModelName: return "a model name is not a plain file name";
    }
    return "it is damaged";
}

// The checks build on each other, so their order matters: the first failure is returned, and the
// later loops rely on the limits set by the earlier ones.
RecordRefusal CheckVehicleRecord(const VehicleRecord& r, int maxParts) {
    if (!(1 <= r.MinFormation && r.MinFormation <= r.DefaultFormation && r.DefaultFormation <= r.MaxFormation &&
            r.MaxFormation <= kMaxFormationCars))
        return RecordRefusal::Formation;
    // The slot count caps maxParts too, so a caller passing a larger limit can't widen the range.
    if (r.PartCount < 0 || r.PartCount > maxParts || r.PartCount > kVehiclePartSlots) return RecordRefusal::PartCount;
    // MaxFormation is known to be 1 to 7 here, which keeps n − 1 inside Formations. Only positions
    // a train can use are looked at: a MaxFormation of 3 checks 1 + 2 + 3 = 6 bytes.
    for (int n = 1; n <= r.MaxFormation; ++n)
        for (int i = 0; i < n; ++i)
            if (r.Formations[std::size_t(n - 1)].CarPart[std::size_t(i)] >= kVehiclePartSlots)
                return RecordRefusal::CarPart;
    // PartCount was bounded above; first() with a count beyond the array would be undefined.
    const auto used = std::span(r.Parts).first(std::size_t(r.PartCount));
    for (const CarPartEntry& e : used)
        if (e.TurnedPart >= kVehiclePartSlots) return RecordRefusal::TurnedPart;
    if (!IsPlainFileName(FieldText(r.Folder))) return RecordRefusal::Folder;
    for (const CarPartEntry& e : used)
        if (!IsEmptyOrPlain(e.ModelA) || !IsEmptyOrPlain(e.ModelB) || !IsEmptyOrPlain(e.ModelC))
            return RecordRefusal::ModelName;
    return RecordRefusal::None;
}

// With a maxFormation of 7, three cars take types 0, 1 and 6, and a single car takes 6, as it is
// also the last. Positions outside the train give type 0.
int CarTypeOfPosition(int32_t vehicleId, int n, int i, int32_t maxFormation) {
    if (n < 1 || n > kMaxFormationCars || i < 0 || i >= n) return 0;
    // Tested before the end-car rule, which would otherwise override the table: three cars of this
    // vehicle are all type 0.
    if (vehicleId == kContainerVehicleId) return kContainerCarTypes[std::size_t(n - 1)][std::size_t(i)];
    // The last car is the train's end car whatever its length.
    if (i == n - 1 && maxFormation >= 1 && maxFormation <= kMaxFormationCars) return maxFormation - 1;
    // Reached by the cars before the last, and by the last one too when maxFormation is outside 1
    // to 7.
    return i;
}

// Mirrors ReadWideCatalogueRecord field by field, unused fields included; change both together.
void WriteCatalogueRecord(os::ByteWriter& out, const CatalogueRecord& r) {
    for (int32_t v : {r.availability, r.unusedId, r.kind, r.companyIndex, r.listOrder}) out.i32(v);
    for (int32_t v : r.extraValues) out.i32(v);
    for (int32_t v : {r.minFormation, r.maxFormation, r.defaultFormation, r.topSpeed, r.baseFare}) out.i32(v);
    for (int32_t v : r.capacity) out.i32(v);
    for (int32_t v : r.runningCost) out.i32(v);
    for (int32_t v : r.value) out.i32(v);
    WriteUnits(out, r.name);
    WriteUnits(out, r.name2);
    WriteUnits(out, r.unusedName3);
    WriteUnits(out, r.unusedName4);
    WriteUnits(out, r.description);
    WriteUnits(out, r.description2);
    WriteUnits(out, r.folder);
    out.i32(r.partCount);
    for (int n = 0; n < kMaxFormationCars; ++n) {
        for (uint8_t b : r.carPart[std::size_t(n)]) out.u8(b);
        for (uint8_t b : r.carTurned[std::size_t(n)]) out.u8(b);
    }
    for (const CarPartEntry& e : r.parts) WriteCarPartEntry(out, e);
    out.u16(r.unusedTail);
}

std::vector<uint8_t> EncodeCatalogueFile(std::span<const CatalogueRecord> records) {
    os::ByteWriter out;
    out.bytes(kCatalogueMagic.data(), kCatalogueMagic.size());
    out.u32(kWideFormat);
    out.u32(uint32_t(records.size()));
    for (const CatalogueRecord& r : records) WriteCatalogueRecord(out, r);
    return out.take();
}

std::vector<uint8_t> EncodeUserVehicleFile(const VehicleRecord& record) {
    os::ByteWriter out;
    out.bytes(kUserVehicleMagic.data(), kUserVehicleMagic.size());
    out.u32(kWideFormat);
    // Fills the four header bytes that ParseUserVehicleFile skips.
    out.u32(0);
    VehicleRecordBytes bytes;
    EncodeVehicleRecord(record, bytes);
    out.bytes(bytes.data(), bytes.size());
    return out.take();
}
