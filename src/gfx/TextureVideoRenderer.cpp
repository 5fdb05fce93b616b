/*
 * Answers a media graph's questions about video types and turns its samples into texture updates.
 * CheckMediaType maps the subtype to a format and has the device make a throwaway texture of it;
 * SetMediaType builds the holder that the copies then use. DoRenderSample hands a sample to
 * CopySample, which passes a lock, copy and unlock callback to the holder's WriteFrame. Without a
 * holder, before SetMediaType or after BreakConnect, a sample fails with kErrInvalidCall.
 */
#include "gfx/TextureVideoRenderer.h"

#include <cstring>

namespace {
constexpr uint32_t kProbeSide = 2; // the texture made to ask the device about a format
constexpr uint32_t kOneLevel = 1;

// One hook serves all renderers of the process; it is built on first use, starts empty, and no
// lock guards it.
std::function<void(int32_t)>& CopyHook() {
    static std::function<void(int32_t)> hook;
    return hook;
}

void CallCopyHook(int32_t rows) {
    if (CopyHook()) CopyHook()(rows);
}
} // namespace

CTextureVideoRenderer::CTextureVideoRenderer(gpu::DevicePtr device, bool doubleBuffered)
    : device_(std::move(device)), doubleBuffered_(doubleBuffered) {}

CTextureVideoRenderer::~CTextureVideoRenderer() = default;

void CTextureVideoRenderer::SetCopyHook(std::function<void(int32_t)> hook) { CopyHook() = std::move(hook); }

media::Result CTextureVideoRenderer::FormatForSubtype(media::Subtype subtype, gpu::Format& out) {
    switch (subtype) {
    case media::Subtype::RGB565: out = gpu::Format::R5G6B5; return media::kOk;
    case media::Subtype::RGB555: out = gpu::Format::X1R5G5B5; return media::kOk;
    case media::Subtype::RGB24: out = gpu::Format::R8G8B8; return media::kOk;
    case media::Subtype::RGB32: out = gpu::Format::X8R8G8B8; return media::kOk;
    case media::Subtype::ARGB32: out = gpu::Format::A8R8G8B8; return media::kOk;
    case media::Subtype::Unknown:
    case media::Subtype::MJPG:
    case media::Subtype::RGB8: break;
    }
    return media::kErrInvalidArg;
}

media::Result CTextureVideoRenderer::CheckMediaType(const media::MediaType& type) {
    if (type.major != media::MajorType::Video || type.formatType != media::FormatType::VideoInfo)
        return media::kErrTypeNotAccepted;
    gpu::Format format = gpu::Format::Unknown;
    const media::Result f = FormatForSubtype(type.subtype, format);
    if (media::Failed(f)) return f;
    if (!device_) return media::kErrWrongState;
    gpu::TexturePtr probe;
    const gpu::Result r =
        device_->CreateTexture(kProbeSide, kProbeSide, kOneLevel, gpu::kUsageNone, format, gpu::Pool::Managed, probe);
    return gpu::Failed(r) ? media::Result(r) : media::kOk;
}

media::Result CTextureVideoRenderer::SetMediaType(const media::MediaType& type) {
    gpu::Format format = gpu::Format::Unknown;
    const media::Result f = FormatForSubtype(type.subtype, format);
    if (media::Failed(f)) return f;
    if (!device_) return media::kErrWrongState;
    // The new holder stays local until its textures exist, so a failure leaves the earlier one in
    // place. The move below destroys the earlier one, and pointers got from GetVideoTexture before
    // it end there.
    auto holder = std::make_unique<CVideoTexture>(doubleBuffered_);
    const gpu::Result r = holder->CreateTexture(*device_, type, format);
    if (gpu::Failed(r)) return media::Result(gpu::Code(r));
    holder_ = std::move(holder);
    return media::kOk;
}

void CTextureVideoRenderer::BreakConnect() { holder_.reset(); }

// The device's result goes on to the graph with its code.
media::Result CTextureVideoRenderer::DoRenderSample(const media::MediaSample& sample) {
    return media::Result(gpu::Code(CopySample(sample)));
}

gpu::Result CTextureVideoRenderer::CopySample(const media::MediaSample& sample) {
    CVideoTexture* holder = holder_.get();
    if (!holder) return gpu::kErrInvalidCall;
    // Source rows are taken as packed: 320 pixels of R5G6B5 give 640 bytes, and 240 such rows need
    // a sample of 153600.
    const size_t rowBytes = size_t(holder->GetVideoWidth()) * size_t(gpu::BytesPerPixel(holder->GetFormat()));
    const size_t height = size_t(holder->GetVideoHeight());
    // A sample shorter than a frame would be read past its end.
    if (rowBytes == 0 || sample.data.size() < rowBytes * height) return gpu::kErrInvalidCall;
    const uint32_t lockFlags = holder->IsDynamic() ? gpu::kLockDiscard : 0u;
    return holder->WriteFrame([&](gpu::Texture& texture) {
        gpu::LockedRect locked;
        const gpu::Result r = texture.LockRect(0, locked, nullptr, lockFlags);
        if (gpu::Failed(r)) return r;
        const uint8_t* src = sample.data.data();
        auto* dst = static_cast<uint8_t*>(locked.bits);
        if (size_t(locked.pitch) == rowBytes) {
            std::memcpy(dst, src, rowBytes * height);
            CallCopyHook(int32_t(height));
        } else {
            // The pitch differs from the packed row, as when 640-byte rows go into a texture with
            // 1024 bytes a row, so source and destination step by different amounts.
            for (size_t y = 0; y < height; ++y, src += rowBytes, dst += locked.pitch) {
                std::memcpy(dst, src, rowBytes);
                CallCopyHook(int32_t(y + 1));
            }
        }
        // A failed unlock fails the frame too, so WriteFrame does not mark it as new.
        return texture.UnlockRect(0);
    });
}
