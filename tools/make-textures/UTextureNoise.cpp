/*
 * TNoiseRandom keeps its own state, and the other functions depend only on their arguments. The
 * lattice hash turns integer coordinates and a seed into bits, value noise blends those on a grid
 * that wraps every period cells, the fractal sums octaves of it, and the cell function finds the
 * nearest random points for stone and leaf patterns. Wrapping is done on lattice indices only, so
 * a picture of period × cellSize pixels repeats without seams.
 */
#include "UTextureNoise.h"

#include <algorithm>
#include <cmath>

namespace {

// C++ % keeps the sign of value, so Wrap(-1, 8) becomes -1 + 8 = 7 instead of -1.
int Wrap(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// 3t² − 2t³ has zero slope at 0 and 1, so neighbouring cells meet without a crease.
double SmoothStep(double t) {
    return t * t * (3.0 - 2.0 * t);
}

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

}  // namespace

std::uint32_t LatticeHash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The top 24 bits divided by 2^24 give a value in [0, 1) that never reaches 1.
double LatticeRandom(int x, int y, std::uint32_t seed) {
    return static_cast<double>(LatticeHash(x, y, seed) >> 8) / 16777216.0;
}

double TileNoise(double x, double y, double cellSize, int period, std::uint32_t seed) {
    const double gx = x / cellSize;
    const double gy = y / cellSize;
    const int x0 = static_cast<int>(std::floor(gx));
    const int y0 = static_cast<int>(std::floor(gy));
    const double tx = SmoothStep(gx - x0);
    const double ty = SmoothStep(gy - y0);
    // Wrapping each corner index makes cell period the same as cell 0: with period 8, x0 7 reads
    // corners 7 and 0.
    const auto at = [&](int cx, int cy) { return LatticeRandom(Wrap(cx, period), Wrap(cy, period), seed); };
    const double bottom = Lerp(at(x0, y0), at(x0 + 1, y0), tx);
    const double top = Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Lerp(bottom, top, ty);
}

// Halving the cell while doubling the period keeps the repeat length: 16 px × 8 cells and 8 px ×
// 16 cells both repeat at 128. Dividing by the summed weights (1.75 for three octaves) brings the
// result back into [0, 1].
double TileFractal(double x, double y, double cellSize, int period, int octaves, std::uint32_t seed) {
    double sum = 0;
    double weight = 1;
    double total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * TileNoise(x, y, cellSize, period, seed + static_cast<std::uint32_t>(octave));
        total += weight;
        weight *= 0.5;
        cellSize *= 0.5;
        period *= 2;
    }
    return sum / total;
}

TCellDistances TileCells(double x, double y, double cellSize, int period, std::uint32_t seed) {
    const int cx = static_cast<int>(std::floor(x / cellSize));
    const int cy = static_cast<int>(std::floor(y / cellSize));
    TCellDistances d{1e9, 1e9, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int wx = Wrap(cx + dx, period);
            const int wy = Wrap(cy + dy, period);
            const double px = (cx + dx + 0.1 + 0.8 * LatticeRandom(wx, wy, seed)) * cellSize;
            const double py = (cy + dy + 0.1 + 0.8 * LatticeRandom(wx, wy, seed + 7)) * cellSize;
            const double dist = std::hypot(px - x, py - y);
            if (dist < d.nearest) {
                d.second = d.nearest;
                d.nearest = dist;
                d.cellId = LatticeHash(wx, wy, seed + 13);
            } else {
                d.second = std::min(d.second, dist);
            }
        }
    }
    return d;
}

std::uint64_t TNoiseRandom::Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double TNoiseRandom::Unit() {
    return static_cast<double>(Next() >> 11) / 9007199254740992.0;
}

int TNoiseRandom::Between(int low, int high) {
    // Takes Next modulo the size of the range, high − low + 1, so Between(3, 7) yields one of five
    // values.
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
}
