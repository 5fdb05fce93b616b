/*
 * Converts a VehicleRecord to and from its stored bytes, one field at a time, so the stored form
 * doesn't depend on how the compiler lays out the struct. Each reader has a writer with the same
 * field order, and that order is the file format: a change to one side needs the same change on
 * the other. Blocks and part entries have their own functions, which the catalogue file code also
 * calls. The checksum works on the fields in memory and needs no encoding first.
 */
#include "transport/VehicleRecord.h"

void ReadFormationBlock(os::ByteReader& in, FormationBlock& block) {
    for (uint8_t& b : block.CarPart) b = in.u8();
    for (uint8_t& b : block.CarTurned) b = in.u8();
    // Padding is kept rather than dropped, so that writing a block back gives the bytes that were
    // read; the checksum counts it too.
    for (uint8_t& b : block.padding) b = in.u8();
    for (int32_t& v : block.CarValue) v = in.i32();
    for (int32_t& v : block.CarCapacity) v = in.i32();
    for (int32_t& v : block.CarRunningCost) v = in.i32();
}

void WriteFormationBlock(os::ByteWriter& out, const FormationBlock& block) {
    for (uint8_t b : block.CarPart) out.u8(b);
    for (uint8_t b : block.CarTurned) out.u8(b);
    for (uint8_t b : block.padding) out.u8(b);
    for (int32_t v : block.CarValue) out.i32(v);
    for (int32_t v : block.CarCapacity) out.i32(v);
    for (int32_t v : block.CarRunningCost) out.i32(v);
}

// The names are taken exactly as stored and may lack a closing NUL; callers terminate them.
void ReadCarPartEntry(os::ByteReader& in, CarPartEntry& entry) {
    entry.TurnedPart = in.u8();
    entry.padding = in.u8();
    ReadUnits(in, entry.ModelA);
    ReadUnits(in, entry.ModelB);
    ReadUnits(in, entry.ModelC);
}

void WriteCarPartEntry(os::ByteWriter& out, const CarPartEntry& entry) {
    out.u8(entry.TurnedPart);
    out.u8(entry.padding);
    WriteUnits(out, entry.ModelA);
    WriteUnits(out, entry.ModelB);
    WriteUnits(out, entry.ModelC);
}

namespace {

void ReadHead(os::ByteReader& in, VehicleRecord& r) {
    for (int32_t* v : {&r.Availability, &r.VehicleId, &r.Kind, &r.CompanyIndex, &r.ListOrder, &r.TopSpeed,
             &r.SpeedClass, &r.BaseFare, &r.MinFormation, &r.MaxFormation, &r.DefaultFormation})
        *v = in.i32();
    for (int32_t& v : r.ExtraValues) v = in.i32();
    r.PartCount = in.i32();
}

void WriteHead(os::ByteWriter& out, const VehicleRecord& r) {
    for (int32_t v : {r.Availability, r.VehicleId, r.Kind, r.CompanyIndex, r.ListOrder, r.TopSpeed, r.SpeedClass,
             r.BaseFare, r.MinFormation, r.MaxFormation, r.DefaultFormation})
        out.i32(v);
    for (int32_t v : r.ExtraValues) out.i32(v);
    out.i32(r.PartCount);
}

} // namespace

// Writes into the caller's fixed-size array, so the fields written must fit VehicleRecordBytes.
// Their order is the one DecodeVehicleRecord reads.
void EncodeVehicleRecord(const VehicleRecord& r, VehicleRecordBytes& bytes) {
    os::ByteWriter out{std::span<uint8_t>(bytes)};
    WriteHead(out, r);
    for (const FormationBlock& b : r.Formations) WriteFormationBlock(out, b);
    for (const CarPartEntry& e : r.Parts) WriteCarPartEntry(out, e);
    WriteUnits(out, r.Name);
    WriteUnits(out, r.Name2);
    WriteUnits(out, r.CompanyName);
    WriteUnits(out, r.Folder);
    WriteUnits(out, r.Description);
}

bool DecodeVehicleRecord(os::ByteReader& in, VehicleRecord& record) {
    // Asked once for the whole record, so a short input is refused before any field is read.
    if (!in.need(kVehicleRecordBytes)) return false;
    VehicleRecord r;
    ReadHead(in, r);
    for (FormationBlock& b : r.Formations) ReadFormationBlock(in, b);
    for (CarPartEntry& e : r.Parts) ReadCarPartEntry(in, e);
    ReadUnits(in, r.Name);
    ReadUnits(in, r.Name2);
    ReadUnits(in, r.CompanyName);
    ReadUnits(in, r.Folder);
    ReadUnits(in, r.Description);
    // The record is handed over only if no read failed, so on false the caller's record is
    // unchanged.
    if (!in.ok()) return false;
    record = r;
    return true;
}

namespace {

// The unsigned cast makes the shifts bring in zeros for negative values: −1 gives 4 × 255 = 1,020,
// and 258 gives 2 + 1 = 3.
uint32_t ByteSum(int32_t v) {
    const uint32_t u = uint32_t(v);
    return (u & 0xFF) + ((u >> 8) & 0xFF) + ((u >> 16) & 0xFF) + (u >> 24);
}
// Both halves count: U+3042 gives 0x42 + 0x30 = 114.
uint32_t ByteSum(char16_t c) { return uint32_t(c & 0xFF) + uint32_t(c >> 8); }
template<typename T, std::size_t N>
uint32_t ByteSum(const std::array<T, N>& values) {
    uint32_t sum = 0;
    for (T v : values) {
        // A one-byte element is its own byte sum; wider ones go to the overload for their type,
        // which splits them.
        if constexpr (sizeof(T) == 1)
            sum += v;
        else
            sum += ByteSum(v);
    }
    return sum;
}

} // namespace

// The sum is taken field by field over the stored bytes' values, which is the
// sum of the stored bytes without storing them.
uint32_t VehicleRecordChecksum(const VehicleRecord* record) {
    // A null record gives 0, the same result as a record whose fields are all zero.
    if (!record) return 0;
    const VehicleRecord& r = *record;
    uint32_t sum = 0;
    // PartCount is added here although it is stored after ExtraValues; a sum doesn't depend on the
    // order.
    for (int32_t v : {r.Availability, r.VehicleId, r.Kind, r.CompanyIndex, r.ListOrder, r.TopSpeed, r.SpeedClass,
             r.BaseFare, r.MinFormation, r.MaxFormation, r.DefaultFormation, r.PartCount})
        sum += ByteSum(v);
    sum += ByteSum(r.ExtraValues);
    for (const FormationBlock& b : r.Formations)
        sum += ByteSum(b.CarPart) + ByteSum(b.CarTurned) + ByteSum(b.padding) + ByteSum(b.CarValue) +
            ByteSum(b.CarCapacity) + ByteSum(b.CarRunningCost);
    for (const CarPartEntry& e : r.Parts)
        sum += uint32_t(e.TurnedPart) + e.padding + ByteSum(e.ModelA) + ByteSum(e.ModelB) + ByteSum(e.ModelC);
    return sum;
}
