/*
 * Keeps a table of records for track pieces, each with one bitmap of the day's minutes per train,
 * and draws an arrow along the path that a train's bit selects at the current time. Until Init or
 * ConstructArray has made the array, lookups find nothing and adding fails. Calls that allocate,
 * free, fill or hand out writable records move a change stamp, by which a load can skip copying
 * bytes already in place. The table is saved and loaded as one raw block. The projection and arrow
 * helpers at the end are shared with the train cars and their selection marker.
 */
#include "transport/PointsSchedule.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/ScreenVertex.h"
#include "world/TileRenderer.h"
#include "sim/Calendar.h"
#include "transport/TrainFleet.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"
#include "core/Minutes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kMapLevels = CWorldGrid::kLevels;
constexpr int kCellUnits = 32; // positions in 1/32 cell
// Bits 0 to 59 of a record's mask in the fleet: one per train slot.
constexpr std::uint64_t kAllTrainBits = (std::uint64_t(1) << kPointsTrains) - 1;

PointsScheduleFleet g_gameFleet;
// Not owned and never null: SetPointsScheduleFleet puts the game's own fleet back when given null,
// so RemoveAtCell calls through it without a test.
PointsScheduleFleet* g_fleet = &g_gameFleet;

// Guards the index into TrainBitmaps; the minute functions test it before they form a bitmap.
bool ValidTrain(int train) { return train >= 0 && train < kPointsTrains; }

bool InUse(const PointsScheduleRecord& r) { return (r.Flags & kPointsInUse) != 0; }

// The in-use test matters here: a freed record holds cell (0, 0, 0) and would otherwise match a
// search for that real cell.
bool AtCell(const PointsScheduleRecord& r, int x, int y, int level) {
    return InUse(r) && r.CellX == x && r.CellY == y && r.CellLevel == level;
}

// Leaves PieceCode as it was, so a free record may still carry an old code. Code that reads
// PieceCode has to test the in-use flag first.
void Free(PointsScheduleRecord& r) {
    r.Flags = 0;
    r.CellX = r.CellY = r.CellLevel = 0;
    std::memset(r.TrainBitmaps, 0, sizeof r.TrainBitmaps);
}

MinuteBitmap Bitmap(PointsScheduleRecord& r, int train) {
    return MinuteBitmap(r.TrainBitmaps[train], kMinuteBitmapBytes);
}

// --- the screen projection the arrow shares with the train cars ---

constexpr double kOffsetScaleX = 1.434878;
constexpr double kOffsetScaleY = 1.014602190830523;
constexpr float kOffsetScaleYSingle = 1.0146022f;
constexpr double kOffsetLift = 26.509418;
constexpr double kAxisA = 0.816497;
constexpr double kAxisB = 0.57735;
constexpr double kPointsDegreesPerRadian = 57.29579;
constexpr double kRadiansPerDegree = 0.01745328888888889;

// The within-cell offsets turned for the view direction, before scaling.
void TurnedOffsets(int direction, int y, int x, double& r, double& o) {
    // Quarter turns as whole-number sine and cosine, so no rounding enters. Where a turn makes a
    // term negative, 32 is added: for coordinates from 0 up, r and o stay within 0 to 31 or 1 to
    // 32. For direction 1 and a = 31, r = -31 + 32 = 1.
    static constexpr std::array<int, 4> kCos = {1, 0, -1, 0};
    static constexpr std::array<int, 4> kSin = {0, 1, 0, -1};
    const int v = direction & 3;
    const int f = x % kCellUnits;
    const int a = kCellUnits - 1 - (y % kCellUnits);
    o = kSin[std::size_t(v)] * f + kCos[std::size_t(v)] * a;
    r = kCos[std::size_t(v)] * f - kSin[std::size_t(v)] * a;
    if (v == 1 || v == 2) r += kCellUnits;
    if (v == 2 || v == 3) o += kCellUnits;
}

void ProjectCellOffsetFor(int direction, int y, int x, double& sx, double& sy) {
    double r = 0, o = 0;
    TurnedOffsets(direction, y, x, r, o);
    sx = (kAxisA * r + kAxisB * o) * kOffsetScaleX;
    // The scaled term reaches about 26.51 at most, so the difference is practically never above
    // zero and fabs turns it into a distance down the screen. In direction 0 the point x = 0, y =
    // 31 gives r = o = 0 and the offset (0, 26.51); x = 0, y = 0 gives o = 31 and about (25.68,
    // 0.83).
    sy = std::fabs((kAxisA * o - kAxisB * r) * kOffsetScaleY - kOffsetLift);
}

int CurrentViewDirection() {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    return renderer ? renderer->viewDirection & 3 : 0;
}

// The cell's corner position at level 0 and zoom 1, and a level's height,
// from the tile renderer's tables.
void CellScreenPosition(int direction, int x, int y, int& outX, int& outY) {
    outX = LookupTileScreenX(direction & 3, 1, x, y);
    outY = LookupTileScreenY(direction & 3, 1, x, y);
}
int LevelHeight(int level) { return GetTileHeight(level); }

// The arrow before it is turned: its tip points down the screen.
constexpr std::array<float, 3> kArrowX = {-6.0f, 0.0f, 6.0f};
constexpr std::array<float, 3> kArrowY = {-12.0f, 12.0f, -12.0f};
constexpr int kQuarterTurnDegrees = 90;
constexpr std::uint32_t kArrowShadow = 0xff000000;
constexpr float kArrowShadowOffset = 2.0f;

// The arrow's triangle turned by the degrees (x' = x cos - y sin,
// y' = y cos + x sin) and moved to (placeX, placeY).
PointsArrowShape RotateArrow(int degrees, float placeX, float placeY);

// Draws nothing without a device. The texture is unset first so that the triangle shows its plain
// vertex colour; three corners of a strip make the one triangle.
void DrawTriangle(const PointsArrowShape& shape, float dx, float dy, std::uint32_t colour) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    std::array<LineVertex, 3> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i)
        corners[i] = LineVertex{shape.x[i] + dx, shape.y[i] + dy, 0.0f, 1.0f, colour};
    // The device refuses only state, stage and slot numbers out of range;
    // these are fixed ones in range.
    (void)device->SetTexture(0, nullptr);
    (void)device->SetFVF(kColourVertexFvf);
    gfx_detail::SubmitDraw(
        *device, gpu::PrimitiveType::TriangleStrip, 1, corners.data(), 3, sizeof(LineVertex), nullptr, 0);
}

} // namespace

void PointsScheduleFleet::ClearPointsTrainBits(int recordIndex) {
    CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || recordIndex < 0 || recordIndex >= int(fleet->pointsTrainMasks.size())) return;
    // Clears the train bits only; whatever the mask holds above them stays.
    fleet->pointsTrainMasks[std::size_t(recordIndex)] &= ~kAllTrainBits;
}

void SetPointsScheduleFleet(PointsScheduleFleet* fleet) { g_fleet = fleet ? fleet : &g_gameFleet; }

CPointsSchedule::CPointsSchedule() { TraceLifecycle("+CPointsSchedule"); }

CPointsSchedule::~CPointsSchedule() { TraceLifecycle("-CPointsSchedule"); }

// Also replaces an existing array, which makes pointers and spans into the old one invalid. When
// memory runs out the old array is dropped too, and the result is 0 with records_ null, a state
// the other methods test for.
int CPointsSchedule::ConstructArray() {
    changes_.Move();
    // Zeroed, so that the piece codes Init keeps start at 0; the zeros come
    // from fresh pages, so that records nobody uses are never written.
    try {
        records_ = core::MakeZeroedArray<PointsScheduleRecord>(kPointsRecords);
    } catch (const std::bad_alloc&) {
        records_.reset();
    }
    return records_ ? 1 : 0;
}

void CPointsSchedule::DestroyArray() {
    changes_.Move();
    records_.reset();
}

// The first call only allocates; a failure there is not reported, but shows later as AddRecord
// returning 0. Further calls keep the array and free its records in place, so record pointers stay
// valid.
void CPointsSchedule::Init() {
    // A new array is all zeros: every record is already free.
    if (!records_) {
        (void)ConstructArray();
        return;
    }
    changes_.Move();
    for (int i = 0; i < kPointsRecords; ++i) Free(records_[std::size_t(i)]);
}

PointsScheduleRecord* CPointsSchedule::Record(int index) {
    if (!records_ || index < 0 || index >= kPointsRecords) return nullptr;
    // The caller may write through the returned pointer, so handing it out already counts as a
    // change. Writes through a pointer kept from earlier do not move the stamp again: fetch the
    // record anew before changing it.
    changes_.Move();
    return &records_[std::size_t(index)];
}

// Read-only access leaves the stamp alone, so looking at a record does not force a later load to
// copy.
const PointsScheduleRecord* CPointsSchedule::Record(int index) const {
    if (!records_ || index < 0 || index >= kPointsRecords) return nullptr;
    return &records_[std::size_t(index)];
}

// Takes the lowest free index and returns 0 when the table is full or missing. It does not look
// for a record already at the cell, so several can share one; FindRecord's n tells them apart.
int CPointsSchedule::AddRecord(int x, int y, int level, int pieceCode) {
    if (!records_) return 0;
    changes_.Move();
    for (int i = 0; i < kPointsRecords; ++i) {
        PointsScheduleRecord& r = records_[std::size_t(i)];
        if (InUse(r)) continue;
        // Wipes the bitmaps, so the new piece starts with all minutes cleared for every train.
        Free(r);
        r.Flags = kPointsInUse;
        // Only the low 16 bits are kept, so a code must lie within 0 to 65,535 to compare equal
        // later.
        r.PieceCode = std::uint16_t(pieceCode);
        r.CellX = x;
        r.CellY = y;
        r.CellLevel = level;
        return 1;
    }
    return 0;
}

int CPointsSchedule::CountFree() const {
    if (!records_) return 0;
    int free = 0;
    for (int i = 0; i < kPointsRecords; ++i)
        if (!InUse(records_[std::size_t(i)])) ++free;
    return free;
}

// n counts the matches at the cell from 0, in index order. With matches at indexes 4 and 9 and n =
// 1, index 4 lowers n to 0 and index 9 is returned; n = 2 gives -1.
int CPointsSchedule::FindRecord(int n, int x, int y, int level) const {
    if (!records_ || n < 0) return -1;
    for (int i = 0; i < kPointsRecords; ++i) {
        if (!AtCell(records_[std::size_t(i)], x, y, level)) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

PointsScheduleRecord* CPointsSchedule::GetRecord(int n, int x, int y, int level) {
    // A failed search passes -1 on to Record, which answers null without moving the stamp.
    return Record(FindRecord(n, x, y, level));
}

void CPointsSchedule::RemoveAtCell(int x, int y, int level, int pieceCode) {
    changes_.Move();
    for (int pass = 0; pass < 2; ++pass) {
        const int index = FindRecord(pass, x, y, level);
        // Also taken when there is no array, so records_ is not indexed through a null pointer
        // below.
        if (index < 0) continue;
        PointsScheduleRecord& r = records_[std::size_t(index)];
        if (r.PieceCode == pieceCode) Free(r);
        // The fleet keeps its train masks under the same index as the records here.
        g_fleet->ClearPointsTrainBits(index);
    }
}

// Minutes past midnight are cut off, not wrapped: 23:50 with count 20 covers minutes 1,430 to
// 1,449, of which only 1,430 to 1,439 are set. This does not move the change stamp; fetching the
// writable record through Record or GetRecord did.
void CPointsSchedule::SetMinuteBits(int train, int hour, int minute, PointsScheduleRecord& record, int count) {
    if (!ValidTrain(train)) return;
    SetMinuteRange(Bitmap(record, train), hour * kMinutesPerHour + minute, count, true);
}

void CPointsSchedule::ClearMinuteBits(int train, int hour, int minute, PointsScheduleRecord& record, int count) {
    if (!ValidTrain(train)) return;
    SetMinuteRange(Bitmap(record, train), hour * kMinutesPerHour + minute, count, false);
}

// An invalid train reads as 0, just like a cleared minute. For 07:30 the minute is 450, which is
// byte 56, bit 0x80 >> 2 = 0x20.
int CPointsSchedule::TestMinuteBit(int train, int hour, int minute, const PointsScheduleRecord& record) {
    if (!ValidTrain(train)) return 0;
    return TestMinute(
        ConstMinuteBitmap(record.TrainBitmaps[train], kMinuteBitmapBytes), hour * kMinutesPerHour + minute);
}

int CPointsSchedule::WriteSection(std::span<std::uint8_t> destination) const {
    const std::span<const std::uint8_t> bytes = SectionBytes();
    // The sizes must match exactly; otherwise, or without an array, the destination is left
    // untouched.
    if (bytes.empty() || destination.size() != bytes.size()) return 0;
    std::memcpy(destination.data(), bytes.data(), bytes.size());
    return 1;
}

std::span<const std::uint8_t> CPointsSchedule::SectionBytes() const {
    if (!records_) return {};
    // A view of the live array, not a copy: it ends with the next ConstructArray or DestroyArray.
    // The record's memory layout is the stored format, so changing its fields changes the saved
    // section.
    return {reinterpret_cast<const std::uint8_t*>(records_.get()), kPointsSectionSize};
}

int CPointsSchedule::CheckSection(std::span<const std::uint8_t> source) {
    if (source.size() != kPointsSectionSize) return 0;
    for (int i = 0; i < kPointsRecords; ++i) {
        // The fields of a record in its stored layout, read without relying
        // on the source's alignment.
        const std::uint8_t* at = source.data() + std::size_t(i) * sizeof(PointsScheduleRecord);
        PointsScheduleRecord head;
        // Copies just the fields before the bitmaps; the rest of head stays uninitialised and must
        // not be read.
        std::memcpy(&head, at, offsetof(PointsScheduleRecord, TrainBitmaps));
        // Free records pass whatever they hold, since freeing one keeps its old piece code.
        if (!InUse(head)) continue;
        if (head.CellX < 0 || head.CellX >= kMapSide || head.CellY < 0 || head.CellY >= kMapSide ||
            head.CellLevel < 0 || head.CellLevel >= kMapLevels)
            return 0;
        if (!IsPointsTrackType(head.PieceCode)) return 0;
    }
    return 1;
}

int CPointsSchedule::ReadSection(std::span<const std::uint8_t> source) {
    // The check runs before anything is written, so a rejected section leaves the current table as
    // it was.
    if (!CheckSection(source)) return 0;
    ChangeStamp after;
    return TakeCheckedSection(source, {}, after);
}

// Checks only the size, so the caller must have passed the bytes through CheckSection. handedAt
// must be the stamp at which the array held these same bytes: if it still matches, the copy is
// skipped. after is set only on success.
int CPointsSchedule::TakeCheckedSection(
    std::span<const std::uint8_t> source, ChangeStamp handedAt, ChangeStamp& after) {
    if (source.size() != kPointsSectionSize) return 0;
    if (!records_ || Stamp() != handedAt) {
        if (!records_ && !ConstructArray()) return 0;
        // Moved before the bytes change, so stamps taken of the old contents no longer match.
        changes_.Move();
        std::memcpy(static_cast<void*>(records_.get()), source.data(), kPointsSectionSize);
    }
    after = Stamp();
    return 1;
}

void ProjectCellOffset(int y, int x, double& sx, double& sy) {
    ProjectCellOffsetFor(CurrentViewDirection(), y, x, sx, sy);
}

void ProjectCellOffset(int y, int x, float& sx, float& sy) {
    double r = 0, o = 0;
    TurnedOffsets(CurrentViewDirection(), y, x, r, o);
    sx = float((kAxisA * r + kAxisB * o) * kOffsetScaleX);
    // Rounds to float before scaling, unlike the double overload, so the two can differ in the
    // last digits and are not interchangeable bit for bit.
    sy = std::fabs(float(kAxisA * o - kAxisB * r) * kOffsetScaleYSingle - float(kOffsetLift));
}

int CarScreenAngle(double ax, double ay, double bx, double by) {
    // The y difference is taken the other way round because the screen's y runs down. With a =
    // (10, 0) and b = (0, 10), f is 45 and the result 315, clockwise from the x axis: up and to
    // the right, from b towards a. Fractions are cut towards zero, and coinciding points give 0.
    const int f = int(std::atan2(by - ay, ax - bx) * kPointsDegreesPerRadian);
    return (f <= 0 ? -f : 360 - f) % 360;
}

bool GetPointsArrowShape(const PointsScheduleRecord& record, int train, int hour, int minute,
    const PointsArrowView& view, PointsArrowShape& out) {
    // The minute bit itself, 0 or 1, is the path number of the piece.
    const int path = CPointsSchedule::TestMinuteBit(train, hour, minute, record);
    int startX = 0, startY = 0, endX = 0, endY = 0;
    // On failure out is left unwritten, so the caller must not draw it.
    if (!GetPieceCellExtents(path, record.PieceCode, &startX, &startY, &endX, &endY)) return false;
    double ax = 0, ay = 0, bx = 0, by = 0;
    ProjectCellOffsetFor(view.viewDirection, startY, startX, ax, ay);
    ProjectCellOffsetFor(view.viewDirection, endY, endX, bx, by);

    int cellX = 0, cellY = 0;
    CellScreenPosition(view.viewDirection, record.CellX, record.CellY, cellX, cellY);
    const int height = LevelHeight(record.CellLevel);
    const float zoom = view.zoom;
    const int half = int(32.0f * zoom);
    // Each zoomed term is cut to whole pixels on its own. With zoom 1, cellX 100 and originX 20
    // the centre lands at 100 - 20 + 32 = 112. Zoom moves the arrow but does not scale it.
    const float placeX = float(int(float(cellX) * zoom) - view.originX + half);
    const float placeY = float(int(float(cellY - height) * zoom) - view.originY + half - int(12.0f * zoom));
    out = ArrowAlongPath(ax, ay, bx, by, placeX, placeY);
    return true;
}

PointsArrowShape TurnArrowShape(int angle, float placeX, float placeY) {
    // The angle of a car (from its front to its rear point) has the heading
    // (-cos a, -sin a), so the car runs along (cos a, sin a); the untouched
    // tip (0, 12) turned by a - 90 degrees lands on that.
    return RotateArrow(angle - kQuarterTurnDegrees, placeX, placeY);
}

// Only the direction between the points counts; the place comes from the caller. The start stands
// where a car's front would, hence the opposite quarter turn. A path from (0, 0) to (10, 0) has
// angle 180, and the turn by 270 puts the tip at (12, 0).
PointsArrowShape ArrowAlongPath(double ax, double ay, double bx, double by, float placeX, float placeY) {
    // The screen angle a has the heading (-cos a, -sin a) on the screen; the
    // untouched tip (0, 12) turned by a + 90 degrees lands on it.
    return RotateArrow(CarScreenAngle(ax, ay, bx, by) + kQuarterTurnDegrees, placeX, placeY);
}

PointsArrowShape DownArrowShape(float tipX, float tipY) {
    // The untouched triangle's tip is its middle corner, below the centre.
    return RotateArrow(0, tipX, tipY - kArrowY[1]);
}

namespace {

// Turns about the triangle's own origin and moves it afterwards; the other order would swing it
// around the screen's corner. Since y runs down, positive degrees turn clockwise.
PointsArrowShape RotateArrow(int degrees, float placeX, float placeY) {
    const double theta = degrees * kRadiansPerDegree;
    const double c = std::cos(theta), s = std::sin(theta);
    PointsArrowShape out;
    for (std::size_t i = 0; i < kArrowX.size(); ++i) {
        const double x = kArrowX[i], y = kArrowY[i];
        out.x[i] = float(x * c - y * s) + placeX;
        out.y[i] = float(y * c + x * s) + placeY;
    }
    return out;
}

} // namespace

// The black triangle has to come first, as the coloured one is laid over it. The coloured one is
// shifted 2 pixels up and left, so the black shows at the lower right.
void DrawMarkerTriangle(const PointsArrowShape& shape, std::uint32_t colour) {
    DrawTriangle(shape, 0.0f, 0.0f, kArrowShadow);
    DrawTriangle(shape, -kArrowShadowOffset, -kArrowShadowOffset, colour);
}

void DrawPointsArrow(const PointsScheduleRecord& record, int train, std::uint32_t colour) {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!renderer) return;
    PointsArrowView view;
    view.viewDirection = renderer->viewDirection & 3;
    view.zoom = renderer->zoom;
    view.originX = renderer->viewOriginX;
    view.originY = renderer->viewOriginY;
    PointsArrowShape shape;
    // Uses the calendar's present time, so the arrow changes by itself when the train's bit for
    // the new minute differs.
    if (!GetPointsArrowShape(record, train, GameCalendar.hour, GameCalendar.minute, view, shape)) return;
    DrawMarkerTriangle(shape, colour);
}
