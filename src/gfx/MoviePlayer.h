#pragma once
// Plays a movie file into a texture: a media graph of the file's source and
// a texture renderer. The owner controls playback through the graph's faces
// (run, pause, stop, seek, events) and draws the renderer's texture as a
// screen quad. The player itself neither loops nor handles the end of the
// stream: the graph posts the Complete event and the last frame stays.
// Nothing in the running game creates one.
#include "gfx/TextureVideoRenderer.h"
#include "platform/gpu/Gpu.h"
#include "platform/media/FilterGraph.h"

#include <cstdint>
#include <memory>
#include <string_view>

// One vertex of the quad the video is drawn as: pre-transformed position,
// diffuse and specular colours, one texture coordinate pair.
struct VideoQuadVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0xFFFFFFFFu;
    uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(VideoQuadVertex) == 32);

class CMoviePlayer {
public:
    // The names the graph knows its filters by.
    static constexpr const char* kSourceName = "SOURCE";

    CMoviePlayer();
    ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    // Keeps the device, releases any graph before, builds a new one and
    // opens the file (a native path) in it. A file that cannot be opened
    // releases the new graph again: nothing is left.
    [[nodiscard]] media::Result Open(gpu::DevicePtr device, std::string_view path, bool doubleBuffered, bool audio);
    // Stops the graph and releases it with every face and the renderer.
    void Release();

    media::GraphBuilder* GetGraphBuilder() const { return graph_.get(); }
    media::MediaControl* GetMediaControl() const { return graph_.get(); }
    media::MediaSeeking* GetMediaSeeking() const { return graph_.get(); }
    media::MediaEvent* GetMediaEvent() const { return graph_.get(); }
    media::BasicAudio* GetBasicAudio() const { return graph_.get(); }
    media::FilterGraph* GetGraph() const { return graph_.get(); }
    CTextureVideoRenderer* GetRenderer() const { return renderer_.get(); }

    // The quad that shows the video in the screen rectangle: its texture
    // coordinates reach the video's share of the texture.
    static void MakeQuad(const CVideoTexture& texture, const gpu::Rect& screen, VideoQuadVertex (&out)[4]);
    // Draws the newest frame into the rectangle of the current render
    // target: a strip of two triangles, depth and lighting off.
    [[nodiscard]] gpu::Result Draw(const gpu::Rect& screen);

private:
    [[nodiscard]] media::Result BuildGraph(bool doubleBuffered);
    [[nodiscard]] media::Result OpenFile(std::string_view path, bool audio);

    gpu::DevicePtr device_;
    std::shared_ptr<media::FilterGraph> graph_;
    std::shared_ptr<CTextureVideoRenderer> renderer_;
};
