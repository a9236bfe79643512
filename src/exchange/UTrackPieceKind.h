#pragma once

#include <initializer_list>
#include <string>

struct TTrackPiece;

// The kind of a piece told from its geometry alone, in the words of the
// geometry tables ("straight", "curve", "turnout-left", "turnout-right",
// "turnout-wye", "curved-turnout", "turnout-3way", "crossing", "single-slip",
// "double-slip", "buffer", "flex", "other"), for sources that do not say:
// - two ends and one route: "straight" or "curve" ("flex" when the
//   description calls the track flexible);
// - three ends and two routes from one common end: a turnout, named by which
//   way its routes turn seen from that end;
// - four ends: three routes from one common end make a three-way turnout;
//   else, when two routes cross, a crossing, single slip or double slip by
//   the number of routes;
// - a route that stops inside the piece, or a description naming a buffer
//   stop: "buffer";
// - anything else: "other".
std::string PieceKindFromGeometry(const TTrackPiece& piece);

// Whether description holds any of the lower-case words, regardless of case.
bool DescriptionMentions(const std::string& description, std::initializer_list<const char*> words);
