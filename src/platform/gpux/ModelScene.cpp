#include "platform/gpux/ModelScene.h"

#include "platform/os/ByteIO.h"

#include <cstddef>

namespace gpux::model {

namespace {

// Both directions over one list of fields, so that writer and reader agree
// on every byte. A list is its count, then its items; a name its length,
// then its bytes.
template<typename Io>
void Fields(Io& io, uint32_t& v) {
    io.u32(v);
}
template<typename Io>
void Fields(Io& io, std::array<float, 2>& uv) {
    io.f32(uv[0]);
    io.f32(uv[1]);
}
template<typename Io>
void Fields(Io& io, Vector3& v) {
    io.f32(v.x);
    io.f32(v.y);
    io.f32(v.z);
}
template<typename Io>
void Fields(Io& io, Matrix4& m) {
    for (auto& row : m.rows)
        for (float& f : row) io.f32(f);
}
template<typename Io>
void Fields(Io& io, Quat& q) {
    io.f32(q.w);
    io.f32(q.x);
    io.f32(q.y);
    io.f32(q.z);
}
template<typename Io>
void Fields(Io& io, gpu::ColorValue& c) {
    io.f32(c.r);
    io.f32(c.g);
    io.f32(c.b);
    io.f32(c.a);
}
template<typename Io>
void Fields(Io& io, Material& m) {
    io.flag(m.named);
    Fields(io, m.value.material.diffuse);
    Fields(io, m.value.material.specular);
    Fields(io, m.value.material.emissive);
    io.f32(m.value.material.power);
    io.text(m.value.textureFilename);
}
template<typename Io>
void Fields(Io& io, BoneWeight& w) {
    io.u32(w.vertex);
    io.f32(w.weight);
}
template<typename Io>
void Fields(Io& io, Bone& b) {
    io.text(b.name);
    Fields(io, b.offset);
    io.list(b.weights);
}
template<typename Io>
void Fields(Io& io, Mesh& m) {
    io.u32(m.material);
    io.list(m.vertices);
    io.list(m.normals);
    io.list(m.uvs);
    io.list(m.corners);
    io.list(m.faceEnds);
    io.list(m.bones);
}
template<typename Io>
void Fields(Io& io, Node& n) {
    io.text(n.name);
    Fields(io, n.transformation);
    io.list(n.meshes);
    io.list(n.children);
}
template<typename Io>
void Fields(Io& io, VectorKey& k) {
    io.f64(k.time);
    Fields(io, k.value);
}
template<typename Io>
void Fields(Io& io, QuatKey& k) {
    io.f64(k.time);
    Fields(io, k.value);
}
template<typename Io>
void Fields(Io& io, Channel& c) {
    io.text(c.node);
    io.list(c.scaling);
    io.list(c.position);
    io.list(c.rotation);
}
template<typename Io>
void Fields(Io& io, Animation& a) {
    io.text(a.name);
    io.f64(a.ticksPerSecond);
    io.list(a.channels);
}
template<typename Io>
void Fields(Io& io, Scene& s) {
    uint32_t mark = kSceneMark;
    io.u32(mark);
    if (mark != kSceneMark) io.fail();
    io.list(s.materials);
    io.list(s.meshes);
    io.list(s.nodes);
    io.list(s.animations);
}

struct Writer {
    os::ByteWriter& w;
    void fail() {}
    void flag(bool& v) { w.u8(v ? 1 : 0); }
    void u32(uint32_t& v) { w.u32(v); }
    void f32(float& v) { w.f32(v); }
    void f64(double& v) { w.f64(v); }
    void text(std::string& s) {
        w.u32(uint32_t(s.size()));
        w.bytes(s.data(), s.size());
    }
    template<typename T>
    void list(std::vector<T>& items) {
        w.u32(uint32_t(items.size()));
        for (T& item : items) Fields(*this, item);
    }
};

// The fewest bytes an item of the kind takes: one with every list and name
// empty. A count of items larger than the bytes left could hold is refused
// before anything is made for them.
template<typename T>
std::size_t LeastBytes() {
    static const std::size_t least = [] {
        T item{};
        os::ByteWriter w;
        Writer io{w};
        Fields(io, item);
        return w.pos();
    }();
    return least;
}

struct Reader {
    os::ByteReader& r;
    void fail() { r.fail(); }
    void flag(bool& v) {
        const uint8_t b = r.u8();
        if (b > 1) r.fail();
        v = b == 1;
    }
    void u32(uint32_t& v) { v = r.u32(); }
    void f32(float& v) { v = r.f32(); }
    void f64(double& v) { v = r.f64(); }
    void text(std::string& s) {
        const uint32_t size = r.u32();
        if (!r.ok() || size > r.remaining()) return r.fail();
        const std::span<const uint8_t> bytes = r.view(size);
        s.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    template<typename T>
    void list(std::vector<T>& items) {
        const uint32_t count = r.u32();
        if (!r.ok() || count > r.remaining() / LeastBytes<T>()) return r.fail();
        items.resize(count);
        for (T& item : items) {
            Fields(*this, item);
            if (!r.ok()) return;
        }
    }
};

// Each mesh's vertex lists agree, and its faces end in order at the end of
// its corners.
bool MeshAgrees(const Mesh& m) {
    if (!m.normals.empty() && m.normals.size() != m.vertices.size()) return false;
    if (!m.uvs.empty() && m.uvs.size() != m.vertices.size()) return false;
    uint32_t previous = 0;
    for (uint32_t end : m.faceEnds) {
        if (end < previous) return false;
        previous = end;
    }
    return previous == m.corners.size();
}

// The nodes form one tree from the first: every other node is the child of
// exactly one node before it, no deeper than kMostFrameDepth.
bool NodesFormATree(const std::vector<Node>& nodes) {
    if (nodes.empty()) return false;
    std::vector<uint32_t> depth(nodes.size(), 0);
    std::vector<bool> claimed(nodes.size(), false);
    claimed[0] = true;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (!claimed[n]) return false;
        for (uint32_t c : nodes[n].children) {
            if (c <= n || c >= nodes.size() || claimed[c]) return false;
            claimed[c] = true;
            depth[c] = depth[n] + 1;
            if (depth[c] > kMostFrameDepth) return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> WriteModelScene(const Scene& scene) {
    os::ByteWriter w;
    Writer io{w};
    Fields(io, const_cast<Scene&>(scene)); // the writer only reads
    return w.take();
}

bool ReadModelScene(std::span<const uint8_t> bytes, Scene& out) {
    os::ByteReader r(bytes);
    Reader io{r};
    Fields(io, out);
    if (!r.ok() || !r.atEnd()) return false;
    for (const Mesh& m : out.meshes)
        if (!MeshAgrees(m)) return false;
    return NodesFormATree(out.nodes);
}

} // namespace gpux::model
