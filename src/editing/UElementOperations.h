#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UModelEditor.h"
#include "UVectors.h"

// The commands that change selected elements as a whole: grouping, mirroring,
// scaling, placing by numbers, layers, colour, the display options and name
// labels of placed pieces. Each command is one undo step of the model editor
// (a group when it consists of several changes); commands with an empty or
// unsuitable selection change nothing.

// How a placed piece is drawn: the view-mode flags and the colours of the
// bedding and the sleepers (0x00RRGGBB).
struct TRailDisplay {
    int vm = 100;
    std::uint32_t bc = 0xAACCDD;
    std::uint32_t sc = 0xAA1111;
};

// The name label of a placed piece: text height and 0 none, 1 short, 2 long.
struct TRailNames {
    double height = 30;
    int mode = 0;
};

// One line of the layer lists: number, display name and draw mode.
struct TLayerLine {
    int number = 0;
    std::string alias;
    int mode = 3;
};

class TElementOperations {
  public:
    explicit TElementOperations(TModelEditor& anEditor) : editor(anEditor) {}

    // ---- Groups ----
    // More than one element selected and no placed piece or rail among them.
    bool CanGroup() const;
    // Replaces the selection by one group of copies of it (in plan order),
    // appended at the end of the plan and selected; none when not allowed.
    TElement* GroupSelection();
    // Exactly one element selected and it is a plain group.
    bool CanUngroup() const;
    // Puts the group's members in its place in the plan, in order, on the
    // group's layer and where they were drawn; they end up selected.
    void Ungroup();

    // ---- Mirror and scale ----
    // Mirrors the selected reference points and segments at the x axis
    // (z negated) or at the z axis (x negated), laid on height 0; other
    // elements stay as they are. The selection is kept.
    void Mirror(bool atX);
    // The selected elements that can scale, and the lower corner of their
    // common box, about which they are scaled.
    std::vector<TElement*> ScalableSelection() const;
    TVector3d ScaleOrigin(const std::vector<TElement*>& elements) const;
    // Replaces every scalable selected element by a copy scaled by factor;
    // false (nothing changed) for a factor that is not a positive number or
    // when nothing can scale.
    bool ScaleSelection(double factor);

    // Replaces the elements of oldElements (in the plan) by the elements of
    // newElements at the same list places, joined to the plan again, as one
    // undo step; returns the new elements, selected.
    std::vector<TElement*> ReplaceElements(const std::vector<TElement*>& oldElements,
                                           std::vector<std::unique_ptr<TElement>> newElements);

    // ---- Placing by numbers ----
    // Every selected element with a "pos" is put at position, or moved by
    // delta; one undo step; the selection is kept.
    void SetPositionOfSelection(const TVector3d& position);
    void MoveSelection(const TVector3d& delta);

    // ---- Layers ----
    // The layer of the first selected element that names one (0..1023), 0 for none.
    int LayerOfSelection() const;
    void SetLayerOfSelection(int layer);
    // All 1024 layers of the plan's layer table.
    std::vector<TLayerLine> LayerLines();
    // Writes one layer's alias and mode into the table (not an undo step;
    // the plan is marked modified).
    void SetLayerLine(int number, const std::string& alias, int mode);

    // ---- Colour ----
    // The "color" of the first selected element that has one.
    std::optional<std::uint32_t> ColorOfSelection() const;
    void SetColorOfSelection(std::uint32_t color);

    // ---- Placed pieces ----
    bool HasSelectedReference() const;
    // Display options of the first selected piece; defaults where it has none.
    TRailDisplay RailDisplayOfSelection(const TRailDisplay& defaults) const;
    void SetRailDisplayOfSelection(const TRailDisplay& display);
    TRailNames RailNamesOfSelection() const;
    void SetRailNamesOfSelection(const TRailNames& names);
    // The name labels of the selected pieces go back amid their connectors.
    void ResetNamePositions();

  private:
    std::vector<TElement*> SelectedReferences() const;
    // Changes one attribute of each element alone, in one undo group, and
    // selects the elements it had before.
    // Per attribute name, one value per element.
    using TAttributeValues = std::vector<std::pair<std::string, std::vector<std::string>>>;
    void ChangeEach(const std::vector<TElement*>& elements, const TAttributeValues& changes);
    void RestoreSelection(const std::vector<TElement*>& elements);

    TModelEditor& editor;
};

// Six hexadecimal digits, red first, as colours are stored.
std::string ColorToHexText(std::uint32_t color);
// The scale number of a gauge label ("1:87 HO" gives 87): the text between
// ":" and the first blank; nothing when it is no positive number.
std::optional<double> ScaleNumberOfLabel(const std::string& label);
// The factor that turns a model of scale from into one of scale to
// (from number / to number), 1 when either label has no number.
double ScaleFactorOfLabels(const std::string& from, const std::string& to);
// Where a placed piece's name label belongs: amid its connectors, in piece
// coordinates; nothing when the piece is unknown or has no connector.
std::optional<TVector3d> DefaultLabelPosition(const TElement* reference);
