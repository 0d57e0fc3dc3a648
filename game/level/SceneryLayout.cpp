#include "game/level/SceneryLayout.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// splitmix64: a tiny generator of its own, so scenery draws nothing from the game's Random.
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1): the top 24 bits, exact in a float.
    float Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t state_;
};

class Grid {
public:
    Grid(engine::Vec2 min, engine::Vec2 max) : origin_(min) {
        width_ = std::clamp(int(std::ceil((max.x - min.x) / SceneryLayout::kCell)), 1, SceneryLayout::kMaxCells);
        height_ = std::clamp(int(std::ceil((max.y - min.y) / SceneryLayout::kCell)), 1, SceneryLayout::kMaxCells);
        blocked_.assign(std::size_t(width_) * std::size_t(height_), 0);
    }
    // Blocks every cell the rectangle touches (cells outside the grid are ignored).
    void Block(engine::Vec2 lo, engine::Vec2 hi) {
        const int x0 = std::max(CellX(lo.x), 0), x1 = std::min(CellX(hi.x), width_ - 1);
        const int y0 = std::max(CellY(lo.y), 0), y1 = std::min(CellY(hi.y), height_ - 1);
        for (int y = y0; y <= y1; ++y)
            std::fill_n(blocked_.begin() + std::ptrdiff_t(y) * width_ + x0, std::max(x1 - x0 + 1, 0), uint8_t(1));
    }
    // True when every cell whose centre lies within `radius` of `centre` (and the centre's
    // own cell) is inside the grid and free. With `block`, those cells become blocked.
    bool Disc(engine::Vec2 centre, float radius, bool block) {
        const int cx = CellX(centre.x), cy = CellY(centre.y);
        const int reach = int(std::ceil(radius / SceneryLayout::kCell));
        if (cx - reach < 0 || cy - reach < 0 || cx + reach >= width_ || cy + reach >= height_) return false;
        const float r2 = radius * radius;
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x) {
                const float dx = origin_.x + (float(x) + 0.5f) * SceneryLayout::kCell - centre.x;
                const float dy = origin_.y + (float(y) + 0.5f) * SceneryLayout::kCell - centre.y;
                if (dx * dx + dy * dy > r2 && !(x == cx && y == cy)) continue;
                uint8_t& cell = blocked_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
                if (block) cell = 1;
                else if (cell) return false;
            }
        return true;
    }

private:
    // Cells by floor, clamped to a range ints hold (a coordinate far off the grid).
    int CellX(float x) const { return Cell((x - origin_.x) / SceneryLayout::kCell); }
    int CellY(float y) const { return Cell((y - origin_.y) / SceneryLayout::kCell); }
    static int Cell(float v) { return int(std::floor(std::clamp(v, -1.0f, float(SceneryLayout::kMaxCells) + 1.0f))); }

    engine::Vec2 origin_;
    int width_ = 1, height_ = 1;
    std::vector<uint8_t> blocked_;
};

}  // namespace

std::vector<SceneryLayout::Placement> SceneryLayout::Place(const std::vector<PathPoint>& path,
                                                           const std::vector<Rect>& keepOut,
                                                           const std::vector<Kind>& kinds, const Settings& settings,
                                                           uint64_t seed) {
    std::vector<Placement> out;
    float totalWeight = 0.0f, reach = 0.0f;
    for (const Kind& k : kinds) {
        totalWeight += std::max(k.weight, 0.0f);
        reach = std::max(reach, k.maxDistance + k.radius * k.maxScale);
    }
    if (path.empty() || totalWeight <= 0.0f || settings.maxProps <= 0 || !(settings.spacing > 0.0f)) return out;

    engine::Vec2 lo = path.front().position, hi = lo;
    for (const PathPoint& p : path) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    for (const Rect& r : keepOut) {
        lo = glm::min(lo, r.min);
        hi = glm::max(hi, r.max);
    }
    const engine::Vec2 margin(reach + 2.0f * kCell);
    Grid grid(lo - margin, hi + margin);
    const engine::Vec2 grow(settings.clearance);
    for (const Rect& r : keepOut) grid.Block(r.min - grow, r.max + grow);

    auto drawKind = [&](Draws& draws) {
        float pick = draws.Unit() * totalWeight;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            pick -= std::max(kinds[i].weight, 0.0f);
            if (pick < 0.0f) return int(i);
        }
        // Rounding left a sliver: the last kind with a weight.
        for (std::size_t i = kinds.size(); i-- > 0;)
            if (kinds[i].weight > 0.0f) return int(i);
        return 0;
    };

    Draws draws(seed);
    float travelled = 0.0f, nextRow = 0.0f;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) travelled += glm::length(path[i].position - path[i - 1].position);
        if (travelled < nextRow) continue;
        nextRow = travelled + settings.spacing;
        const PathPoint& at = path[i];
        const engine::Vec2 side(at.forward.y, -at.forward.x);  // right of the direction of travel
        for (float sign : {-1.0f, 1.0f}) {
            // Every row and side draws the same number of values, fitting or not, so a change
            // far down the path leaves the props before it where they were.
            const bool wanted = draws.Unit() < settings.density;
            const int k = drawKind(draws);
            const Kind& kind = kinds[std::size_t(k)];
            const float scale = draws.Range(kind.minScale, kind.maxScale);
            const float along = draws.Range(-0.5f, 0.5f) * settings.spacing;
            const float yaw = draws.Range(0.0f, 360.0f);
            float distances[kTries];
            for (float& d : distances) d = draws.Range(kind.minDistance, kind.maxDistance);
            if (!wanted || int(out.size()) >= settings.maxProps) continue;
            const float radius = kind.radius * scale;
            for (float distance : distances) {
                const engine::Vec2 centre = at.position + side * (sign * distance) + at.forward * along;
                if (!grid.Disc(centre, radius, false)) continue;
                grid.Disc(centre, radius, true);
                out.push_back({k, centre, yaw, scale});
                break;
            }
        }
    }
    return out;
}

}  // namespace game
