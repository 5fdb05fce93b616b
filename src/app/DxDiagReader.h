#pragma once
// The machine description in plain records: the system, every display
// device and every sound playback and capture device.
//
// The facts come from a diagnostics provider: a tree of named containers,
// each with named, typed properties. The reader walks the tree in a fixed
// order and copies each property into its record field. On this system the
// provider is built in memory from what the machine tells about itself
// (platform/sysinfo, the software device's capabilities, the media
// drivers); tests hand the reader a provider of their own.
//
// Texts are fixed UTF-16 arrays: a text longer than its field is cut to the
// field's capacity - 1 units and always ends with a zero.
#include "platform/sysinfo/MachineFacts.h"
#include "platform/sysinfo/MediaDrivers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// --- results -------------------------------------------------------------

using DxDiagResult = int32_t;
inline constexpr DxDiagResult kDxDiagOk = 0;
inline constexpr DxDiagResult kDxDiagFail = static_cast<int32_t>(0x80004005u);
inline constexpr DxDiagResult kDxDiagPointer = static_cast<int32_t>(0x80004003u);
inline constexpr DxDiagResult kDxDiagInvalidArg = static_cast<int32_t>(0x80070057u);
inline constexpr DxDiagResult kDxDiagOutOfMemory = static_cast<int32_t>(0x8007000Eu);
inline bool DxDiagFailed(DxDiagResult r) { return r < 0; }

// --- the provider --------------------------------------------------------

// A property as the provider hands it out: empty, text, unsigned or signed
// 32-bit number, or boolean. 64-bit figures come as decimal text.
using DxDiagValue = std::variant<std::monostate, std::u16string, uint32_t, int32_t, bool>;

class DxDiagContainer {
public:
    virtual ~DxDiagContainer() = default;
    virtual DxDiagResult GetNumberOfChildContainers(uint32_t& count) const = 0;
    // The name of child `index`, cut to fit the buffer and zero-terminated.
    virtual DxDiagResult EnumChildContainerName(uint32_t index, std::span<char> name) const = 0;
    // A child by name; a dotted name ("A.B") goes down one level per part.
    virtual DxDiagResult GetChildContainer(std::string_view name, std::shared_ptr<DxDiagContainer>& out) const = 0;
    virtual DxDiagResult GetProp(std::string_view name, DxDiagValue& out) const = 0;
};

// The parameter block the provider is initialised with.
struct DxDiagInitParams {
    uint32_t size = 16;
    uint32_t headerVersion = 111;
    int32_t allowWhqlChecks = 0;
    uint32_t reserved = 0;
};

class DxDiagProvider {
public:
    virtual ~DxDiagProvider() = default;
    virtual DxDiagResult Initialize(const DxDiagInitParams& params) = 0;
    virtual DxDiagResult GetRootContainer(std::shared_ptr<DxDiagContainer>& out) = 0;
};

// A container held in memory: properties by name, children in the order
// they were added. An unknown property or child gives kDxDiagFail.
class DxDiagMemoryContainer : public DxDiagContainer {
public:
    void SetProp(std::string name, DxDiagValue value);
    void RemoveProp(std::string_view name);
    // Adds a child (or returns the existing one of that name).
    std::shared_ptr<DxDiagMemoryContainer> AddChild(const std::string& name);

    DxDiagResult GetNumberOfChildContainers(uint32_t& count) const override;
    DxDiagResult EnumChildContainerName(uint32_t index, std::span<char> name) const override;
    DxDiagResult GetChildContainer(std::string_view name, std::shared_ptr<DxDiagContainer>& out) const override;
    DxDiagResult GetProp(std::string_view name, DxDiagValue& out) const override;

private:
    std::map<std::string, DxDiagValue, std::less<>> props_;
    std::vector<std::pair<std::string, std::shared_ptr<DxDiagMemoryContainer>>> children_;
};

// A provider over a memory tree. It records the parameters it was
// initialised with.
class DxDiagMemoryProvider : public DxDiagProvider {
public:
    explicit DxDiagMemoryProvider(std::shared_ptr<DxDiagMemoryContainer> root) : root_(std::move(root)) {}
    DxDiagResult Initialize(const DxDiagInitParams& params) override;
    DxDiagResult GetRootContainer(std::shared_ptr<DxDiagContainer>& out) override;

    DxDiagInitParams params{};
    int initializeCount = 0;

private:
    std::shared_ptr<DxDiagMemoryContainer> root_;
};

using DxDiagProviderFactory = std::function<std::unique_ptr<DxDiagProvider>()>;

// Names of the containers the reader walks.
inline constexpr const char* kDxDiagSystemContainer = "DxDiag_SystemInfo";
inline constexpr const char* kDxDiagDisplayContainer = "DxDiag_DisplayDevices";
inline constexpr const char* kDxDiagSoundContainer = "DxDiag_DirectSound.DxDiag_SoundDevices";
inline constexpr const char* kDxDiagCaptureContainer = "DxDiag_DirectSound.DxDiag_SoundCaptureDevices";
inline constexpr const char* kDxDiagDxvaContainer = "DXVADeinterlaceCaps";

// --- the records ---------------------------------------------------------

template<std::size_t N>
using DxText = std::array<char16_t, N>;

struct DxDiagSystemRecord {
    uint32_t dwOSMajorVersion, dwOSMinorVersion, dwOSBuildNumber, dwOSPlatformID;
    uint32_t dwDirectXVersionMajor, dwDirectXVersionMinor;
    DxText<2> szDirectXVersionLetter;
    int32_t bDebug, bNECPC98;
    uint64_t ullPhysicalMemory, ullUsedPageFile, ullAvailPageFile;
    int32_t bNetMeetingRunning;
    int32_t bIsD3D8DebugRuntimeAvailable, bIsD3DDebugRuntime;
    int32_t bIsDInput8DebugRuntimeAvailable, bIsDInput8DebugRuntime;
    int32_t bIsDMusicDebugRuntimeAvailable, bIsDMusicDebugRuntime;
    int32_t bIsDDrawDebugRuntime, bIsDPlayDebugRuntime, bIsDSoundDebugRuntime;
    int32_t nD3DDebugLevel, nDDrawDebugLevel, nDIDebugLevel, nDMusicDebugLevel;
    int32_t nDPlayDebugLevel, nDSoundDebugLevel, nDShowDebugLevel;
    DxText<260> szWindowsDir;
    DxText<100> szBuildLab, szDxDiagVersion, szSetupParamEnglish;
    DxText<200> szProcessorEnglish, szSystemManufacturerEnglish, szSystemModelEnglish, szBIOSEnglish;
    DxText<100> szPhysicalMemoryEnglish;
    DxText<200> szCSDVersion;
    DxText<100> szDirectXVersionEnglish, szDirectXVersionLongEnglish;
    DxText<200> szMachineNameLocalized;
    DxText<100> szOSLocalized, szOSExLocalized;
    DxText<300> szOSExLongLocalized;
    DxText<200> szLanguagesLocalized;
    DxText<100> szPageFileLocalized, szTimeLocalized;
    DxText<200> szMachineNameEnglish;
    DxText<100> szOSEnglish, szOSExEnglish;
    DxText<300> szOSExLongEnglish;
    DxText<200> szLanguagesEnglish;
    DxText<100> szPageFileEnglish, szTimeEnglish;
    // Extended processor functions 0x80000009 to 0x80000018, four 32-bit
    // masks each (bits 0-31, 32-63, 64-95, 96-127).
    std::array<std::array<uint32_t, 4>, 16> extendedCpuFunctionBitmasks;
};

struct DxDiagDxvaRecord {
    DxText<100> szD3DInputFormat, szD3DOutputFormat, szGuid, szCaps;
    uint32_t dwNumPreviousOutputFrames, dwNumForwardRefSamples, dwNumBackwardRefSamples;
};

struct DxDiagDisplayRecord {
    DxText<100> szDeviceName;
    DxText<200> szDescription, szKeyDeviceID, szKeyDeviceKey, szManufacturer;
    DxText<100> szChipType, szDACType, szRevision, szDisplayMemoryLocalized, szDisplayMemoryEnglish;
    DxText<100> szDisplayModeLocalized, szDisplayModeEnglish;
    uint32_t dwWidth, dwHeight, dwBpp, dwRefreshRate;
    DxText<100> szMonitorName, szMonitorMaxRes, szDriverName, szDriverVersion, szDriverAttributes;
    DxText<100> szDriverLanguageEnglish, szDriverLanguageLocalized, szDriverDateEnglish, szDriverDateLocalized;
    int32_t lDriverSize;
    DxText<100> szMiniVdd, szMiniVddDateLocalized, szMiniVddDateEnglish;
    int32_t lMiniVddSize;
    DxText<100> szVdd;
    int32_t bCanRenderWindow, bDriverBeta, bDriverDebug, bDriverSigned, bDriverSignedValid;
    uint32_t dwDDIVersion;
    DxText<100> szDDIVersionEnglish, szDDIVersionLocalized;
    uint32_t iAdapter;
    DxText<50> szVendorId, szDeviceId, szSubSysId, szRevisionId;
    uint32_t dwWHQLLevel;
    DxText<100> szDeviceIdentifier;
    DxText<50> szDriverSignDate;
    int32_t bNoHardware, bDDAccelerationEnabled, b3DAccelerationExists, b3DAccelerationEnabled;
    int32_t bAGPEnabled, bAGPExists, bAGPExistenceValid;
    DxText<100> szDXVAModes;
    std::vector<DxDiagDxvaRecord> dxvaDeinterlaceCaps;
    DxText<100> szDDStatusLocalized, szDDStatusEnglish, szD3DStatusLocalized, szD3DStatusEnglish;
    DxText<100> szAGPStatusLocalized, szAGPStatusEnglish;
    DxText<3000> szNotesLocalized, szNotesEnglish, szRegHelpText;
    DxText<3000> szTestResultDDLocalized, szTestResultDDEnglish, szTestResultD3D7Localized;
    DxText<3000> szTestResultD3D7English, szTestResultD3D8Localized, szTestResultD3D8English;
    DxText<3000> szTestResultD3D9Localized, szTestResultD3D9English;
};

struct DxDiagSoundRecord {
    uint32_t dwDevnode;
    DxText<100> szGuidDeviceID;
    DxText<200> szHardwareID, szRegKey;
    DxText<100> szManufacturerID, szProductID;
    DxText<200> szDescription, szDriverName;
    DxText<261> szDriverPath;
    DxText<100> szDriverVersion, szDriverLanguageEnglish, szDriverLanguageLocalized, szDriverAttributes;
    DxText<60> szDriverDateEnglish, szDriverDateLocalized;
    DxText<200> szOtherDrivers, szProvider;
    DxText<100> szType;
    int32_t lNumBytes;
    int32_t bDriverBeta, bDriverDebug, bDriverSigned, bDriverSignedValid;
    int32_t lAccelerationLevel;
    int32_t bDefaultSoundPlayback, bDefaultVoicePlayback, bVoiceManager, bEAX20Listener, bEAX20Source;
    int32_t bI3DL2Listener, bI3DL2Source, bZoomFX;
    uint32_t dwFlags, dwMinSecondarySampleRate, dwMaxSecondarySampleRate, dwPrimaryBuffers;
    uint32_t dwMaxHwMixingAllBuffers, dwMaxHwMixingStaticBuffers, dwMaxHwMixingStreamingBuffers;
    uint32_t dwFreeHwMixingAllBuffers, dwFreeHwMixingStaticBuffers, dwFreeHwMixingStreamingBuffers;
    uint32_t dwMaxHw3DAllBuffers, dwMaxHw3DStaticBuffers, dwMaxHw3DStreamingBuffers;
    uint32_t dwFreeHw3DAllBuffers, dwFreeHw3DStaticBuffers, dwFreeHw3DStreamingBuffers;
    uint32_t dwTotalHwMemBytes, dwFreeHwMemBytes, dwMaxContigFreeHwMemBytes;
    uint32_t dwUnlockTransferRateHwBuffers, dwPlayCpuOverheadSwBuffers;
    DxText<3000> szNotesLocalized, szNotesEnglish, szRegHelpText, szTestResultLocalized, szTestResultEnglish;
};

struct DxDiagCaptureRecord {
    DxText<200> szDescription;
    DxText<100> szGuidDeviceID;
    DxText<200> szDriverName;
    DxText<261> szDriverPath;
    DxText<100> szDriverVersion, szDriverLanguageEnglish, szDriverLanguageLocalized, szDriverAttributes;
    DxText<60> szDriverDateEnglish, szDriverDateLocalized;
    int32_t lNumBytes;
    int32_t bDriverBeta, bDriverDebug, bDefaultSoundRecording, bDefaultVoiceRecording;
    uint32_t dwFlags, dwFormats;
};

// The kinds of record, for AddDxDiagDefaultProperties.
enum class DxDiagRecordKind { System, Display, Dxva, Sound, Capture };

// Puts every property a record of that kind is read from into the
// container, each with the empty value of its type (a display device also
// gets an empty deinterlace list). Providers start from this and set what
// they know.
void AddDxDiagDefaultProperties(DxDiagMemoryContainer& container, DxDiagRecordKind kind);

// --- the reader ----------------------------------------------------------

class CDxDiagReader {
public:
    // The factory makes the provider at Init; null: the machine's own
    // provider (MakeMachineDxDiagProvider with the real root).
    explicit CDxDiagReader(DxDiagProviderFactory factory = nullptr);
    virtual ~CDxDiagReader();
    CDxDiagReader(const CDxDiagReader&) = delete;
    CDxDiagReader& operator=(const CDxDiagReader&) = delete;

    // Makes the provider, initialises it with the parameter block and takes
    // its root container. The first failing step's result is returned; no
    // provider, or no root, gives kDxDiagPointer.
    DxDiagResult Init(int allowWhqlChecks);
    // kDxDiagInvalidArg before Init succeeded; otherwise reads the system
    // record, the display devices, the sound devices and the capture
    // devices in this order and returns kDxDiagOk whatever they gave.
    DxDiagResult Collect();
    // Drops the records, the root and the provider.
    void Cleanup();

    // The property readers. A value of another type than asked for gives
    // kDxDiagInvalidArg and leaves the destination alone.
    static DxDiagResult GetTextProperty(const DxDiagContainer& c, std::string_view name, std::span<char16_t> out);
    static DxDiagResult GetU32Property(const DxDiagContainer& c, std::string_view name, uint32_t& out);
    static DxDiagResult GetI32Property(const DxDiagContainer& c, std::string_view name, int32_t& out);
    // A boolean stored as 0 or 1.
    static DxDiagResult GetBoolProperty(const DxDiagContainer& c, std::string_view name, int32_t& out);
    // A 64-bit figure delivered as decimal text: leading blanks, an optional
    // sign and digits up to the first other character; too large a number
    // saturates; no digits give 0.
    static DxDiagResult GetInt64Property(const DxDiagContainer& c, std::string_view name, uint64_t& out);

    // Reading a device list from the root's child of that name: the list
    // ends at the first failure, with the record being read kept as far as
    // it got. Public for tests of the list rules.
    DxDiagResult ReadDisplayDevices();
    DxDiagResult ReadSoundDevices();
    DxDiagResult ReadCaptureDevices();
    DxDiagResult ReadSystemRecord();

    const DxDiagSystemRecord* systemRecord() const { return system_.get(); }
    const std::vector<std::unique_ptr<DxDiagDisplayRecord>>& displayDevices() const { return displays_; }
    const std::vector<std::unique_ptr<DxDiagSoundRecord>>& soundDevices() const { return sounds_; }
    const std::vector<std::unique_ptr<DxDiagCaptureRecord>>& captureDevices() const { return captures_; }

private:
    DxDiagProviderFactory factory_;
    std::unique_ptr<DxDiagProvider> provider_;
    std::shared_ptr<DxDiagContainer> root_;
    std::unique_ptr<DxDiagSystemRecord> system_;
    std::vector<std::unique_ptr<DxDiagDisplayRecord>> displays_;
    std::vector<std::unique_ptr<DxDiagSoundRecord>> sounds_;
    std::vector<std::unique_ptr<DxDiagCaptureRecord>> captures_;
};

// Copies a text into a fixed field: at most capacity - 1 units (never half
// of a surrogate pair), then a zero; the rest of the field is zeroed.
void CopyFieldText(std::u16string_view text, std::span<char16_t> field);
// The text of a fixed field, up to its first zero.
std::u16string_view FieldText(std::span<const char16_t> field);

// --- this machine's provider -----------------------------------------------

// Everything the machine's provider is built from.
struct MachineDescription {
    sysinfo::MachineFacts machine;
    sysinfo::MediaDrivers media;
    uint64_t displayMemoryBytes = 0; // the software device's texture memory
    uint32_t displayWidth = 0, displayHeight = 0, displayBits = 0, displayRefreshRate = 0;
};

// Reads the description under a root (the device facts come from the
// process-wide adapter, the driver names from the media library).
MachineDescription ReadMachineDescription(const std::string& root);

// The provider tree for a description: one system container, one display
// device (the software device), one sound device when an audio driver is
// named (described by its output's name, else the driver's), no capture
// device.
std::shared_ptr<DxDiagMemoryContainer> BuildMachineDxDiagTree(const MachineDescription& description);
std::unique_ptr<DxDiagProvider> MakeMachineDxDiagProvider(const std::string& root);
