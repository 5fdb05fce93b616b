#pragma once
// What the program and the capture plug-in agree on: the filter's class id,
// its parameter interface with its method order, and the media subtype ids
// that the parameters name.
#include "platform/media/ComObject.h"

#include <cstdint>

inline constexpr media::Guid CLSID_CaptureSourceFilter{
    0xCAF12E5F, 0xB830, 0x4199, {0xB0, 0x16, 0x9F, 0xB1, 0x04, 0xC0, 0x6D, 0x21}};
inline constexpr media::Guid IID_ICaptureSourceParams{
    0x451E13C8, 0xA700, 0x40B2, {0x96, 0x83, 0x17, 0xC2, 0x67, 0x18, 0xE5, 0x69}};
// The preferred subtype that lets the filter choose; never a subtype of a
// media type itself.
inline constexpr media::Guid MEDIASUBTYPE_CaptureAuto{
    0x4202D18C, 0xC0E6, 0x496B, {0x95, 0xDA, 0x68, 0xCB, 0x22, 0x32, 0x1A, 0xC7}};
// The uncompressed RGB video subtypes.
inline constexpr media::Guid MEDIASUBTYPE_RGB8{
    0xE436EB7A, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr media::Guid MEDIASUBTYPE_RGB565{
    0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr media::Guid MEDIASUBTYPE_RGB555{
    0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr media::Guid MEDIASUBTYPE_RGB24{
    0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr media::Guid MEDIASUBTYPE_RGB32{
    0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// The media layer's subtype of an RGB subtype id (Unknown for others).
media::Subtype SubtypeOfGuid(const media::Guid& guid);

// The plug-in's file name in the install folder.
inline constexpr char kCaptureFilterLibrary[] = "frametap.ax";
inline constexpr char kCaptureFilterName[] = "Device Context Capture Filter";
// The channel name a new filter holds, and the longest one it takes.
inline constexpr char16_t kDefaultCaptureChannelName[] = u"Device Context Capture";
inline constexpr int32_t kMaxCaptureChannelName = 128;

// The filter's parameters. After the three methods of the counted object,
// the methods are in this order (slots 3 to 16); every setter takes a
// reconnect flag (the program passes 0) and answers with a result that is a
// success when not negative.
class ICaptureSourceParams : public media::Unknown {
public:
    virtual media::Result SetSourceOrigin(const int32_t* xy, int32_t reconnect) = 0;     // slot 3
    virtual media::Result SetSourceSize(const int32_t* wh, int32_t reconnect) = 0;       // slot 4
    virtual media::Result SetOutputSize(const int32_t* wh, int32_t reconnect) = 0;       // slot 5
    virtual media::Result SetSubtype(const media::Guid* subtype, int32_t reconnect) = 0; // slot 6
    virtual media::Result SetFrameRate(int32_t rate, int32_t reconnect) = 0;             // slot 7
    virtual media::Result SetMaxFrames(uint32_t count, int32_t reconnect) = 0;           // slot 8
    virtual media::Result SetChannelName(const char16_t* name, int32_t reconnect) = 0;   // slot 9
    virtual media::Result GetSourceOrigin(int32_t* xy) = 0;                              // slot 10
    virtual media::Result GetSourceSize(int32_t* wh) = 0;                                // slot 11
    virtual media::Result GetOutputSize(int32_t* wh) = 0;                                // slot 12
    virtual media::Result GetSubtype(media::Guid* subtype) = 0;                          // slot 13
    virtual media::Result GetFrameRate(int32_t* rate) = 0;                               // slot 14
    virtual media::Result GetMaxFrames(uint32_t* count) = 0;                             // slot 15
    virtual media::Result GetChannelName(char16_t* buffer, int32_t length) = 0;          // slot 16

protected:
    ~ICaptureSourceParams() = default;
};
