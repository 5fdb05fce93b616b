#pragma once
// The texture a movie plays into, shared by the graph's streaming thread
// (which writes each frame) and the drawing thread (which reads it), in one
// of two forms:
// - single: one texture behind a mutex. A frame's copy only tries the mutex
//   and, while a reader holds it, fails for that frame and copies nothing;
//   a reader waits for a copy in progress.
// - pair: two textures. A frame is copied into the back texture under a spin
//   flag and then marked new; a reader that finds a new frame takes the spin
//   flag and swaps front and back, so it never sees a frame half copied and
//   never waits for more than the copy in progress.
#include "platform/gpu/Gpu.h"
#include "platform/media/Media.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CVideoTexture {
public:
    explicit CVideoTexture(bool doubleBuffered);
    CVideoTexture(const CVideoTexture&) = delete;
    CVideoTexture& operator=(const CVideoTexture&) = delete;

    // Creates the texture(s) for a video type in `format`: the video's size,
    // rounded up to powers of two (from 2) when the device needs them; dynamic
    // in the default pool when the device offers dynamic textures, else in
    // the managed pool; one level. Before the first frame the texture holds
    // what a new texture holds (black).
    [[nodiscard]] gpu::Result CreateTexture(gpu::Device& device, const media::MediaType& type, gpu::Format format);

    bool IsDoubleBuffered() const { return doubleBuffered_; }
    bool IsDynamic() const { return dynamic_; }
    gpu::Format GetFormat() const { return format_; }
    int32_t GetVideoWidth() const { return videoWidth_; }
    int32_t GetVideoHeight() const { return videoHeight_; }
    int32_t GetTextureWidth() const { return textureWidth_; }
    int32_t GetTextureHeight() const { return textureHeight_; }
    // Video size over texture size: where the quad's texture coordinates end.
    float GetWidthRatio() const { return widthRatio_; }
    float GetHeightRatio() const { return heightRatio_; }

    // The streaming thread's side: `write` fills the texture the frame goes
    // to. Single: kErrWasStillDrawing without calling `write` while a reader
    // holds the texture. Pair: the frame becomes new when `write` succeeds.
    [[nodiscard]] gpu::Result WriteFrame(const std::function<gpu::Result(gpu::Texture&)>& write);

    // The drawing thread's side: the texture to draw, held until the reader
    // goes (single); with the pair, the newest whole frame.
    class Reader {
    public:
        Reader(Reader&& other) noexcept : holder_(other.holder_), texture_(std::move(other.texture_)) {
            other.holder_ = nullptr;
        }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        Reader& operator=(Reader&&) = delete;
        ~Reader();
        const gpu::TexturePtr& Texture() const { return texture_; }

    private:
        friend class CVideoTexture;
        Reader(CVideoTexture* holder, gpu::TexturePtr texture) : holder_(holder), texture_(std::move(texture)) {}
        CVideoTexture* holder_; // set while the single texture's mutex is held
        gpu::TexturePtr texture_;
    };
    Reader Read();

private:
    static constexpr int kPair = 2;
    void TakeSpinFlag();
    void DropSpinFlag();

    const bool doubleBuffered_;
    bool dynamic_ = false;
    gpu::Format format_ = gpu::Format::Unknown;
    int32_t videoWidth_ = 0, videoHeight_ = 0;
    int32_t textureWidth_ = 0, textureHeight_ = 0;
    float widthRatio_ = 1.0f, heightRatio_ = 1.0f;
    std::array<gpu::TexturePtr, kPair> textures_; // single: [0] only

    std::mutex mutex_;                  // single
    std::atomic<bool> spinFlag_{false}; // pair: held while a frame is copied or front and back swap
    std::atomic<bool> newFrame_{false}; // pair: the back texture holds a frame not yet shown
    int front_ = 0;                     // pair: changed by readers under the spin flag
};
