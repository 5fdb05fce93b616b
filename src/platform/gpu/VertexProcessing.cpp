// Untransformed vertices into clip space with their lit colours, and the
// clipping of primitives to the view volume.
#include "platform/gpu/VertexProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gpu::detail {
namespace {

// w of a clip-space point must stay above this for the divide.
constexpr double kMinW = 1e-6;

struct V3 {
    double x = 0, y = 0, z = 0;
};
// Arithmetic runs in doubles and the results stay in doubles up to the rasterizer, so blending,
// lighting and clipping add little rounding of their own.
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero or NaN length gives the zero vector instead of a division by zero. The lighting loop
// relies on this: a zero normal makes its dot products 0, so no diffuse or specular light is
// added.
V3 Normalised(V3 a) {
    const double len = std::sqrt(Dot(a, a));
    return len > 0 ? a * (1.0 / len) : V3{};
}

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};
Rgba operator+(Rgba x, Rgba y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
Rgba operator*(Rgba x, Rgba y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
Rgba operator*(Rgba x, double s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
Rgba FromValue(const ColorValue& c) { return {c.r, c.g, c.b, c.a}; }
// Alpha sits in the top byte, then red, green and blue. 0x80FF0000 becomes r = 1, g = b = 0, a =
// 128 / 255 ≈ 0.502.
Rgba FromArgb(uint32_t c) {
    return {double((c >> 16) & 0xFF) / 255.0, double((c >> 8) & 0xFF) / 255.0, double(c & 0xFF) / 255.0,
        double(c >> 24) / 255.0};
}

// A 4 × 4 matrix in doubles, row-vector convention.
struct M4 {
    double m[4][4] = {};
};
M4 FromMatrix(const Matrix& a) {
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[i][j];
    return r;
}
// With row vectors the left matrix acts first: p × (a × b) = (p × a) × b. Swapping the arguments
// changes the transform.
M4 Multiply(const M4& a, const M4& b) {
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}
// The inverse transpose of the upper 3 × 3 (zero when it is singular), which
// carries normals so that they stay perpendicular to transformed surfaces.
M4 NormalMatrix(const M4& a) {
    const auto& m = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // Expansion along the first row, reusing the three cofactors that also form the first row of
    // the result.
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    M4 r;
    // A flattening or non-finite matrix leaves the result all zero, so normals become zero instead
    // of NaN. A valid case: scaling x by 2 has determinant 2 and c00 = 1, so x of a normal is
    // scaled by 0.5 while y and z keep their size.
    if (det == 0 || !std::isfinite(det)) return r;
    const double k = 1.0 / det;
    // The cofactors divided by the determinant: the inverse transposed.
    r.m[0][0] = c00 * k, r.m[0][1] = c01 * k, r.m[0][2] = c02 * k;
    r.m[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.m[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.m[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.m[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    return r;
}
// A normal (row vector) times the inverse transpose.
V3 TransformNormal(V3 n, const M4& it) {
    // The fourth row and column are not read, so translation can't move a normal.
    return {n.x * it.m[0][0] + n.y * it.m[1][0] + n.z * it.m[2][0],
        n.x * it.m[0][1] + n.y * it.m[1][1] + n.z * it.m[2][1], n.x * it.m[0][2] + n.y * it.m[1][2] + n.z * it.m[2][2]};
}
// out must not overlap p, because out[0] is written before p[0] is read again for the next column.
void TransformPoint(const double p[4], const M4& a, double out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = p[0] * a.m[0][j] + p[1] * a.m[1][j] + p[2] * a.m[2][j] + p[3] * a.m[3][j];
}

// Copied bytewise because a vertex stream with an arbitrary stride needn't be aligned for a float.
float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}
uint32_t ReadWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A light as the lighting loop uses it: in camera space.
struct CameraLight {
    uint32_t type = kLightDirectional;
    Rgba diffuse, specular, ambient;
    V3 position, toLight; // toLight: the unit vector against the light's direction
    // The spot angles are kept as cosines so the per-vertex cone test compares them with a dot
    // product and needs no inverse cosine.
    double range = 0, a0 = 0, a1 = 0, a2 = 0, cosHalfTheta = 1, cosHalfPhi = 1, falloff = 1;
};

// NaN and both infinities give 0; finite values are clamped.
double Saturate(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

} // namespace

// Walks the parts in their fixed order in memory, adding the bytes of each to a running offset, so
// every part present shifts all the later ones. out is reset first and still holds its defaults
// when the result is false.
bool UntransformedLayout(uint32_t fvf, uint32_t uvSet, VertexLayout& out) {
    out = VertexLayout{};
    if (fvf & (kFvfLastBetaUByte4 | kFvfLastBetaColour)) return false;
    uint32_t offset = 12;
    switch (fvf & kFvfPositionMask) {
    case kFvfXyz: break;
    case kFvfXyzw: out.hasW = true, offset = 16; break;
    case kFvfXyzB1:
    case kFvfXyzB2:
    case kFvfXyzB3:
    case kFvfXyzB4:
    case kFvfXyzB5:
        // The codes for one to five weights are two apart: kFvfXyzB3 gives 4 / 2 + 1 = 3 weights,
        // and the offset moves from 12 to 24.
        out.weights = ((fvf & kFvfPositionMask) - kFvfXyzB1) / 2 + 1;
        offset += 4 * out.weights;
        break;
    default: return false;
    }
    if (fvf & kFvfNormal) out.hasNormal = true, out.normalAt = offset, offset += 12;
    // The point size isn't used here, but its four bytes must be stepped over or everything after
    // it would be misread.
    if (fvf & kFvfPSize) offset += 4;
    if (fvf & kFvfDiffuse) out.hasDiffuse = true, out.diffuseAt = offset, offset += 4;
    if (fvf & kFvfSpecular) out.hasSpecular = true, out.specularAt = offset, offset += 4;
    const uint32_t sets = std::min<uint32_t>((fvf & kFvfTexCountMask) >> kFvfTexCountShift, 8);
    for (uint32_t i = 0; i < sets; ++i) {
        static constexpr uint32_t kCoordBytes[4] = {8, 12, 16, 4};
        // Each set has a two-bit size code, starting at bit 16. Code 0 means two floats, so a
        // format without any size bits gets 8 bytes per set; code 3 means a single float.
        const uint32_t size = kCoordBytes[(fvf >> (16 + 2 * i)) & 3];
        // A one-float set has no second coordinate to read, so it is skipped over and hasUv stays
        // false, as it does when uvSet is not in the format.
        if (i == uvSet && size >= 8) out.hasUv = true, out.uvAt = offset;
        offset += size;
    }
    out.size = offset;
    return true;
}

// Matrices and lights are prepared once per call, then each vertex is blended into camera space,
// projected and coloured. renderStates must be set, and in.matrices must lie in
// 1..kMaxBlendMatrices because it indexes arrays of that length. The result for vertex n is
// out[n].
void ProcessVertices(const VertexProcessingInputs& in, const VertexLayout& layout, const uint8_t* base, uint32_t stride,
    uint32_t count, std::vector<ClipVertex>& out) {
    const uint32_t* rs = in.renderStates;
    const M4 view = FromMatrix(in.view), projection = FromMatrix(in.projection);
    std::array<M4, kMaxBlendMatrices> worldView{}, normal{};
    for (uint32_t i = 0; i < in.matrices; ++i) {
        worldView[i] = Multiply(FromMatrix(in.world[i]), view);
        // Derived from world × view together, so blended normals land in camera space beside the
        // lights.
        normal[i] = NormalMatrix(worldView[i]);
    }

    const bool lighting = rs[kRsLighting] != 0;
    const bool specularOn = rs[kRsSpecularEnable] != 0;
    const bool normalise = rs[kRsNormalizeNormals] != 0;
    const bool localViewer = rs[kRsLocalViewer] != 0;
    const bool colourVertex = rs[kRsColorVertex] != 0;
    const Rgba globalAmbient = FromArgb(rs[kRsAmbient]);
    std::vector<CameraLight> lights;
    if (lighting) {
        for (const Light& l : in.lights) {
            CameraLight c;
            c.type = l.type;
            c.diffuse = FromValue(l.diffuse), c.specular = FromValue(l.specular), c.ambient = FromValue(l.ambient);
            // The fourth coordinate is 1 here, so the position picks up the view's translation;
            // the direction below uses 0 and is only rotated or scaled.
            double p[4] = {l.position.x, l.position.y, l.position.z, 1}, q[4];
            TransformPoint(p, view, q);
            c.position = {q[0], q[1], q[2]};
            double d[4] = {l.direction.x, l.direction.y, l.direction.z, 0}, e[4];
            TransformPoint(d, view, e);
            c.toLight = Normalised(V3{-e[0], -e[1], -e[2]});
            c.range = l.range, c.a0 = l.attenuation0, c.a1 = l.attenuation1, c.a2 = l.attenuation2;
            // theta and phi are full cone angles, hence the halves: a phi of 90° stores cos 45° ≈
            // 0.707.
            c.cosHalfTheta = std::cos(double(l.theta) / 2), c.cosHalfPhi = std::cos(double(l.phi) / 2);
            c.falloff = l.falloff;
            lights.push_back(c);
        }
    }
    // Where each material colour comes from: the vertex's first or second
    // colour when COLORVERTEX is on and the vertex has it, else the material.
    auto source = [&](uint32_t state, const ColorValue& material, uint32_t diffuse, uint32_t specular) {
        const uint32_t from = rs[state];
        if (colourVertex && from == kMcsColour1 && layout.hasDiffuse) return FromArgb(diffuse);
        if (colourVertex && from == kMcsColour2 && layout.hasSpecular) return FromArgb(specular);
        return FromValue(material);
    };

    out.resize(count);
    for (uint32_t n = 0; n < count; ++n) {
        // Widened before multiplying so that large buffers don't overflow 32 bits.
        const uint8_t* v = base + size_t(n) * stride;
        ClipVertex& o = out[n];
        // resize keeps elements already in the vector, so each is reset; a vertex without texture
        // coordinates would otherwise keep old ones.
        o = ClipVertex{};
        double p[4] = {ReadFloat(v), ReadFloat(v + 4), ReadFloat(v + 8), layout.hasW ? ReadFloat(v + 12) : 1.0};
        // Blend weights: the first matrices − 1 from the vertex, the last
        // makes the sum 1.
        double weights[kMaxBlendMatrices] = {1, 0, 0, 0};
        double rest = 1;
        // With three matrices and stored weights 0.5 and 0.3, the last weight is 0.2. With one
        // matrix the loop doesn't run and the weight is 1.
        for (uint32_t i = 0; i + 1 < in.matrices; ++i) {
            weights[i] = ReadFloat(v + 12 + 4 * i);
            rest -= weights[i];
        }
        weights[in.matrices - 1] = rest;
        double camera[4] = {0, 0, 0, 0};
        V3 nrm{};
        const V3 source3 = layout.hasNormal
            ? V3{ReadFloat(v + layout.normalAt), ReadFloat(v + layout.normalAt + 4), ReadFloat(v + layout.normalAt + 8)}
            : V3{};
        for (uint32_t i = 0; i < in.matrices; ++i) {
            double t[4];
            TransformPoint(p, worldView[i], t);
            for (int k = 0; k < 4; ++k) camera[k] += weights[i] * t[k];
            if (layout.hasNormal) nrm = nrm + TransformNormal(source3, normal[i]) * weights[i];
        }
        // Without this step, scale in the matrices changes the brightness: a uniform scale of 2
        // halves the normal and so the diffuse term.
        if (normalise) nrm = Normalised(nrm);
        double clip[4];
        TransformPoint(camera, projection, clip);
        // Not divided by w here, since clipping has to work on the undivided coordinates.
        o.x = clip[0], o.y = clip[1], o.z = clip[2], o.w = clip[3];
        o.finite = std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(o.w);
        if (layout.hasUv) o.u = ReadFloat(v + layout.uvAt), o.v = ReadFloat(v + layout.uvAt + 4);
        if (!std::isfinite(o.u) || !std::isfinite(o.v)) o.u = o.v = 0;

        // A missing diffuse colour counts as opaque white and a missing specular colour as black.
        const uint32_t vd = layout.hasDiffuse ? ReadWord(v + layout.diffuseAt) : 0xFFFFFFFFu;
        const uint32_t vs = layout.hasSpecular ? ReadWord(v + layout.specularAt) : 0;
        Rgba diffuse, specular;
        if (!lighting) {
            diffuse = FromArgb(vd);
            specular = FromArgb(vs);
        } else {
            const Material& mat = in.material;
            const Rgba md = source(kRsDiffuseMaterialSource, mat.diffuse, vd, vs);
            const Rgba ma = source(kRsAmbientMaterialSource, mat.ambient, vd, vs);
            const Rgba ms = source(kRsSpecularMaterialSource, mat.specular, vd, vs);
            const Rgba me = source(kRsEmissiveMaterialSource, mat.emissive, vd, vs);
            const V3 pos{camera[0], camera[1], camera[2]};
            // The camera is the origin of camera space, so −pos points at it. The fixed
            // alternative treats the viewer as infinitely far away along −z.
            const V3 toEye = localViewer ? Normalised(pos * -1.0) : V3{0, 0, -1};
            Rgba ambientSum = globalAmbient, diffuseSum, specularSum;
            for (const CameraLight& l : lights) {
                V3 toLight = l.toLight;
                double attenuation = 1;
                if (l.type != kLightDirectional) {
                    const V3 d = l.position - pos;
                    const double dist = std::sqrt(Dot(d, d));
                    // Written as a negated test so that a NaN distance is skipped too. A vertex
                    // exactly at the range is still lit.
                    if (!(dist <= l.range)) continue;
                    toLight = Normalised(d);
                    // With a0 = 1, a1 = 0, a2 = 0.25 and a distance of 2 this is 2, so the light
                    // arrives at half strength.
                    const double denominator = l.a0 + l.a1 * dist + l.a2 * dist * dist;
                    // A light with no attenuation terms is not attenuated.
                    attenuation = denominator > 0 ? 1.0 / denominator : 1.0;
                    if (l.type == kLightSpot) {
                        // The cosine of the angle between the spot's axis and the line from the
                        // light to the vertex: 1 on the axis, smaller further out. With cosHalfPhi
                        // 0.5, cosHalfTheta 0.9, rho 0.7 and falloff 1, the factor is 0.2 / 0.4 =
                        // 0.5. The order of the tests keeps that divisor positive.
                        const double rho = Dot(Normalised(pos - l.position), l.toLight * -1.0);
                        if (rho <= l.cosHalfPhi)
                            attenuation = 0;
                        else if (rho < l.cosHalfTheta)
                            attenuation *= std::pow((rho - l.cosHalfPhi) / (l.cosHalfTheta - l.cosHalfPhi), l.falloff);
                    }
                }
                if (attenuation == 0) continue;
                // Added before the facing test, so surfaces turned away and vertices without a
                // normal still get the light's ambient part.
                ambientSum = ambientSum + l.ambient * attenuation;
                const double lambert = Dot(nrm, toLight);
                if (lambert <= 0) continue;
                diffuseSum = diffuseSum + l.diffuse * (lambert * attenuation);
                if (specularOn) {
                    const double nh = Dot(nrm, Normalised(toEye + toLight));
                    // Keeps pow from seeing a negative base, which gives NaN for a fractional
                    // power.
                    if (nh > 0)
                        specularSum = specularSum + l.specular * (std::pow(nh, double(mat.power)) * attenuation);
                }
            }
            diffuse = me + ma * ambientSum + md * diffuseSum;
            // The sums above ran over alpha as well; the lit alpha is that of the diffuse source
            // alone.
            diffuse.a = md.a;
            specular = ms * specularSum;
        }
        o.diffuse = {Saturate(diffuse.b), Saturate(diffuse.g), Saturate(diffuse.r), Saturate(diffuse.a)};
        o.specular = {Saturate(specular.b), Saturate(specular.g), Saturate(specular.r)};
    }
}

namespace {

// Signed distance of a clip-space point from plane i (inside: ≥ 0).
double PlaneDistance(const ClipVertex& v, int plane) {
    // Every distance is linear in the coordinates, which lets the clippers find a crossing from
    // the two end distances. For the left side with w = 2 and x = −9, −9 + 4 × 2 = −1 is outside.
    switch (plane) {
    case 0: return v.z;                     // near
    case 1: return v.w - v.z;               // far
    case 2: return v.w - kMinW;             // in front of the eye
    case 3: return v.x + kGuardBand * v.w;  // left
    case 4: return kGuardBand * v.w - v.x;  // right
    case 5: return v.y + kGuardBand * v.w;  // bottom
    default: return kGuardBand * v.w - v.y; // top
    }
}

// Blending before the divide by w keeps colours and texture coordinates correct in perspective.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t) {
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t, r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t, r.w = a.w + (b.w - a.w) * t;
    r.u = a.u + (b.u - a.u) * t, r.v = a.v + (b.v - a.v) * t;
    for (size_t k = 0; k < 4; ++k) r.diffuse[k] = a.diffuse[k] + (b.diffuse[k] - a.diffuse[k]) * t;
    for (size_t k = 0; k < 3; ++k) r.specular[k] = a.specular[k] + (b.specular[k] - a.specular[k]) * t;
    return r;
}

} // namespace

// Cuts the polygon by one plane after another, each pass reading one buffer and writing the other.
// Corner order is kept. A corner exactly on a plane counts as inside and may be emitted more than
// once, so the polygon can have zero area.
int ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipVertex out[kMaxClipVertices]) {
    ClipVertex buffers[2][kMaxClipVertices];
    ClipVertex* from = buffers[0];
    int n = 3;
    from[0] = a, from[1] = b, from[2] = c;
    for (int plane = 0; plane < kClipPlanes; ++plane) {
        ClipVertex* to = from == buffers[0] ? buffers[1] : buffers[0];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& s = from[i];
            const ClipVertex& e = from[(i + 1) % n];
            const double ds = PlaneDistance(s, plane), de = PlaneDistance(e, plane);
            if (ds >= 0) to[m++] = s;
            // The crossing is always computed from the inside vertex, so an
            // edge shared by two triangles is cut at the same point.
            if ((ds >= 0) != (de >= 0)) to[m++] = ds >= 0 ? Lerp(s, e, ds / (ds - de)) : Lerp(e, s, de / (de - ds));
        }
        n = m;
        from = to;
        // out is left untouched in this case.
        if (n < 3) return 0;
    }
    std::copy(from, from + n, out);
    return n;
}

// Each plane moves at most one end, and distances are taken afresh because an earlier plane may
// have moved either. The ends may already be changed when the result is false.
bool ClipSegment(ClipVertex& a, ClipVertex& b) {
    for (int plane = 0; plane < kClipPlanes; ++plane) {
        const double da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
        if (da < 0 && db < 0) return false;
        // With da = −1 and db = 3, a moves to the point 3 / 4 of the way from b towards the old a.
        if (da < 0)
            a = Lerp(b, a, db / (db - da));
        else if (db < 0)
            b = Lerp(a, b, da / (da - db));
    }
    return true;
}

} // namespace gpu::detail
