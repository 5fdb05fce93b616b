#pragma once
// The capture source filter: a source filter with one output pin
// (CCaptureStream) that turns the program's frames into video samples. The
// filter holds the capture parameters and publishes them through
// ICaptureSourceParams; its state lock guards them.
#include "capfilter/CaptureStream.h"
#include "shared/CaptureIds.h"

#include "platform/media/SourceStream.h"

#include <atomic>
#include <memory>

// Objects of this library alive, and server locks held.
std::atomic<long>& CaptureLibraryObjects();

class CCaptureSourceFilter final : public media::SourceFilter,
                                   public media::CountedObject,
                                   public ICaptureSourceParams {
public:
    // A new filter with one reference; `result` gets the pin's result.
    static CCaptureSourceFilter* CreateInstance(media::Unknown* outer, media::Result* result);

    media::Result QueryInterface(const media::Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    media::Result SetSourceOrigin(const int32_t* xy, int32_t reconnect) override;
    media::Result SetSourceSize(const int32_t* wh, int32_t reconnect) override;
    media::Result SetOutputSize(const int32_t* wh, int32_t reconnect) override;
    media::Result SetSubtype(const media::Guid* subtype, int32_t reconnect) override;
    media::Result SetFrameRate(int32_t rate, int32_t reconnect) override;
    media::Result SetMaxFrames(uint32_t count, int32_t reconnect) override;
    media::Result SetChannelName(const char16_t* name, int32_t reconnect) override;
    media::Result GetSourceOrigin(int32_t* xy) override;
    media::Result GetSourceSize(int32_t* wh) override;
    media::Result GetOutputSize(int32_t* wh) override;
    media::Result GetSubtype(media::Guid* subtype) override;
    media::Result GetFrameRate(int32_t* rate) override;
    media::Result GetMaxFrames(uint32_t* count) override;
    media::Result GetChannelName(char16_t* buffer, int32_t length) override;

    CCaptureStream* OutputPin() const { return pin_.get(); }

private:
    CCaptureSourceFilter();
    ~CCaptureSourceFilter() override;
    void* QueryOwnInterface(const media::Guid& iid) override;
    // The follow-ups of the setters, under the state lock.
    media::Result ReconnectIfConnected();
    media::Result DisconnectIfConnected();
    media::Result FollowUp(int32_t reconnect, bool disconnectOtherwise);

    std::unique_ptr<CCaptureStream> pin_;
    int32_t originX_ = 0, originY_ = 0;
    int32_t sourceWidth_ = 240, sourceHeight_ = 240;
    int32_t outputWidth_ = 240, outputHeight_ = 240;
    media::Guid subtype_ = MEDIASUBTYPE_CaptureAuto;
    int32_t frameRate_ = 30;
    uint32_t maxFrames_ = 0;
    char16_t channelName_[kMaxCaptureChannelName + 1] = {};
};
