/*
 * Joins a movie file's source to a texture renderer in a media graph and draws the renderer's
 * texture as a quad. Opening drops the previous graph, builds a fresh one around the renderer,
 * then adds the file. Drawing uses the texture the renderer holds and never starts the graph, so
 * the caller must run it.
 */
#include "gfx/MoviePlayer.h"

#include "platform/media/AviSource.h"

namespace {
// Must match VideoQuadVertex field by field: 16 bytes of position, two 4-byte colours and 8 bytes
// of texture coordinates give the 32-byte stride.
constexpr uint32_t kQuadFvf = gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfSpecular | gpu::kFvfTex1;
constexpr uint32_t kQuadTriangles = 2;
} // namespace

CMoviePlayer::CMoviePlayer() = default;

CMoviePlayer::~CMoviePlayer() { Release(); }

media::Result CMoviePlayer::Open(gpu::DevicePtr device, std::string_view path, bool doubleBuffered, bool audio) {
    device_ = std::move(device);
    // Leaves device_ alone, so the device stored above survives this and a failed opening.
    Release();
    media::Result r = BuildGraph(doubleBuffered);
    if (media::Succeeded(r)) r = OpenFile(path, audio);
    if (media::Failed(r)) Release();
    return r;
}

media::Result CMoviePlayer::BuildGraph(bool doubleBuffered) {
    if (!device_) return media::kErrInvalidArg;
    auto graph = std::make_shared<media::FilterGraph>();
    auto renderer = std::make_shared<CTextureVideoRenderer>(device_, doubleBuffered);
    const media::Result r = graph->AddFilter(renderer, CTextureVideoRenderer::kFilterName);
    if (media::Failed(r)) return r;
    // Set only once the renderer is in the graph, so both members are set or both stay null.
    graph_ = std::move(graph);
    renderer_ = std::move(renderer);
    return media::kOk;
}

media::Result CMoviePlayer::OpenFile(std::string_view path, bool audio) {
    media::Filter* source = nullptr;
    media::Result r = graph_->AddSourceFilter(path, kSourceName, source);
    if (media::Failed(r)) return r;
    if (media::Pin* output = source->FindPin(media::AviSource::kOutputPinName)) {
        if (audio) return graph_->Render(output);
        // Without audio just this pin is connected, straight to the renderer.
        return graph_->Connect(output, renderer_->FindPin(CTextureVideoRenderer::kInputPinName));
    }
    r = graph_->RenderFile(path);
    if (media::Failed(r)) return r;
    // The graph keeps the volume; no sound is played.
    (void)graph_->SetVolume(audio ? media::BasicAudio::kFullVolume : media::BasicAudio::kSilentVolume);
    return media::kOk;
}

void CMoviePlayer::Release() {
    if (graph_) (void)graph_->Stop(); // stopping cannot be refused
    // renderer_ still holds the renderer while the graph is destroyed.
    graph_.reset();
    renderer_.reset();
}

void CMoviePlayer::MakeQuad(const CVideoTexture& texture, const gpu::Rect& screen, VideoQuadVertex (&out)[4]) {
    const float left = float(screen.left), top = float(screen.top);
    const float right = float(screen.right), bottom = float(screen.bottom);
    const float u = texture.GetWidthRatio(), v = texture.GetHeightRatio();
    // Strip order: corners 0-1-2 and 1-2-3 form the triangles. With ratios 0.625 and 0.75, the
    // bottom right corner gets u 0.625, v 0.75.
    out[0] = VideoQuadVertex{left, top, 0, 1, 0xFFFFFFFFu, 0, 0, 0};
    out[1] = VideoQuadVertex{right, top, 0, 1, 0xFFFFFFFFu, 0, u, 0};
    out[2] = VideoQuadVertex{left, bottom, 0, 1, 0xFFFFFFFFu, 0, 0, v};
    out[3] = VideoQuadVertex{right, bottom, 0, 1, 0xFFFFFFFFu, 0, u, v};
}

gpu::Result CMoviePlayer::Draw(const gpu::Rect& screen) {
    CVideoTexture* holder = renderer_ ? renderer_->GetVideoTexture() : nullptr;
    if (!device_ || !holder) return gpu::kErrInvalidCall;
    VideoQuadVertex quad[4];
    MakeQuad(*holder, screen, quad);
    gpu::Device& d = *device_;
    // Lives until the return, so it outlasts both the draw and the unbinding.
    const CVideoTexture::Reader reader = holder->Read();
    for (gpu::Result r : {d.SetRenderState(gpu::kRsZEnable, 0), d.SetRenderState(gpu::kRsLighting, 0),
             d.SetFVF(kQuadFvf), d.SetTexture(0, reader.Texture())})
        if (gpu::Failed(r)) return r;
    const gpu::Result drawn =
        d.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, kQuadTriangles, quad, sizeof(quad[0]));
    (void)d.SetTexture(0, nullptr); // the device lets go of the frame; unbinding cannot fail
    return drawn;
}
