#pragma once
// The video renderer that plays a movie into a texture: it takes the RGB
// video types whose texture format the device can make, creates its texture
// holder when the connection's type is set, and copies every sample it is
// given into the holder's texture.
#include "gfx/VideoTexture.h"
#include "platform/gpu/Gpu.h"
#include "platform/media/VideoRenderer.h"

#include <functional>
#include <memory>

class CTextureVideoRenderer final : public media::VideoRenderer {
public:
    // The class identifier and the name the renderer is added to a graph under.
    static constexpr const char* kClassId = "{5956BF84-AA26-4B73-AFD0-45DD5044542A}";
    static constexpr const char* kFilterName = "TextureVideoRenderer";

    // Holds a reference to the device.
    CTextureVideoRenderer(gpu::DevicePtr device, bool doubleBuffered);
    ~CTextureVideoRenderer() override;

    // The texture format of a media subtype; kErrInvalidArg for a subtype
    // without one.
    [[nodiscard]] static media::Result FormatForSubtype(media::Subtype subtype, gpu::Format& out);

    // kOk for a video type with the video-info format whose subtype has a
    // texture format of which the device makes a 2 × 2 texture (one level,
    // managed pool); else a failure (kErrInvalidArg for the subtype).
    media::Result CheckMediaType(const media::MediaType& type) override;
    // Creates the holder for the type (a failure refuses the connection).
    media::Result SetMediaType(const media::MediaType& type) override;
    // Copies one frame into the holder's texture; a failure leaves the
    // frame before it.
    [[nodiscard]] gpu::Result CopySample(const media::MediaSample& sample);

    // The holder of the connected type (null before the connection).
    CVideoTexture* GetVideoTexture() const { return holder_.get(); }
    bool IsDoubleBuffered() const { return doubleBuffered_; }

    // Test control: called on the streaming thread during a copy with the
    // number of rows copied so far (the whole frame for a copy in one
    // piece), before the texture is unlocked. Set only while no movie plays.
    static void SetCopyHook(std::function<void(int32_t rowsCopied)> hook);

protected:
    media::Result DoRenderSample(const media::MediaSample& sample) override;
    void BreakConnect() override;

private:
    gpu::DevicePtr device_;
    const bool doubleBuffered_;
    std::unique_ptr<CVideoTexture> holder_;
};
