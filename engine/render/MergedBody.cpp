// The bake: every part's mesh placed by its own local matrix (part to bone), normals through
// that matrix's cofactors (flipped, with the winding, for a mirroring one), each vertex tagged
// with (bone, part). The key of a bake lists, per part, the meshes of its three levels, its
// bone and its local matrix; equal keys give equal meshes, so the cache hands them out again.
#include "engine/render/MergedBody.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

namespace engine {
namespace {

// The i-th stand-in of `mesh` (0: itself), or the coarsest it has.
const MeshPtr& StandIn(const MeshPtr& mesh, int i) {
    const MeshPtr* m = &mesh;
    for (int k = 0; k < i && (*m)->coarser; ++k) m = &(*m)->coarser;
    return *m;
}

struct PlacedPart {
    const Mesh* mesh;
    Mat4 local;
    uint32_t bone, part;
};

MeshPtr BakeParts(const std::vector<PlacedPart>& parts) {
    auto out = std::make_shared<Mesh>();
    out->name = "merged body";
    for (const PlacedPart& p : parts) {
        const Mesh& m = *p.mesh;
        const Vec3 c0(p.local[0]), c1(p.local[1]), c2(p.local[2]);
        const float det = glm::dot(c0, glm::cross(c1, c2));
        const float flip = det < 0.0f ? -1.0f : 1.0f;
        const Vec3 n0 = glm::cross(c1, c2) * flip, n1 = glm::cross(c2, c0) * flip, n2 = glm::cross(c0, c1) * flip;
        // Vertices that only texture seams tell apart (a sphere's poles and its seam column)
        // are one here: a merged body has no texture, and each vertex is shaded once.
        std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, uint32_t> welded;
        std::vector<uint32_t> index(m.positions.size());
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
            const auto key = std::pair(std::array{m.positions[i].x, m.positions[i].y, m.positions[i].z}, std::array{n.x, n.y, n.z});
            auto [at, fresh] = welded.try_emplace(key, static_cast<uint32_t>(out->positions.size()));
            index[i] = at->second;
            if (!fresh) continue;
            out->positions.push_back(Vec3(p.local * Vec4(m.positions[i], 1.0f)));
            out->normals.push_back(math::SafeNormalize(n0 * n.x + n1 * n.y + n2 * n.z));
            out->skin.emplace_back(float(p.bone), float(p.part));
        }
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const uint32_t a = index[m.indices[t]], b = index[m.indices[t + 1]], c = index[m.indices[t + 2]];
            if (a == b || b == c || a == c) continue;  // collapsed at a pole
            if (det < 0.0f) out->indices.insert(out->indices.end(), {a, c, b});
            else out->indices.insert(out->indices.end(), {a, b, c});
        }
    }
    out->RecomputeBounds();
    return out;
}

// Bakes shared by every body made from the same key (see the header: a process-wide cache).
std::shared_ptr<const MergedBody::Baked> CachedBake(const std::vector<float>& key,
                                                const std::function<std::shared_ptr<MergedBody::Baked>()>& make) {
    static std::mutex mutex;
    static std::map<std::vector<float>, std::weak_ptr<const MergedBody::Baked>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    if (cache.size() > 256)  // drop the entries whose bodies are gone
        for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    std::shared_ptr<const MergedBody::Baked> made = make();
    cache[key] = made;
    return made;
}

void PushKeyPointer(std::vector<float>& key, const void* p) {
    float f[2];
    const auto v = reinterpret_cast<uintptr_t>(p);
    static_assert(sizeof v <= sizeof f);
    std::memset(f, 0, sizeof f);
    std::memcpy(f, &v, sizeof v);
    key.insert(key.end(), f, f + 2);
}

}  // namespace

void MergedBody::Describe(TypeBuilder<MergedBody>& t) {
    t.Field("detailPixels", &MergedBody::detailPixels)
        .Field("coarsePixels", &MergedBody::coarsePixels)
        .Field("farPixels", &MergedBody::farPixels);
}

void MergedBody::Release() {
    ReleaseClaims();
    parts_.clear();
    watched_.clear();
    bones_.clear();
    boneTransforms_.clear();
    key_.clear();
    baked_.reset();
    scannedEpoch_ = 0;
    partGone_ = false;
}

// After a part was destroyed the list may hold it, so the claims are looked for below.
void MergedBody::ReleaseClaims() {
    if (partGone_) {
        for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true))
            if (r->body_ == this) r->body_ = nullptr;
    } else {
        for (const Part& p : parts_)
            if (p.renderer->body_ == this) p.renderer->body_ = nullptr;
    }
}

void MergedBody::OnDisable() { Release(); }

void MergedBody::OnDestroy() { Release(); }

// Called with the activation epoch unchanged since the last scan: no object was made,
// destroyed, moved to another parent or (de)activated, so the bones are alive and the parts'
// objects as active as they were; only what a part's own renderer and transform say is read.
bool MergedBody::PartsUnchanged() const {
    if (partGone_) return false;
    for (const Part& p : parts_) {
        const MeshRenderer* r = p.renderer;
        if (!r->enabled() || !r->visible || r->mesh != p.mesh || r->changes() != p.changes ||
            r->transform().version() != p.transformVersion)
            return false;
    }
    for (const Watched& w : watched_) {
        const MeshRenderer* r = w.renderer.Get();
        if (!r || r->changes() != w.changes || r->enabled() != w.enabled || r->visible != w.visible) return false;
    }
    return true;
}

const MergedBody::Baked* MergedBody::Refresh() {
    const uint64_t epoch = Object::activationEpoch();
    if (epoch != scannedEpoch_ || !PartsUnchanged()) {
        Scan();
        scannedEpoch_ = epoch;
    }
    return baked_.get();
}

void MergedBody::Scan() {
    // The parts as they stand.
    std::vector<Part> parts;
    std::vector<ObjectHandle> bones;
    std::vector<Transform*> boneTransforms;
    std::vector<Vec4> palette;
    watched_.clear();
    bool first = true;
    Shading shading = Shading::lit;
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(false)) {
        if (&r->object() == &object()) continue;
        if (r->body_ && r->body_ != this) continue;  // another body's
        const auto skip = [&] { watched_.push_back({Handle<MeshRenderer>(r), r->changes(), r->enabled(), r->visible}); };
        if (!r->enabled() || !r->visible) {
            skip();
            continue;
        }
        const MeshPtr& mesh = r->DrawMesh();
        if (!mesh || mesh->indices.empty() || !mesh->skin.empty()) {
            skip();
            continue;
        }
        const Material& m = *r->sharedMaterial();
        const Color c = r->EffectiveColor();
        if (m.shading == Shading::water || c.a < 0.999f || (!first && m.shading != shading)) {
            skip();
            continue;
        }
        if (first) {
            shading = m.shading;
            first = false;
        }
        Object* parent = r->object().parent();
        auto at = std::find(boneTransforms.begin(), boneTransforms.end(), &parent->transform());
        if (at == boneTransforms.end()) {
            if (boneTransforms.size() == kMaxBones) continue;
            bones.emplace_back(parent);
            at = boneTransforms.insert(boneTransforms.end(), &parent->transform());
        }
        if (parts.size() == kMaxParts) break;
        parts.push_back({r, mesh, r->transform().version(), r->changes(),
                         static_cast<uint32_t>(at - boneTransforms.begin())});
        palette.push_back(Vec4(c.r, c.g, c.b, std::isnan(m.smoothness) ? 0.0f : m.smoothness));
    }

    // Bones nearest the body's object first: bone 0, whose origin the body's size is measured
    // around, is the root of the rig (the hips), whatever order the parts came in.
    if (boneTransforms.size() > 1) {
        std::vector<std::pair<int, uint32_t>> byDepth;
        for (uint32_t i = 0; i < boneTransforms.size(); ++i) {
            int depth = 0;
            for (Object* o = &boneTransforms[i]->object(); o && o != &object(); o = o->parent()) ++depth;
            byDepth.emplace_back(depth, i);
        }
        std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<uint32_t> newIndex(boneTransforms.size());
        std::vector<ObjectHandle> sortedBones;
        std::vector<Transform*> sortedTransforms;
        for (uint32_t k = 0; k < byDepth.size(); ++k) {
            newIndex[byDepth[k].second] = k;
            sortedBones.push_back(bones[byDepth[k].second]);
            sortedTransforms.push_back(boneTransforms[byDepth[k].second]);
        }
        for (Part& p : parts) p.bone = newIndex[p.bone];
        bones = std::move(sortedBones);
        boneTransforms = std::move(sortedTransforms);
    }

    // The key: per part its levels' meshes, its bone and its place on the bone.
    std::vector<float> key;
    key.reserve(parts.size() * 24);
    std::vector<Mat4> locals;
    for (const Part& p : parts) {
        for (int l = 0; l < kLevels; ++l) PushKeyPointer(key, StandIn(p.mesh, l).get());
        key.push_back(float(p.bone));
        const Mat4 local = p.renderer->transform().localMatrix();
        locals.push_back(local);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) key.push_back(local[c][r]);
    }

    // Claims: the new parts are this body's, the old ones that left draw on their own.
    ReleaseClaims();
    partGone_ = false;
    for (const Part& p : parts) p.renderer->body_ = this;

    if (key != key_ || !baked_) {
        if (parts.empty()) {
            baked_.reset();
        } else {
            // The body's size: the parts' extent around bone 0, in bone 0's units, as posed now.
            const Mat4 toBone0 = glm::inverse(boneTransforms[0]->localToWorld());
            float radius = 0.0f;
            std::vector<float> partRadius(parts.size());
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const Mat4 m = toBone0 * boneTransforms[parts[i].bone]->localToWorld() * locals[i];
                const Mesh& mesh = *parts[i].mesh;
                for (const Vec3& v : mesh.positions) radius = std::max(radius, glm::length(Vec3(m * Vec4(v, 1.0f))));
                const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
                partRadius[i] = glm::length(mesh.bounds.size()) * 0.5f * scale;
            }
            baked_ = CachedBake(key, [&] {
                auto b = std::make_shared<Baked>();
                b->radius = radius;
                for (int l = 0; l < kLevels; ++l) {
                    std::vector<PlacedPart> placed;
                    for (std::size_t i = 0; i < parts.size(); ++i) {
                        if (l >= 2 && partRadius[i] < kFarDropFraction * radius) continue;
                        placed.push_back({StandIn(parts[i].mesh, l).get(), locals[i], parts[i].bone, uint32_t(i)});
                    }
                    b->levels[std::size_t(l)] = BakeParts(placed);
                }
                return b;
            });
        }
        key_ = std::move(key);
    }
    parts_ = std::move(parts);
    bones_ = std::move(bones);
    boneTransforms_ = std::move(boneTransforms);
    palette_ = std::move(palette);
    shading_ = shading;
}

}  // namespace engine
