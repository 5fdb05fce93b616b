/*
 * Reads a tree of named properties about a machine into plain records, and can build such a tree
 * for the machine it runs on. Init takes a provider, from the factory or from this machine, and
 * its root container; Collect then fills the system, display, sound and capture records from it.
 * One visit function per record kind names the properties, and two visitors walk it: ReadVisitor
 * copies from a container into a record, DefaultsVisitor puts empty values into a container. Init
 * has to succeed before Collect, and Cleanup drops the provider and the records together.
 */
#include "app/DxDiagReader.h"

#include "platform/gpu/Gpu.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A provider that lists more devices than this is not believed further.
constexpr uint32_t kMaxListedDevices = 256;
// Child names are enumerated into a buffer of this many characters.
constexpr std::size_t kChildNameCapacity = 256;

// --- the order in which each record's properties are read ------------------
//
// One visit per record kind lists its properties in reading order with
// their types; the reader and the default-property filler both walk it, so
// the two cannot drift apart.

template<class V>
void VisitSystem(V& v, DxDiagSystemRecord& r) {
    // The order counts: ReadVisitor stops at the first property it cannot get, so one that a
    // provider lacks leaves the fields listed after it at zero. The method called here also fixes
    // the type that the container must hold.
    v.U32("dwOSMajorVersion", r.dwOSMajorVersion);
    v.U32("dwOSMinorVersion", r.dwOSMinorVersion);
    v.U32("dwOSBuildNumber", r.dwOSBuildNumber);
    v.U32("dwOSPlatformID", r.dwOSPlatformID);
    v.U32("dwDirectXVersionMajor", r.dwDirectXVersionMajor);
    v.U32("dwDirectXVersionMinor", r.dwDirectXVersionMinor);
    v.Text("szDirectXVersionLetter", r.szDirectXVersionLetter);
    v.Bool("bDebug", r.bDebug);
    v.Bool("bNECPC98", r.bNECPC98);
    // The three memory sizes travel through the tree as decimal text, not as numbers, so Int64
    // here pairs with the strings that BuildMachineDxDiagTree stores under these names.
    v.Int64("ullPhysicalMemory", r.ullPhysicalMemory);
    v.Int64("ullUsedPageFile", r.ullUsedPageFile);
    v.Int64("ullAvailPageFile", r.ullAvailPageFile);
    v.Bool("bNetMeetingRunning", r.bNetMeetingRunning);
    v.Bool("bIsD3D8DebugRuntimeAvailable", r.bIsD3D8DebugRuntimeAvailable);
    v.Bool("bIsD3DDebugRuntime", r.bIsD3DDebugRuntime);
    v.Bool("bIsDInput8DebugRuntimeAvailable", r.bIsDInput8DebugRuntimeAvailable);
    v.Bool("bIsDInput8DebugRuntime", r.bIsDInput8DebugRuntime);
    v.Bool("bIsDMusicDebugRuntimeAvailable", r.bIsDMusicDebugRuntimeAvailable);
    v.Bool("bIsDMusicDebugRuntime", r.bIsDMusicDebugRuntime);
    v.Bool("bIsDDrawDebugRuntime", r.bIsDDrawDebugRuntime);
    v.Bool("bIsDPlayDebugRuntime", r.bIsDPlayDebugRuntime);
    v.Bool("bIsDSoundDebugRuntime", r.bIsDSoundDebugRuntime);
    v.I32("nD3DDebugLevel", r.nD3DDebugLevel);
    v.I32("nDDrawDebugLevel", r.nDDrawDebugLevel);
    v.I32("nDIDebugLevel", r.nDIDebugLevel);
    v.I32("nDMusicDebugLevel", r.nDMusicDebugLevel);
    v.I32("nDPlayDebugLevel", r.nDPlayDebugLevel);
    v.I32("nDSoundDebugLevel", r.nDSoundDebugLevel);
    v.I32("nDShowDebugLevel", r.nDShowDebugLevel);
    v.Text("szWindowsDir", r.szWindowsDir);
    v.Text("szBuildLab", r.szBuildLab);
    v.Text("szDxDiagVersion", r.szDxDiagVersion);
    v.Text("szSetupParamEnglish", r.szSetupParamEnglish);
    v.Text("szProcessorEnglish", r.szProcessorEnglish);
    v.Text("szSystemManufacturerEnglish", r.szSystemManufacturerEnglish);
    v.Text("szSystemModelEnglish", r.szSystemModelEnglish);
    v.Text("szBIOSEnglish", r.szBIOSEnglish);
    v.Text("szPhysicalMemoryEnglish", r.szPhysicalMemoryEnglish);
    v.Text("szCSDVersion", r.szCSDVersion);
    v.Text("szDirectXVersionEnglish", r.szDirectXVersionEnglish);
    v.Text("szDirectXVersionLongEnglish", r.szDirectXVersionLongEnglish);
    v.Text("szMachineNameLocalized", r.szMachineNameLocalized);
    v.Text("szOSLocalized", r.szOSLocalized);
    v.Text("szOSExLocalized", r.szOSExLocalized);
    v.Text("szOSExLongLocalized", r.szOSExLongLocalized);
    v.Text("szLanguagesLocalized", r.szLanguagesLocalized);
    v.Text("szPageFileLocalized", r.szPageFileLocalized);
    v.Text("szTimeLocalized", r.szTimeLocalized);
    v.Text("szMachineNameEnglish", r.szMachineNameEnglish);
    v.Text("szOSEnglish", r.szOSEnglish);
    v.Text("szOSExEnglish", r.szOSExEnglish);
    v.Text("szOSExLongEnglish", r.szOSExLongEnglish);
    v.Text("szLanguagesEnglish", r.szLanguagesEnglish);
    v.Text("szPageFileEnglish", r.szPageFileEnglish);
    v.Text("szTimeEnglish", r.szTimeEnglish);
    static constexpr const char* kBitRanges[4] = {"0_31", "32_63", "64_95", "96_127"};
    // Sixteen functions of four parts each make 64 properties. With n = 9 and part = 0 the name is
    // "ExtendedCPUFunctionBitmasks_0x80000009_bits0_31" and the value goes to [0][0]; n = 24 is
    // written as hexadecimal 18 and goes to row 15.
    for (int n = 9; n <= 24; ++n) {
        for (int part = 0; part < 4; ++part) {
            char name[64];
            // The longest name, one that ends in "96_127", has 49 characters and so fits with its
            // final zero.
            std::snprintf(
                name, sizeof name, "ExtendedCPUFunctionBitmasks_0x800000%.2x_bits%s", unsigned(n), kBitRanges[part]);
            // The name lives in a buffer that is gone after this round, so a visitor that wants to
            // keep it has to copy it, as SetProp does by taking a std::string.
            v.U32(name, r.extendedCpuFunctionBitmasks[std::size_t(n - 9)][std::size_t(part)]);
        }
    }
}

// Reading gets here through ReadVisitor::DxvaList, once for each entry of a display's nested list.
// The defaults of a display do not include these properties; they are asked for separately with
// DxDiagRecordKind::Dxva.
template<class V>
void VisitDxva(V& v, DxDiagDxvaRecord& r) {
    v.Text("szD3DInputFormat", r.szD3DInputFormat);
    v.Text("szD3DOutputFormat", r.szD3DOutputFormat);
    v.Text("szGuid", r.szGuid);
    v.Text("szCaps", r.szCaps);
    v.U32("dwNumPreviousOutputFrames", r.dwNumPreviousOutputFrames);
    v.U32("dwNumForwardRefSamples", r.dwNumForwardRefSamples);
    v.U32("dwNumBackwardRefSamples", r.dwNumBackwardRefSamples);
}

// Used for each display device in the list. A provider's container has to hold all of these for
// the record to be read to its end, which is why the machine's tree starts from the default
// properties.
template<class V>
void VisitDisplay(V& v, DxDiagDisplayRecord& r) {
    v.Text("szDeviceName", r.szDeviceName);
    v.Text("szDescription", r.szDescription);
    v.Text("szKeyDeviceID", r.szKeyDeviceID);
    v.Text("szKeyDeviceKey", r.szKeyDeviceKey);
    v.Text("szManufacturer", r.szManufacturer);
    v.Text("szChipType", r.szChipType);
    v.Text("szDACType", r.szDACType);
    v.Text("szRevision", r.szRevision);
    v.Text("szDisplayMemoryLocalized", r.szDisplayMemoryLocalized);
    v.Text("szDisplayMemoryEnglish", r.szDisplayMemoryEnglish);
    v.Text("szDisplayModeLocalized", r.szDisplayModeLocalized);
    v.Text("szDisplayModeEnglish", r.szDisplayModeEnglish);
    v.U32("dwWidth", r.dwWidth);
    v.U32("dwHeight", r.dwHeight);
    v.U32("dwBpp", r.dwBpp);
    v.U32("dwRefreshRate", r.dwRefreshRate);
    v.Text("szMonitorName", r.szMonitorName);
    v.Text("szMonitorMaxRes", r.szMonitorMaxRes);
    v.Text("szDriverName", r.szDriverName);
    v.Text("szDriverVersion", r.szDriverVersion);
    v.Text("szDriverAttributes", r.szDriverAttributes);
    v.Text("szDriverLanguageEnglish", r.szDriverLanguageEnglish);
    v.Text("szDriverLanguageLocalized", r.szDriverLanguageLocalized);
    v.Text("szDriverDateEnglish", r.szDriverDateEnglish);
    v.Text("szDriverDateLocalized", r.szDriverDateLocalized);
    v.I32("lDriverSize", r.lDriverSize);
    v.Text("szMiniVdd", r.szMiniVdd);
    v.Text("szMiniVddDateLocalized", r.szMiniVddDateLocalized);
    v.Text("szMiniVddDateEnglish", r.szMiniVddDateEnglish);
    v.I32("lMiniVddSize", r.lMiniVddSize);
    v.Text("szVdd", r.szVdd);
    v.Bool("bCanRenderWindow", r.bCanRenderWindow);
    v.Bool("bDriverBeta", r.bDriverBeta);
    v.Bool("bDriverDebug", r.bDriverDebug);
    v.Bool("bDriverSigned", r.bDriverSigned);
    v.Bool("bDriverSignedValid", r.bDriverSignedValid);
    v.Text("szDeviceIdentifier", r.szDeviceIdentifier);
    v.Text("szDriverSignDate", r.szDriverSignDate);
    v.U32("dwDDIVersion", r.dwDDIVersion);
    v.Text("szDDIVersionEnglish", r.szDDIVersionEnglish);
    v.Text("szDDIVersionLocalized", r.szDDIVersionLocalized);
    v.U32("iAdapter", r.iAdapter);
    v.Text("szVendorId", r.szVendorId);
    v.Text("szDeviceId", r.szDeviceId);
    v.Text("szSubSysId", r.szSubSysId);
    v.Text("szRevisionId", r.szRevisionId);
    v.U32("dwWHQLLevel", r.dwWHQLLevel);
    v.Bool("bNoHardware", r.bNoHardware);
    v.Bool("bDDAccelerationEnabled", r.bDDAccelerationEnabled);
    v.Bool("b3DAccelerationExists", r.b3DAccelerationExists);
    v.Bool("b3DAccelerationEnabled", r.b3DAccelerationEnabled);
    v.Bool("bAGPEnabled", r.bAGPEnabled);
    v.Bool("bAGPExists", r.bAGPExists);
    v.Bool("bAGPExistenceValid", r.bAGPExistenceValid);
    v.Text("szDXVAModes", r.szDXVAModes);
    // A whole list read in the middle of a record: if the nested container is absent or one of its
    // entries fails, the status, notes and test texts below are not read either. A container
    // without children counts as success.
    v.DxvaList(kDxDiagDxvaContainer, r.dxvaDeinterlaceCaps);
    v.Text("szDDStatusLocalized", r.szDDStatusLocalized);
    v.Text("szDDStatusEnglish", r.szDDStatusEnglish);
    v.Text("szD3DStatusLocalized", r.szD3DStatusLocalized);
    v.Text("szD3DStatusEnglish", r.szD3DStatusEnglish);
    v.Text("szAGPStatusLocalized", r.szAGPStatusLocalized);
    v.Text("szAGPStatusEnglish", r.szAGPStatusEnglish);
    v.Text("szNotesLocalized", r.szNotesLocalized);
    v.Text("szNotesEnglish", r.szNotesEnglish);
    v.Text("szRegHelpText", r.szRegHelpText);
    v.Text("szTestResultDDLocalized", r.szTestResultDDLocalized);
    v.Text("szTestResultDDEnglish", r.szTestResultDDEnglish);
    v.Text("szTestResultD3D7Localized", r.szTestResultD3D7Localized);
    v.Text("szTestResultD3D7English", r.szTestResultD3D7English);
    v.Text("szTestResultD3D8Localized", r.szTestResultD3D8Localized);
    v.Text("szTestResultD3D8English", r.szTestResultD3D8English);
    v.Text("szTestResultD3D9Localized", r.szTestResultD3D9Localized);
    v.Text("szTestResultD3D9English", r.szTestResultD3D9English);
}

// For the machine's own tree the description, the driver name and bDefaultSoundPlayback carry real
// values, and the others arrive as the empty defaults.
template<class V>
void VisitSound(V& v, DxDiagSoundRecord& r) {
    v.U32("dwDevnode", r.dwDevnode);
    v.Text("szGuidDeviceID", r.szGuidDeviceID);
    v.Text("szHardwareID", r.szHardwareID);
    v.Text("szRegKey", r.szRegKey);
    v.Text("szManufacturerID", r.szManufacturerID);
    v.Text("szProductID", r.szProductID);
    v.Text("szDescription", r.szDescription);
    v.Text("szDriverName", r.szDriverName);
    v.Text("szDriverPath", r.szDriverPath);
    v.Text("szDriverVersion", r.szDriverVersion);
    v.Text("szDriverLanguageEnglish", r.szDriverLanguageEnglish);
    v.Text("szDriverLanguageLocalized", r.szDriverLanguageLocalized);
    v.Text("szDriverAttributes", r.szDriverAttributes);
    v.Text("szDriverDateEnglish", r.szDriverDateEnglish);
    v.Text("szDriverDateLocalized", r.szDriverDateLocalized);
    v.Text("szOtherDrivers", r.szOtherDrivers);
    v.Text("szProvider", r.szProvider);
    v.Text("szType", r.szType);
    v.I32("lNumBytes", r.lNumBytes);
    v.Bool("bDriverBeta", r.bDriverBeta);
    v.Bool("bDriverDebug", r.bDriverDebug);
    v.Bool("bDriverSigned", r.bDriverSigned);
    v.Bool("bDriverSignedValid", r.bDriverSignedValid);
    v.I32("lAccelerationLevel", r.lAccelerationLevel);
    v.Bool("bDefaultSoundPlayback", r.bDefaultSoundPlayback);
    v.Bool("bDefaultVoicePlayback", r.bDefaultVoicePlayback);
    v.Bool("bVoiceManager", r.bVoiceManager);
    v.Bool("bEAX20Listener", r.bEAX20Listener);
    v.Bool("bEAX20Source", r.bEAX20Source);
    v.Bool("bI3DL2Listener", r.bI3DL2Listener);
    v.Bool("bI3DL2Source", r.bI3DL2Source);
    v.Bool("bZoomFX", r.bZoomFX);
    v.U32("dwFlags", r.dwFlags);
    v.U32("dwMinSecondarySampleRate", r.dwMinSecondarySampleRate);
    v.U32("dwMaxSecondarySampleRate", r.dwMaxSecondarySampleRate);
    v.U32("dwPrimaryBuffers", r.dwPrimaryBuffers);
    v.U32("dwMaxHwMixingAllBuffers", r.dwMaxHwMixingAllBuffers);
    v.U32("dwMaxHwMixingStaticBuffers", r.dwMaxHwMixingStaticBuffers);
    v.U32("dwMaxHwMixingStreamingBuffers", r.dwMaxHwMixingStreamingBuffers);
    v.U32("dwFreeHwMixingAllBuffers", r.dwFreeHwMixingAllBuffers);
    v.U32("dwFreeHwMixingStaticBuffers", r.dwFreeHwMixingStaticBuffers);
    v.U32("dwFreeHwMixingStreamingBuffers", r.dwFreeHwMixingStreamingBuffers);
    v.U32("dwMaxHw3DAllBuffers", r.dwMaxHw3DAllBuffers);
    v.U32("dwMaxHw3DStaticBuffers", r.dwMaxHw3DStaticBuffers);
    v.U32("dwMaxHw3DStreamingBuffers", r.dwMaxHw3DStreamingBuffers);
    v.U32("dwFreeHw3DAllBuffers", r.dwFreeHw3DAllBuffers);
    v.U32("dwFreeHw3DStaticBuffers", r.dwFreeHw3DStaticBuffers);
    v.U32("dwFreeHw3DStreamingBuffers", r.dwFreeHw3DStreamingBuffers);
    v.U32("dwTotalHwMemBytes", r.dwTotalHwMemBytes);
    v.U32("dwFreeHwMemBytes", r.dwFreeHwMemBytes);
    v.U32("dwMaxContigFreeHwMemBytes", r.dwMaxContigFreeHwMemBytes);
    v.U32("dwUnlockTransferRateHwBuffers", r.dwUnlockTransferRateHwBuffers);
    v.U32("dwPlayCpuOverheadSwBuffers", r.dwPlayCpuOverheadSwBuffers);
    v.Text("szNotesLocalized", r.szNotesLocalized);
    v.Text("szNotesEnglish", r.szNotesEnglish);
    v.Text("szRegHelpText", r.szRegHelpText);
    v.Text("szTestResultLocalized", r.szTestResultLocalized);
    v.Text("szTestResultEnglish", r.szTestResultEnglish);
}

// BuildMachineDxDiagTree lists no capture device, so a read of that tree makes no record for this
// visit to fill; other providers may list some.
template<class V>
void VisitCapture(V& v, DxDiagCaptureRecord& r) {
    v.Text("szDescription", r.szDescription);
    v.Text("szGuidDeviceID", r.szGuidDeviceID);
    v.Text("szDriverName", r.szDriverName);
    v.Text("szDriverPath", r.szDriverPath);
    v.Text("szDriverVersion", r.szDriverVersion);
    v.Text("szDriverLanguageEnglish", r.szDriverLanguageEnglish);
    v.Text("szDriverLanguageLocalized", r.szDriverLanguageLocalized);
    v.Text("szDriverAttributes", r.szDriverAttributes);
    v.Text("szDriverDateEnglish", r.szDriverDateEnglish);
    v.Text("szDriverDateLocalized", r.szDriverDateLocalized);
    v.I32("lNumBytes", r.lNumBytes);
    v.Bool("bDriverBeta", r.bDriverBeta);
    v.Bool("bDriverDebug", r.bDriverDebug);
    v.Bool("bDefaultSoundRecording", r.bDefaultSoundRecording);
    v.Bool("bDefaultVoiceRecording", r.bDefaultVoiceRecording);
    v.U32("dwFlags", r.dwFlags);
    v.U32("dwFormats", r.dwFormats);
}

// --- reading ---------------------------------------------------------------

// A fresh zero-filled record appended to a list at once, so that a record
// whose reading fails half-way stays in the list with what it got.
template<class Record>
Record* AppendRecord(std::vector<std::unique_ptr<Record>>& list) {
    // A failed allocation comes back as null instead of an exception, and ReadList turns that into
    // kDxDiagOutOfMemory.
    std::unique_ptr<Record> record(new (std::nothrow) Record());
    if (!record) return nullptr;
    try {
        // If the list cannot grow, the record is still owned by a unique_ptr and is freed on the
        // way out.
        list.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return list.back().get();
}

// The overload for lists that hold their records by value, such as the DXVA entries. The pointer
// it returns is good until the next append, since a growing vector moves its elements; ReadList
// finishes with one record before it appends another.
template<class Record>
Record* AppendRecord(std::vector<Record>& list) {
    try {
        list.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &list.back();
}

// Declared ahead because ReadVisitor and ReadList need each other: the visitor reads nested lists
// through ReadList, which makes a new visitor for each entry.
template<class List, class Visit>
DxDiagResult ReadList(const DxDiagContainer& parent, std::string_view name, List& list, Visit visit);

// Reads properties in order until the first one fails; that failure is the
// result and the properties after it are left as they were (zero).
class ReadVisitor {
public:
    // Keeps a reference, so the container has to outlive the visitor; the callers hold it in a
    // shared_ptr for that time.
    explicit ReadVisitor(const DxDiagContainer& container) : c_(container) {}

    template<std::size_t N>
    void Text(const char* name, DxText<N>& field) {
        // After a failure the remaining calls of the visit still come in, but each one does
        // nothing.
        if (Running()) Take(CDxDiagReader::GetTextProperty(c_, name, field));
    }
    void U32(const char* name, uint32_t& field) {
        if (Running()) Take(CDxDiagReader::GetU32Property(c_, name, field));
    }
    void I32(const char* name, int32_t& field) {
        if (Running()) Take(CDxDiagReader::GetI32Property(c_, name, field));
    }
    void Bool(const char* name, int32_t& field) {
        if (Running()) Take(CDxDiagReader::GetBoolProperty(c_, name, field));
    }
    void Int64(const char* name, uint64_t& field) {
        if (Running()) Take(CDxDiagReader::GetInt64Property(c_, name, field));
    }
    void DxvaList(const char* name, std::vector<DxDiagDxvaRecord>& list) {
        // The nested read returns one result for the whole list, so a failure inside any entry
        // becomes this record's failure too.
        if (Running()) Take(ReadList(c_, name, list, [](ReadVisitor& v, DxDiagDxvaRecord& r) { VisitDxva(v, r); }));
    }
    DxDiagResult result() const { return result_; }

private:
    bool Running() const { return !DxDiagFailed(result_); }
    // Any code that does not count as a failure is stored as kDxDiagOk, so result() gives either
    // kDxDiagOk or the first failure.
    void Take(DxDiagResult r) { result_ = DxDiagFailed(r) ? r : kDxDiagOk; }

    const DxDiagContainer& c_;
    DxDiagResult result_ = kDxDiagOk;
};

// Appends one record per child container and stops at the first failure, keeping what it has. With
// three devices where the second fails at its third property, the list ends with two records, the
// second holding its first two properties, and the third device is never asked for.
template<class List, class Visit>
DxDiagResult ReadList(const DxDiagContainer& parent, std::string_view name, List& list, Visit visit) {
    std::shared_ptr<DxDiagContainer> devices;
    DxDiagResult hr = parent.GetChildContainer(name, devices);
    if (DxDiagFailed(hr)) return hr;
    // A provider may report success and still hand out nothing; that counts as a failure here.
    if (!devices) return kDxDiagFail;
    uint32_t count = 0;
    hr = devices->GetNumberOfChildContainers(count);
    if (DxDiagFailed(hr)) return hr;
    // A larger count is cut without an error: of 1000 listed devices the first 256 are read.
    count = std::min(count, kMaxListedDevices);
    for (uint32_t i = 0; i < count; ++i) {
        // Appended before the name is known, so a device whose name or container cannot be had
        // still leaves an empty record in the list.
        auto* record = AppendRecord(list);
        if (!record) return kDxDiagOutOfMemory;
        std::array<char, kChildNameCapacity> childName{};
        hr = devices->EnumChildContainerName(i, childName);
        if (DxDiagFailed(hr)) return hr;
        // strlen below needs an end even when a provider fills all 256 characters.
        childName.back() = '\0';
        std::shared_ptr<DxDiagContainer> child;
        hr = devices->GetChildContainer(std::string_view(childName.data(), std::strlen(childName.data())), child);
        if (DxDiagFailed(hr)) return hr;
        if (!child) return kDxDiagFail;
        ReadVisitor reader(*child);
        visit(reader, *record);
        if (DxDiagFailed(reader.result())) return reader.result();
    }
    return kDxDiagOk;
}

// --- default properties ----------------------------------------------------

// Puts each visited property into a memory container with its empty value.
class DefaultsVisitor {
public:
    // Walks the same visits as the reader but ignores the fields it is given; their types alone
    // choose the value to store.
    explicit DefaultsVisitor(DxDiagMemoryContainer& container) : c_(container) {}
    template<std::size_t N>
    void Text(const char* name, DxText<N>&) {
        // The container holds text as UTF-16, the one type that GetTextProperty accepts.
        c_.SetProp(name, std::u16string());
    }
    void U32(const char* name, uint32_t&) { c_.SetProp(name, uint32_t{0}); }
    void I32(const char* name, int32_t&) { c_.SetProp(name, int32_t{0}); }
    void Bool(const char* name, int32_t&) { c_.SetProp(name, false); }
    // Stored as the text "0" because GetInt64Property looks for a string and would refuse a
    // number.
    void Int64(const char* name, uint64_t&) { c_.SetProp(name, std::u16string(u"0")); }
    // An empty child lets the later read find a list of no entries. Without the child the lookup
    // would fail and the display record would end at this property.
    void DxvaList(const char* name, std::vector<DxDiagDxvaRecord>&) { c_.AddChild(name); }

private:
    DxDiagMemoryContainer& c_;
};

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsBlank16(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

} // namespace

// --- fields ------------------------------------------------------------------

void CopyFieldText(std::u16string_view text, std::span<char16_t> field) {
    // Without this, size() - 1 below would wrap round to a huge length.
    if (field.empty()) return;
    // One place is kept for the final zero: a field of 4 takes "ABC" from "ABCDE".
    std::size_t n = std::min(text.size(), field.size() - 1);
    // A cut between the two halves of a surrogate pair would leave half a
    // character; the whole character goes instead.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    std::copy_n(text.begin(), n, field.begin());
    // Clears the whole rest of the field, not just one place, so nothing of an earlier, longer
    // text remains behind the new one.
    std::fill(field.begin() + std::ptrdiff_t(n), field.end(), u'\0');
}

// The counterpart of CopyFieldText. The view points into the field itself, so it lasts no longer
// than the field does; a field without a zero is taken whole.
std::u16string_view FieldText(std::span<const char16_t> field) {
    const auto end = std::find(field.begin(), field.end(), u'\0');
    return std::u16string_view(field.data(), std::size_t(end - field.begin()));
}

// --- the memory provider -------------------------------------------------------

void DxDiagMemoryContainer::SetProp(std::string name, DxDiagValue value) {
    // Replaces the type along with the value. This lets the defaults be put in first and
    // overwritten later, but a new value of another type makes the typed getters refuse the
    // property.
    props_.insert_or_assign(std::move(name), std::move(value));
}

void DxDiagMemoryContainer::RemoveProp(std::string_view name) {
    // A name that is not there is no error.
    if (const auto it = props_.find(name); it != props_.end()) props_.erase(it);
}

// Asking twice for the same name gives the same container, so a branch can be extended in several
// steps. Children stay in the order they were added, which is the order of their enumeration
// indices. A name must hold no dot, since GetChildContainer splits paths there and would not find
// it.
std::shared_ptr<DxDiagMemoryContainer> DxDiagMemoryContainer::AddChild(const std::string& name) {
    for (const auto& [childName, child] : children_)
        if (childName == name) return child;
    children_.emplace_back(name, std::make_shared<DxDiagMemoryContainer>());
    return children_.back().second;
}

DxDiagResult DxDiagMemoryContainer::GetNumberOfChildContainers(uint32_t& count) const {
    count = static_cast<uint32_t>(children_.size());
    return kDxDiagOk;
}

DxDiagResult DxDiagMemoryContainer::EnumChildContainerName(uint32_t index, std::span<char> name) const {
    // An empty span has no room even for the final zero, so it is refused like an index past the
    // end.
    if (index >= children_.size() || name.empty()) return kDxDiagInvalidArg;
    const std::string& text = children_[index].first;
    // A name that does not fit is cut without an error: "System" into a span of 4 gives "Sys".
    const std::size_t n = std::min(text.size(), name.size() - 1);
    std::copy_n(text.begin(), n, name.begin());
    name[n] = '\0';
    return kDxDiagOk;
}

DxDiagResult DxDiagMemoryContainer::GetChildContainer(
    std::string_view name, std::shared_ptr<DxDiagContainer>& out) const {
    // Cleared first, so a failed lookup leaves null and not the container of an earlier call.
    out.reset();
    const std::size_t dot = name.find('.');
    // Without a dot, substr takes the whole name, and the child found is the result.
    const std::string_view first = name.substr(0, dot);
    for (const auto& [childName, child] : children_) {
        if (childName != first) continue;
        if (dot == std::string_view::npos) {
            out = child;
            return kDxDiagOk;
        }
        // Each level takes off one part of the path: for "A.B" this container finds "A" and then
        // asks it for "B". The answer of that child is final.
        return child->GetChildContainer(name.substr(dot + 1), out);
    }
    return kDxDiagFail;
}

DxDiagResult DxDiagMemoryContainer::GetProp(std::string_view name, DxDiagValue& out) const {
    const auto it = props_.find(name);
    // An unknown name leaves `out` as it was.
    if (it == props_.end()) return kDxDiagFail;
    out = it->second;
    return kDxDiagOk;
}

DxDiagResult DxDiagMemoryProvider::Initialize(const DxDiagInitParams& p) {
    // The parameters and the number of calls are kept so that the user of this provider can look
    // at them afterwards.
    params = p;
    ++initializeCount;
    return kDxDiagOk;
}

DxDiagResult DxDiagMemoryProvider::GetRootContainer(std::shared_ptr<DxDiagContainer>& out) {
    // The root may be null here; CDxDiagReader::Init turns that case into a failure.
    out = root_;
    return kDxDiagOk;
}

// Gives the container each property that the reader asks for in this kind of record, so that a
// read of it runs to the end. Properties already there under the same names are overwritten, so
// real values have to be set after this call.
void AddDxDiagDefaultProperties(DxDiagMemoryContainer& container, DxDiagRecordKind kind) {
    DefaultsVisitor v(container);
    switch (kind) {
    case DxDiagRecordKind::System: {
        // The record just supplies the fields that the visit expects as arguments; it is dropped
        // unread.
        auto r = std::make_unique<DxDiagSystemRecord>();
        VisitSystem(v, *r);
        break;
    }
    case DxDiagRecordKind::Display: {
        auto r = std::make_unique<DxDiagDisplayRecord>();
        VisitDisplay(v, *r);
        break;
    }
    case DxDiagRecordKind::Dxva: {
        DxDiagDxvaRecord r{};
        VisitDxva(v, r);
        break;
    }
    case DxDiagRecordKind::Sound: {
        auto r = std::make_unique<DxDiagSoundRecord>();
        VisitSound(v, *r);
        break;
    }
    case DxDiagRecordKind::Capture: {
        auto r = std::make_unique<DxDiagCaptureRecord>();
        VisitCapture(v, *r);
        break;
    }
    }
}

// --- the reader ------------------------------------------------------------------

CDxDiagReader::CDxDiagReader(DxDiagProviderFactory factory) : factory_(std::move(factory)) {}

CDxDiagReader::~CDxDiagReader() { Cleanup(); }

DxDiagResult CDxDiagReader::Init(int allowWhqlChecks) {
    // A second Init starts afresh: records collected through the earlier provider go as well, even
    // if the new one then fails.
    Cleanup();
    // An empty factory means this machine; a factory that returns null is an error and does not
    // fall back to it.
    provider_ = factory_ ? factory_() : MakeMachineDxDiagProvider(sysinfo::kSystemRoot);
    if (!provider_) return kDxDiagPointer;
    DxDiagInitParams params;
    params.allowWhqlChecks = allowWhqlChecks;
    DxDiagResult hr = provider_->Initialize(params);
    if (!DxDiagFailed(hr)) hr = provider_->GetRootContainer(root_);
    // A success code with no root is turned into a failure, since the readers below start from
    // root_.
    if (!DxDiagFailed(hr) && !root_) hr = kDxDiagPointer;
    // A reader that did not start holds nothing, whatever the provider
    // handed out on its way to failing.
    if (DxDiagFailed(hr)) Cleanup();
    return DxDiagFailed(hr) ? hr : kDxDiagOk;
}

// Reports only whether the reader was ready, not whether the parts could be read: a missing sound
// branch still gives kDxDiagOk with an empty list. A caller learns what was found by looking at
// the records.
DxDiagResult CDxDiagReader::Collect() {
    if (!provider_ || !root_) return kDxDiagInvalidArg;
    // The lists are appended to while reading, so without clearing them a second call would list
    // the devices twice.
    system_.reset();
    displays_.clear();
    sounds_.clear();
    captures_.clear();
    // Each part stands alone: a short or failed list leaves the others be.
    (void)ReadSystemRecord();
    (void)ReadDisplayDevices();
    (void)ReadSoundDevices();
    (void)ReadCaptureDevices();
    return kDxDiagOk;
}

// Can be called at any time and more than once, as resetting an empty member does nothing. The
// root is let go while the provider it came from is still held.
void CDxDiagReader::Cleanup() {
    root_.reset();
    provider_.reset();
    system_.reset();
    displays_.clear();
    sounds_.clear();
    captures_.clear();
}

DxDiagResult CDxDiagReader::ReadSystemRecord() {
    if (!root_) return kDxDiagInvalidArg;
    std::shared_ptr<DxDiagContainer> container;
    DxDiagResult hr = root_->GetChildContainer(kDxDiagSystemContainer, container);
    if (DxDiagFailed(hr)) return hr;
    if (!container) return kDxDiagFail;
    // Stored in the member before it is read, so a failure half-way leaves a record with the
    // properties read so far. system_ stays null after Collect when the container or the memory
    // could not be had.
    system_.reset(new (std::nothrow) DxDiagSystemRecord());
    if (!system_) return kDxDiagOutOfMemory;
    ReadVisitor reader(*container);
    VisitSystem(reader, *system_);
    return reader.result();
}

DxDiagResult CDxDiagReader::ReadDisplayDevices() {
    // The list readers need the root from Init; before Init or after Cleanup they refuse and leave
    // their list alone.
    if (!root_) return kDxDiagInvalidArg;
    return ReadList(
        *root_, kDxDiagDisplayContainer, displays_, [](ReadVisitor& v, DxDiagDisplayRecord& r) { VisitDisplay(v, r); });
}

// Appends to sounds_ without clearing it; Collect does that beforehand.
DxDiagResult CDxDiagReader::ReadSoundDevices() {
    if (!root_) return kDxDiagInvalidArg;
    return ReadList(
        *root_, kDxDiagSoundContainer, sounds_, [](ReadVisitor& v, DxDiagSoundRecord& r) { VisitSound(v, r); });
}

// Like the other lists, it keeps the devices read before a failure.
DxDiagResult CDxDiagReader::ReadCaptureDevices() {
    if (!root_) return kDxDiagInvalidArg;
    return ReadList(
        *root_, kDxDiagCaptureContainer, captures_, [](ReadVisitor& v, DxDiagCaptureRecord& r) { VisitCapture(v, r); });
}

// --- property readers ------------------------------------------------------------

namespace {

// Asks the container for a property that must hold a value of type T and
// hands it to `take`; the wrong type is an invalid argument.
template<typename T, typename Take>
DxDiagResult GetPropertyOf(const DxDiagContainer& c, std::string_view name, Take take) {
    DxDiagValue value;
    const DxDiagResult hr = c.GetProp(name, value);
    if (DxDiagFailed(hr)) return hr;
    // The type has to match exactly, with no conversion: a container that holds int32_t 1 is
    // refused when uint32_t is asked for.
    const T* held = std::get_if<T>(&value);
    if (!held) return kDxDiagInvalidArg;
    // Reached on success alone, so a property that is missing or of the wrong type leaves the
    // caller's field unchanged.
    take(*held);
    return kDxDiagOk;
}

} // namespace

DxDiagResult CDxDiagReader::GetTextProperty(const DxDiagContainer& c, std::string_view name, std::span<char16_t> out) {
    // A text too long for the field is cut by CopyFieldText and still counts as success.
    return GetPropertyOf<std::u16string>(c, name, [&](const std::u16string& text) { CopyFieldText(text, out); });
}

DxDiagResult CDxDiagReader::GetU32Property(const DxDiagContainer& c, std::string_view name, uint32_t& out) {
    return GetPropertyOf<uint32_t>(c, name, [&](uint32_t v) { out = v; });
}

DxDiagResult CDxDiagReader::GetI32Property(const DxDiagContainer& c, std::string_view name, int32_t& out) {
    return GetPropertyOf<int32_t>(c, name, [&](int32_t v) { out = v; });
}

DxDiagResult CDxDiagReader::GetBoolProperty(const DxDiagContainer& c, std::string_view name, int32_t& out) {
    // The container holds a real bool, while the records keep flags as 32-bit integers of 0 or 1.
    return GetPropertyOf<bool>(c, name, [&](bool v) { out = v ? 1 : 0; });
}

// Parses a signed decimal text and stores its 64-bit pattern. "  -42abc" skips the blanks, takes
// the sign, stops at "a" and stores -42, which reads as 18446744073709551574 in the unsigned
// field. A text without digits gives 0 and still succeeds.
DxDiagResult CDxDiagReader::GetInt64Property(const DxDiagContainer& c, std::string_view name, uint64_t& out) {
    return GetPropertyOf<std::u16string>(c, name, [&](const std::u16string& text) {
        std::size_t i = 0;
        while (i < text.size() && IsBlank16(text[i])) ++i;
        bool negative = false;
        // The increment steps over the sign whichever it is; only '-' sets the flag.
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
        // The magnitude is gathered up to one past the largest negative
        // value, where it stops growing.
        constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max()) + 1;
        uint64_t magnitude = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            const uint64_t digit = uint64_t(text[i] - u'0');
            // The test comes before the multiplication, so the product cannot overflow. At
            // 922337203685477580 a digit 8 still gives exactly kLimit, while a 9 goes past it and
            // is held there; any further digit keeps it at kLimit.
            magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
        }
        int64_t number = 0;
        // The two ends are handled apart because kLimit itself does not fit in int64_t. A text of
        // 10000000000000000000 is stored as 9223372036854775807, and with a minus sign as the
        // smallest int64_t.
        if (negative)
            number = magnitude >= kLimit ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
        else
            number = magnitude >= kLimit ? std::numeric_limits<int64_t>::max() : int64_t(magnitude);
        out = static_cast<uint64_t>(number);
    });
}

// --- this machine's provider ---------------------------------------------------------

namespace {

std::u16string U16(std::string_view utf8) { return os::Utf8ToUtf16(utf8); }

// Text beyond 255 characters is cut. The arguments have to match the format exactly, which is why
// callers cast 64-bit values to unsigned long long for %llu.
std::string Format(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The leading numbers of a kernel release ("6.1.0-18-amd64" → 6, 1, 0).
std::array<uint32_t, 3> ReleaseNumbers(std::string_view release) {
    // Parts that are not found stay 0: "5.15" gives 5, 15, 0, and a text that does not begin with
    // a digit gives three zeros.
    std::array<uint32_t, 3> out{};
    std::size_t part = 0, i = 0;
    while (part < out.size() && i < release.size() && release[i] >= '0' && release[i] <= '9') {
        uint64_t value = 0;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
            // Capped after each digit, so the next multiplication by ten stays far inside 64 bits
            // however long the number is.
            value = std::min<uint64_t>(value * 10 + uint64_t(release[i] - '0'), 0xFFFFFFFFu);
            ++i;
        }
        out[part++] = uint32_t(value);
        // Only a dot leads on to another number. In "6.1.0-18-amd64" the dash after the 0 ends the
        // search, so 18 is not taken.
        if (i < release.size() && release[i] == '.')
            ++i;
        else
            break;
    }
    return out;
}

uint32_t FormatBits(gpu::Format format) {
    const int bytes = gpu::BytesPerPixel(format);
    // A format of 4 bytes gives 32; one without a positive size gives 0, which stands for unknown.
    return bytes > 0 ? uint32_t(bytes) * 8 : 0;
}

void SetText(DxDiagMemoryContainer& c, const char* name, std::string_view utf8) { c.SetProp(name, U16(utf8)); }

} // namespace

// `root` applies to the machine facts alone; the media drivers and the display mode are asked of
// the running program's libraries whatever root is given.
MachineDescription ReadMachineDescription(const std::string& root) {
    MachineDescription d;
    d.machine = sysinfo::ReadMachineFacts(root);
    d.media = sysinfo::ReadMediaDrivers();
    const gpu::Adapter& adapter = gpu::Adapter::Get();
    // The adapter's texture memory stands in for the display memory, and ends up in the two
    // szDisplayMemory texts.
    d.displayMemoryBytes = adapter.GetDeviceCaps(gpu::DeviceType::Hal).textureMemoryBytes;
    const gpu::DisplayMode mode = adapter.GetDisplayMode();
    d.displayWidth = mode.width;
    d.displayHeight = mode.height;
    d.displayBits = FormatBits(mode.format);
    d.displayRefreshRate = mode.refreshRate;
    return d;
}

// Works from the description alone and asks the machine nothing, so the same description gives a
// tree with the same content. Each branch starts with default properties and then overwrites those
// for which there is a value.
std::shared_ptr<DxDiagMemoryContainer> BuildMachineDxDiagTree(const MachineDescription& d) {
    auto root = std::make_shared<DxDiagMemoryContainer>();
    const sysinfo::MachineFacts& m = d.machine;

    // The system.
    {
        // The reference outlives the returned shared_ptr because the parent keeps its own pointer
        // to the child.
        DxDiagMemoryContainer& s = *root->AddChild(kDxDiagSystemContainer);
        // Has to come before the SetProp calls, or it would wipe their values. Without it the
        // first property not set below would end the read of the system record.
        AddDxDiagDefaultProperties(s, DxDiagRecordKind::System);
        const std::array<uint32_t, 3> release = ReleaseNumbers(m.kernelRelease);
        s.SetProp("dwOSMajorVersion", release[0]);
        s.SetProp("dwOSMinorVersion", release[1]);
        s.SetProp("dwOSBuildNumber", release[2]);

        // The three names differ in detail. With the name "Distro", kernel "Linux" and release
        // "6.1.0" they are "Distro", "Distro (6.1.0)" and "Distro (Linux 6.1.0)". Without a system
        // name the kernel stands in: "Linux", "Linux (6.1.0)" and "Linux 6.1.0".
        const std::string osName = m.osName.empty() ? m.kernelName : m.osName;
        std::string kernel = m.kernelName;
        if (!m.kernelRelease.empty()) kernel += (kernel.empty() ? "" : " ") + m.kernelRelease;
        std::string osEx = osName, osExLong = osName;
        if (!m.kernelRelease.empty() && !osName.empty()) osEx += " (" + m.kernelRelease + ")";
        if (!m.osName.empty() && !kernel.empty())
            osExLong += " (" + kernel + ")";
        else if (m.osName.empty())
            osExLong = kernel;
        for (const char* name : {"szOSLocalized", "szOSEnglish"}) SetText(s, name, osName);
        for (const char* name : {"szOSExLocalized", "szOSExEnglish"}) SetText(s, name, osEx);
        for (const char* name : {"szOSExLongLocalized", "szOSExLongEnglish"}) SetText(s, name, osExLong);
        for (const char* name : {"szMachineNameLocalized", "szMachineNameEnglish"}) SetText(s, name, m.hostName);

        std::string processor = m.processor.name;
        // A count is added only to a known name, so an unknown processor stays an empty text and
        // does not become a bare " (8 CPUs)".
        if (!processor.empty() && m.processor.count > 0)
            processor += m.processor.count == 1 ? " (1 CPU)" : Format(" (%d CPUs)", m.processor.count);
        SetText(s, "szProcessorEnglish", processor);
        SetText(s, "szSystemManufacturerEnglish", m.systemManufacturer);
        SetText(s, "szSystemModelEnglish", m.systemModel);
        // Separators are added only after something: vendor "V", version "1.2" and date "D" give
        // "V 1.2, D", while a date alone gives "D".
        std::string bios = m.biosVendor;
        if (!m.biosVersion.empty()) bios += (bios.empty() ? "" : " ") + m.biosVersion;
        if (!m.biosDate.empty()) bios += (bios.empty() ? "" : ", ") + m.biosDate;
        SetText(s, "szBIOSEnglish", bios);

        // When the memory could not be read, the defaults stay: "0" for the sizes and empty text
        // for the descriptions.
        if (m.memory.valid) {
            const uint64_t swapUsed = m.memory.totalSwap - m.memory.freeSwap;
            // Written as decimal text in bytes, the form that GetInt64Property parses.
            s.SetProp("ullPhysicalMemory", U16(std::to_string(m.memory.totalPhysical)));
            s.SetProp("ullUsedPageFile", U16(std::to_string(swapUsed)));
            s.SetProp("ullAvailPageFile", U16(std::to_string(m.memory.freeSwap)));
            // The shift divides by 1048576 and rounds down: 8589934592 bytes give "8192MB RAM".
            SetText(s, "szPhysicalMemoryEnglish",
                Format("%lluMB RAM", static_cast<unsigned long long>(m.memory.totalPhysical >> 20)));
            const std::string pageFile =
                Format("%lluMB used, %lluMB available", static_cast<unsigned long long>(swapUsed >> 20),
                    static_cast<unsigned long long>(m.memory.freeSwap >> 20));
            for (const char* name : {"szPageFileLocalized", "szPageFileEnglish"}) SetText(s, name, pageFile);
        }
        // The SDL version fills the two DirectX version texts; the numeric major and minor
        // versions keep their default 0.
        if (!d.media.libraryVersion.empty()) {
            SetText(s, "szDirectXVersionEnglish", "SDL " + d.media.libraryVersion);
            SetText(s, "szDirectXVersionLongEnglish", "SDL " + d.media.libraryVersion + " (software device)");
        }
    }

    // The software device the game draws with.
    {
        DxDiagMemoryContainer& list = *root->AddChild(kDxDiagDisplayContainer);
        // There is one display device in this tree, whether or not a real display is present, so
        // the display list is not empty after a full read.
        DxDiagMemoryContainer& v = *list.AddChild("0");
        AddDxDiagDefaultProperties(v, DxDiagRecordKind::Display);
        // The driver name, or "headless" without one, serves as device name, DAC type and driver
        // name alike.
        const std::string driver = d.media.videoDriver.empty() ? std::string("headless") : d.media.videoDriver;
        SetText(v, "szDeviceName", driver);
        SetText(v, "szDescription", "Software renderer");
        SetText(v, "szManufacturer", "Kelvoria");
        SetText(v, "szChipType", "Software rasterizer");
        SetText(v, "szDACType", driver);
        SetText(v, "szDriverName", driver);
        // The texture-format choice reads the leading number of this text.
        const std::string memory = Format("%llu MB", static_cast<unsigned long long>(d.displayMemoryBytes >> 20));
        // Whole megabytes, rounded down: 268435456 bytes give "256 MB".
        SetText(v, "szDisplayMemoryLocalized", memory);
        SetText(v, "szDisplayMemoryEnglish", memory);
        // Without a size the mode texts stay empty, while the numbers below are written all the
        // same.
        if (d.displayWidth && d.displayHeight) {
            // Gives for example "1024 x 768 (32 bit) (60Hz)"; a refresh rate of 0 leaves the last
            // part out.
            std::string mode = Format("%u x %u (%u bit)", d.displayWidth, d.displayHeight, d.displayBits);
            if (d.displayRefreshRate) mode += Format(" (%uHz)", d.displayRefreshRate);
            SetText(v, "szDisplayModeLocalized", mode);
            SetText(v, "szDisplayModeEnglish", mode);
        }
        v.SetProp("dwWidth", d.displayWidth);
        v.SetProp("dwHeight", d.displayHeight);
        v.SetProp("dwBpp", d.displayBits);
        v.SetProp("dwRefreshRate", d.displayRefreshRate);
        // Without a display there is no monitor; the placeholder in
        // parentheses is what the loading screen leaves out.
        SetText(v, "szMonitorName", d.media.displayName.empty() ? std::string("(none)") : d.media.displayName);
        v.SetProp("bCanRenderWindow", true);
        // Marks the device as a software one, in line with the description and chip type above.
        v.SetProp("bNoHardware", true);
    }

    // A sound device exists when the media library names an audio driver.
    {
        // These names have to agree with the paths in kDxDiagSoundContainer and
        // kDxDiagCaptureContainer, or the reader finds no list to read.
        DxDiagMemoryContainer& sound = *root->AddChild("DxDiag_DirectSound");
        DxDiagMemoryContainer& playback = *sound.AddChild("DxDiag_SoundDevices");
        // Added without children, so that a lookup succeeds and yields an empty list instead of a
        // failure.
        sound.AddChild("DxDiag_SoundCaptureDevices");
        if (!d.media.audioDriver.empty()) {
            DxDiagMemoryContainer& a = *playback.AddChild("0");
            AddDxDiagDefaultProperties(a, DxDiagRecordKind::Sound);
            // The driver's name stands in when the device has none of its own.
            SetText(a, "szDescription", d.media.audioDevice.empty() ? d.media.audioDriver : d.media.audioDevice);
            SetText(a, "szDriverName", d.media.audioDriver);
            a.SetProp("bDefaultSoundPlayback", true);
        }
    }
    return root;
}

// The machine is read once, here; a later change of display or sound driver shows up only in a
// newly made provider, as Init makes one on each call without a factory.
std::unique_ptr<DxDiagProvider> MakeMachineDxDiagProvider(const std::string& root) {
    return std::make_unique<DxDiagMemoryProvider>(BuildMachineDxDiagTree(ReadMachineDescription(root)));
}
