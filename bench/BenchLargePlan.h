#pragma once

class TElement;

// A club layout of at least minPieces track pieces, generated from the
// sample plan "Clubanlage": copies of the whole layout (boards, track,
// scenery) laid side by side in a grid of about 16:9, every copy's elements
// numbered anew and their links following. The layer table and the plan
// properties come once, from the sample. club is left as it is; the caller
// owns the result. pieces receives the number of track pieces.
TElement* TileClubPlan(const TElement* club, int minPieces, int& pieces);
