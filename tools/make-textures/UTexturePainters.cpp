/*
 * Paints the twelve shipped pictures, each by writing every pixel of a TImage through its graphics
 * as a packed 0xRRGGBB value. Colour is worked out in doubles and only rounded and clamped at the
 * end by Channel, so brightening factors above 1 saturate at 255. Value 0 marks a hole in the
 * cut-outs: PutTransparent writes it, and PutOpaque lifts near-black so a painted pixel is never
 * 0. The wall, ground and bark painters take their noise periods from image.width, so those
 * pictures tile.
 */
#include "UTexturePainters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "UTextureNoise.h"

namespace {

struct TRgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

TRgb operator*(const TRgb& c, double f) {
    return {c.r * f, c.g * f, c.b * f};
}

TRgb Mix(const TRgb& a, const TRgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

int Channel(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// A colour that can never reduce to texel 0: dark pixels of a cut-out must not
// turn into holes.
void PutOpaque(TImage& image, int x, int y, const TRgb& c) {
    // Example: (3, 2, 0) becomes (8, 8, 8), but (3, 2, 9) stays as it is because one channel is
    // already 8 or more.
    int r = Channel(c.r), g = Channel(c.g), b = Channel(c.b);
    if (r < 8 && g < 8 && b < 8)
        r = g = b = 8;
    image.graphics->SetPixel(x, y, (r << 16) | (g << 8) | b);
}

void PutTransparent(TImage& image, int x, int y) {
    image.graphics->SetPixel(x, y, 0);
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// ---------------------------------------------------------------------------
// Walls and roofs

// Running bond: 32 x 16 bricks, half a brick offset on every other course,
// mortar joints of 2 pixels, each brick fired a little differently.
void PaintBrickWall(TImage& image) {
    constexpr int kBrickW = 32, kBrickH = 16, kJoint = 2;
    const TRgb mortar{188, 182, 170}, deep{118, 46, 34}, bright{172, 78, 52};
    for (int y = 0; y < image.height; ++y) {
        const int course = y / kBrickH;
        const int ly = y % kBrickH;
        // Odd courses shift by half a brick, 16 px. With 128 rows there are 8 courses, an even
        // count, so the alternation carries on across the top and bottom edge.
        const int offset = (course % 2) * kBrickW / 2;
        for (int x = 0; x < image.width; ++x) {
            const int lx = (x + offset) % kBrickW;
            // Taking the index modulo the bricks per row (4 at width 128) gives the brick cut by
            // the right edge the same tint as its part at the left. On an odd course, x 120 gives
            // x + offset 136 and index 4, wrapped to 0, the same brick as x 0 to 15.
            const int brick = (x + offset) / kBrickW % (image.width / kBrickW);
            const double grain = TileFractal(x, y, 16, image.width / 16, 3, 11);
            const double speck = LatticeRandom(x, y, 12);
            // The first 2 rows and the first 2 columns of each brick cell are mortar.
            if (lx < kJoint || ly < kJoint) {
                PutOpaque(image, x, y, mortar * (0.82 + 0.3 * grain));
                continue;
            }
            TRgb c = Mix(deep, bright, LatticeRandom(brick, course, 13)) * (0.78 + 0.44 * grain);
            if (ly == kBrickH - 1)
                c = c * 1.12;  // upper edge catches the light
            if (lx == kBrickW - 1)
                c = c * 0.85;
            if (speck > 0.96)
                c = c * 0.7;
            PutOpaque(image, x, y, c);
        }
    }
}

// Rows of curved clay tiles, 16 x 16, each row's scalloped lower edge lying on
// the row below and casting a shadow into the gaps.
void PaintRoofTiles(TImage& image) {
    constexpr int kTile = 16;
    const TRgb clay{172, 74, 46}, burnt{128, 52, 36};
    for (int y = 0; y < image.height; ++y) {
        const int row = y / kTile;
        const int ly = y % kTile;
        const int offset = (row % 2) * kTile / 2;
        for (int x = 0; x < image.width; ++x) {
            const int lx = (x + offset) % kTile;
            const int column = (x + offset) / kTile % (image.width / kTile);
            const double u = (lx + 0.5) / kTile;
            // The lower edge is a scallop 4 px deep at the tile sides and 0 in the middle: at u
            // 0.5 it is 0, and at lx 0 (u 1/32) about 3.6. Rows above it show the shadowed tile
            // below.
            const double lowEdge = 4.0 * (1.0 - std::sin(std::numbers::pi * u));
            const double grain = TileFractal(x, y, 8, image.width / 8, 2, 21);
            const TRgb tile = Mix(clay, burnt, LatticeRandom(column, row, 22));
            if (ly < lowEdge) {
                PutOpaque(image, x, y, tile * (0.38 + 0.1 * grain));  // the row below, in shadow
                continue;
            }
            // Light runs from 0.72 at the tile sides to 1.08 along the centre line, so the tile
            // looks curved.
            double light = 0.72 + 0.36 * std::sin(std::numbers::pi * u);
            if (ly - lowEdge < 1.5)
                light *= 1.15;  // the rounded rim
            PutOpaque(image, x, y, tile * (light * (0.85 + 0.3 * grain)));
        }
    }
}

// Rough light render with a few darker and lighter grains.
void PaintPlaster(TImage& image) {
    const TRgb base{214, 204, 184};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double cloud = TileFractal(x, y, 32, image.width / 32, 4, 31);
            const double speck = LatticeRandom(x, y, 32);
            double f = 0.86 + 0.22 * cloud;
            // About 1.5% of pixels each get a darker speck, and about as many a lighter one.
            if (speck > 0.985)
                f *= 0.8;
            else if (speck < 0.015)
                f *= 1.07;
            PutOpaque(image, x, y, base * f);
        }
    }
}

// Cast concrete: grey, mottled, with pores and a formwork seam.
void PaintConcrete(TImage& image) {
    const TRgb base{152, 151, 146};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double cloud = TileFractal(x, y, 16, image.width / 16, 4, 41);
            double f = 0.84 + 0.26 * cloud;
            if (LatticeRandom(x, y, 42) > 0.99)
                f *= 0.6;
            // Rows 0 and 64 form the formwork seam; 64 divides 128, so the spacing holds across
            // the tile edge.
            if (y % 64 == 0)
                f *= 0.88;
            PutOpaque(image, x, y, base * f);
        }
    }
}

// ---------------------------------------------------------------------------
// Wood, ground and water

// Horizontal planks 16 pixels wide with grain, dark gaps and one butt joint
// per plank; also dresses sleepers.
void PaintWoodPlanks(TImage& image) {
    constexpr int kPlank = 16;
    const TRgb dark{98, 66, 40}, light{156, 112, 70}, gap{52, 36, 24};
    for (int y = 0; y < image.height; ++y) {
        const int plank = y / kPlank;
        const int ly = y % kPlank;
        // The tint and the butt-joint column are fixed per plank from lattice points (plank, 0)
        // and (plank, 1); the joint can fall on any column from 0 to width − 1.
        const double tint = LatticeRandom(plank, 0, 51);
        const int joint = static_cast<int>(LatticeRandom(plank, 1, 51) * image.width);
        for (int x = 0; x < image.width; ++x) {
            if (ly == 0 || x == joint) {
                PutOpaque(image, x, y, gap);
                continue;
            }
            const double warp = TileNoise(x, y, 16, image.width / 16, 52);
            const double rings = 0.5 + 0.5 * std::sin(kTwoPi * (ly * 0.3 + warp * 1.5 + tint * 3.0));
            // The streak is sampled at y 0 with a seed that changes every row, so each row gets
            // its own run of light and dark along x: fine grain lines along the plank.
            const double streak = TileNoise(x, 0, 8, image.width / 8, 53 + static_cast<std::uint32_t>(y));
            PutOpaque(image, x, y, Mix(dark, light, 0.55 * rings + 0.45 * streak) * (0.88 + 0.22 * tint));
        }
    }
}

// Track ballast: broken stones of about 8 pixels, each its own grey, lit from
// the upper left, with dark gaps between them.
void PaintBallast(TImage& image) {
    constexpr double kStone = 8;
    // 8 px stones give period 16 at width 128, and samples are taken at pixel centres.
    const int period = static_cast<int>(image.width / kStone);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const TCellDistances cell = TileCells(x + 0.5, y + 0.5, kStone, period, 61);
            // The low 16 bits of the cell id set the grey, from 92 to 176, and the next 8 bits a
            // slight warm or cool cast, so each stone keeps a single colour.
            const double tone = static_cast<double>(cell.cellId & 0xFFFFu) / 65535.0;
            const double warmth = static_cast<double>((cell.cellId >> 16) & 0xFFu) / 255.0;
            const double grey = 92 + 84 * tone;
            TRgb stone{grey * (1.0 + 0.06 * warmth), grey, grey * (0.97 - 0.06 * warmth)};
            // Brightness falls from 1.05 at the stone's point to 0.75 at a stone's width away.
            const double facet = 1.05 - 0.3 * std::min(1.0, cell.nearest / kStone);
            stone = stone * (facet + 0.12 * (LatticeRandom(x, y, 62) - 0.5));
            // When the two nearest points are within 1.1 px of the same distance, the pixel lies
            // near the border between two stones and is painted as a dark gap.
            if (cell.second - cell.nearest < 1.1)
                stone = TRgb{44, 42, 40} * (0.8 + 0.4 * tone);
            PutOpaque(image, x, y, stone);
        }
    }
}

// Meadow: a mottled green ground with short light and dark blades.
void PaintGrass(TImage& image) {
    const TRgb shade{48, 92, 30}, sun{98, 142, 48};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double cloud = TileFractal(x, y, 32, image.width / 32, 4, 71);
            PutOpaque(image, x, y, Mix(shade, sun, cloud) * (0.92 + 0.16 * LatticeRandom(x, y, 72)));
        }
    }
    TNoiseRandom random(73);
    const TRgb blades[] = {{128, 176, 64}, {38, 74, 24}, {104, 150, 46}};
    // One blade per 16 pixels, so 1024 for 128 × 128. The fixed seed and the fixed order of calls
    // to random give the same blades on every run; adding or reordering a call moves every later
    // blade.
    for (int blade = 0; blade < image.width * image.height / 16; ++blade) {
        const int x0 = random.Between(0, image.width - 1);
        const int y0 = random.Between(0, image.height - 1);
        const int length = random.Between(3, 7);
        const double lean = random.Unit() * 2.0 - 1.0;
        const TRgb& colour = blades[random.Between(0, 2)];
        for (int t = 0; t < length; ++t) {
            // Adding width before % keeps a left-leaning offset (down to −4) from going negative.
            // Both coordinates wrap, so a blade that crosses an edge continues on the other side
            // and the picture still tiles.
            const int x = (x0 + static_cast<int>(std::lround(lean * t * 0.6)) + image.width) % image.width;
            const int y = (y0 + t) % image.height;
            PutOpaque(image, x, y, colour * (0.85 + 0.15 * t / length));
        }
    }
}

// Still water: deep blue with soft swell and a few bright ripple crests.
void PaintWater(TImage& image) {
    const TRgb deep{30, 72, 112}, shallow{56, 110, 146}, crest{168, 202, 222};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double swell = TileFractal(x, y, 64, image.width / 64, 3, 81);
            const double warp = TileNoise(x, y, 32, image.width / 32, 82);
            const double wave =
                std::sin(kTwoPi * (x / 32.0 + 1.5 * warp)) * std::sin(kTwoPi * (y / 16.0 + warp));
            // Mix clamps its weight, so a swell-plus-wave value outside [0, 1] stays at deep or
            // shallow.
            TRgb c = Mix(deep, shallow, swell + 0.15 * wave);
            // Crest colour appears only above 0.82, and at most (1 − 0.82) × 3 = 0.54 of it is
            // mixed in.
            if (wave > 0.82)
                c = Mix(c, crest, (wave - 0.82) * 3.0);
            PutOpaque(image, x, y, c);
        }
    }
}

// Bark: grey-brown plates split by long, winding vertical furrows. The noise
// is stretched along y, so furrows run up the trunk.
void PaintBark(TImage& image) {
    const TRgb plate{112, 92, 74}, furrow{40, 31, 25};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Sampling y at a fifth stretches the noise five times along y.
            const double wander = TileFractal(x, y * 0.2, 8, image.width / 8, 3, 91);
            const double crease = std::abs(2.0 * wander - 1.0);  // 0 along the furrow's middle
            const double relief = TileFractal(x, y, 4, image.width / 4, 2, 93);
            TRgb c = plate * (0.8 + 0.35 * relief);
            // Within 0.16 of a furrow's middle, the colour runs from furrow colour at the centre
            // to 70% of the way toward the plate at the edge.
            if (crease < 0.16)
                c = Mix(furrow, c, crease / 0.16 * 0.7);
            PutOpaque(image, x, y, c * (0.92 + 0.16 * LatticeRandom(x, y, 92)));
        }
    }
}

// ---------------------------------------------------------------------------
// Cut-outs

struct TBlob {
    double x, y, r;
};

// A broad-leaved tree: trunk and two limbs, a crown of overlapping leafy
// clumps with a ragged outline and a few gaps, lit from above.
void PaintLeafTree(TImage& image) {
    // The whole picture starts as holes; only the trunk, limbs and crown are painted over them.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) PutTransparent(image, x, y);
    }
    const double cx = image.width / 2.0;
    const TRgb bark{92, 66, 46};
    // The trunk fills rows 0 to 55, 6 px either side of the centre at row 0 and narrowing toward
    // 3. The last term darkens its left side and lightens its right.
    for (int y = 0; y < 56; ++y) {
        const double half = 6.0 - 3.0 * y / 56.0;
        for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x) {
            const double stripe = LatticeRandom(x, y / 4, 101);
            PutOpaque(image, x, y, bark * (0.75 + 0.35 * stripe + 0.1 * (x - cx) / half));
        }
    }
    // Each limb is a 2 px wide diagonal of 24 steps, one going left from row 40 and one going
    // right from row 46.
    for (int t = 0; t < 24; ++t) {  // two limbs into the crown
        for (int w = 0; w < 2; ++w) {
            PutOpaque(image, static_cast<int>(cx) - t + w, 40 + t, bark * 0.9);
            PutOpaque(image, static_cast<int>(cx) + t + w, 46 + t, bark * 0.9);
        }
    }
    const TBlob crown[] = {
        {cx, 82, 34}, {cx - 24, 72, 20}, {cx + 24, 76, 21}, {cx - 9, 104, 20}, {cx + 11, 102, 19}};
    const TRgb shadow{28, 66, 24}, sunlit{112, 160, 56};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // inside is the smallest distance to a clump centre divided by that clump's radius, so
            // it is below 1 inside some clump. The ragged term moves the outline by up to 0.225 of
            // a radius either way.
            const double ragged = TileNoise(x, y, 6, 64, 102) - 0.5;
            double inside = 1e9;
            for (const TBlob& blob : crown)
                inside = std::min(inside, std::hypot(x - blob.x, y - blob.y) / blob.r);
            if (inside + 0.45 * ragged >= 1.0)
                continue;
            // In the outer 40% of a clump, pixels where this second noise is below 0.2 stay
            // transparent.
            if (inside > 0.6 && TileNoise(x, y, 3, 64, 103) < 0.2)
                continue;  // light shows through near the outline
            const TCellDistances leaf = TileCells(x, y, 5, 64, 104);
            const double clump = 1.0 - std::min(1.0, leaf.nearest / 5.0);
            const double height = static_cast<double>(y) / image.height;
            // Leaf clumps, higher rows and the middle of the crown are lighter; Mix clamps the
            // tone between shadow and sunlit.
            const double tone = 0.2 + 0.45 * clump + 0.35 * height - 0.25 * inside;
            PutOpaque(image, x, y, Mix(shadow, sunlit, tone) * (0.9 + 0.2 * LatticeRandom(x, y, 105)));
        }
    }
}

// A fir: a short trunk and five tiers of drooping branches narrowing to the
// tip, with a ragged needle outline.
void PaintFir(TImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) PutTransparent(image, x, y);
    }
    // cx lies between the two centre columns, and the trunk covers four columns, from int(cx) − 1
    // to int(cx) + 2: 30 to 33 at width 64.
    const double cx = (image.width - 1) / 2.0;
    const TRgb bark{84, 60, 42};
    for (int y = 0; y < 22; ++y) {
        for (int x = static_cast<int>(cx) - 1; x <= static_cast<int>(cx) + 2; ++x) {
            PutOpaque(image, x, y, bark * (0.8 + 0.3 * LatticeRandom(x, y, 111)));
        }
    }
    // The crown starts at row 12, overlapping the trunk, and is split into five tiers; at height
    // 128 each tier is 116 / 5 = 23.2 rows.
    constexpr int kBase = 12, kTiers = 5;
    const double crownHeight = image.height - kBase;
    const double tierHeight = crownHeight / kTiers;
    const TRgb dark{22, 54, 32}, light{66, 108, 60};
    for (int y = kBase; y < image.height; ++y) {
        const double fromTop = (image.height - y) / crownHeight;
        const double tierPos = std::fmod((y - kBase) / tierHeight, 1.0);
        const double maxHalf = (image.width / 2.0 - 2.0) * fromTop;
        for (int x = 0; x < image.width; ++x) {
            const double needles = TileNoise(x, y, 2, 64, 112) - 0.5;
            // maxHalf shrinks linearly toward the top. Within each tier the width falls from full
            // at its start to 55% at its end, giving the stepped outline, and the needle noise
            // roughens it by up to 1.25 px either way.
            const double half = maxHalf * (0.55 + 0.45 * (1.0 - tierPos)) + 2.5 * needles;
            const double offset = std::abs(x - cx);
            if (offset >= half)
                continue;
            // Tone grows toward a tier's end and outward from the middle, with the left side lit
            // more than the right (factor 1 against 0.4).
            const double tone =
                0.25 + 0.45 * tierPos + 0.3 * (offset / std::max(half, 1.0)) * (x < cx ? 1.0 : 0.4);
            PutOpaque(image, x, y, Mix(dark, light, tone) * (0.85 + 0.3 * LatticeRandom(x, y, 113)));
        }
    }
}

// A lattice mast for overhead wire: two steel chords with a zig-zag web,
// cross bars every 32 rows, a foot plate and a cap.
void PaintLatticeMast(TImage& image) {
    const TRgb steel{96, 108, 102};
    const int w = image.width;
    // The chords are columns 1 to 4 and w − 5 to w − 2; columns 0 and w − 1 stay empty apart from
    // plates and bars.
    const auto chord = [w](int x) { return (x >= 1 && x < 5) || (x >= w - 5 && x < w - 1); };
    for (int y = 0; y < image.height; ++y) {
        const int segment = y / 16;
        const double t = (y % 16) / 16.0;
        const double inner = w - 10.0;
        // Over each 16-row segment the web line runs from column 5 across to w − 5, reversing
        // direction every segment, which makes the zig-zag; at width 32 it crosses 22 columns per
        // segment.
        const double diagonal = segment % 2 == 0 ? 5.0 + inner * t : w - 5.0 - inner * t;
        for (int x = 0; x < w; ++x) {
            const bool plate = y < 3 || y >= image.height - 3;
            const bool bar = y % 32 < 2;
            // A pixel belongs to the web when its centre lies within 1.4 px of the line, so the
            // web is about 3 px wide.
            const bool web = std::abs(x + 0.5 - diagonal) < 1.4;
            if (!(plate || chord(x) || bar || web)) {
                PutTransparent(image, x, y);
                continue;
            }
            double light = 0.85 + 0.2 * LatticeRandom(x, y, 121);
            if (x == 1 || x == w - 5)
                light *= 1.25;  // the lit flange
            PutOpaque(image, x, y, steel * light);
        }
    }
}

}  // namespace

// Built once on first call. Each entry gives the file name, width, height, description and
// painter.
const std::vector<TShippedPicture>& ShippedPictures() {
    static const std::vector<TShippedPicture> pictures = {
        {"Backstein.r16", 128, 128, "brick wall, running bond", PaintBrickWall},
        {"Dachziegel.r16", 128, 128, "clay roof tiles", PaintRoofTiles},
        {"Putz.r16", 128, 128, "rendered wall", PaintPlaster},
        {"Beton.r16", 128, 128, "concrete (mast sockets, walls)", PaintConcrete},
        {"Holz.r16", 128, 128, "wooden planks (sleepers, sheds)", PaintWoodPlanks},
        {"Schotter.r16", 128, 128, "track ballast", PaintBallast},
        {"Gras.r16", 128, 128, "meadow", PaintGrass},
        {"Wasser.r16", 128, 128, "water", PaintWater},
        {"Baumrinde.r16", 64, 128, "bark", PaintBark},
        {"Laubbaum.r16", 128, 128, "broad-leaved tree billboard (cut-out)", PaintLeafTree},
        {"Tanne.r16", 64, 128, "fir billboard (cut-out)", PaintFir},
        {"Gittermast.r16", 32, 128, "lattice catenary mast (cut-out)", PaintLatticeMast},
    };
    return pictures;
}
