#pragma once

#include <cstdint>

// Deterministic noise for painting the shipped pictures: the same program
// paints the same bytes on every machine, so regenerated files only change
// when a painter does.

// A well-mixed 32-bit value for a lattice point.
std::uint32_t LatticeHash(int x, int y, std::uint32_t seed);

// A value in [0, 1) for a lattice point.
double LatticeRandom(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1] on a lattice of cellSize pixels that repeats
// every period cells, so a picture of period x cellSize pixels tiles without
// seams.
double TileNoise(double x, double y, double cellSize, int period, std::uint32_t seed);

// Sum of octaves of TileNoise, each of half the cell size and twice the
// period, weighted by half; normalised to [0, 1].
double TileFractal(double x, double y, double cellSize, int period, int octaves, std::uint32_t seed);

// Distances to the nearest and second-nearest of one random point per cell of
// a repeating cell grid (cellSize pixels, period cells). The nearest point's
// cell gives a stable identity for the stone or leaf it belongs to.
struct TCellDistances {
    double nearest = 0;
    double second = 0;
    std::uint32_t cellId = 0;
};
TCellDistances TileCells(double x, double y, double cellSize, int period, std::uint32_t seed);

// A small sequential generator (SplitMix64) for placing strokes.
class TNoiseRandom {
  public:
    explicit TNoiseRandom(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next();
    // A value in [0, 1).
    double Unit();
    // An integer in [low, high].
    int Between(int low, int high);

  private:
    std::uint64_t state;
};
