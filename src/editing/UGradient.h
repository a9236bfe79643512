#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UModelEditor.h"
#include "UVectors.h"

// Ramps and helices: a chain of joined placed pieces whose joints rise
// evenly. The chain works on copies of the pieces; only Apply puts them into
// the plan, as one undo step.

// Result codes of LinearSortElements.
inline constexpr int kChainOk = 0;
inline constexpr int kChainBranch = 1;  // a piece with more than two links, or more than two ends
inline constexpr int kChainRing = 2;    // no end: a closed ring
inline constexpr int kChainBroken = 3;  // the chain from the first end misses selected pieces
inline constexpr int kChainEmpty = 4;   // no placed piece selected

// Orders the selected placed pieces along their links into chain; other
// selected elements are ignored. Returns one of the codes above.
int LinearSortElements(const std::vector<TElement*>& selection, const TElement* plan,
                       std::vector<TElement*>& chain);
// The user's message for a code other than kChainOk.
std::string ChainRefusalText(int code);

// A connector of a piece in plan coordinates: position, direction out of the
// piece, up.
struct TChainConnector {
    bool found = false;
    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
};

class TGradientChain {
  public:
    // Copies of the pieces of an ordered chain (from LinearSortElements).
    explicit TGradientChain(const std::vector<TElement*>& orderedPieces);
    // A chain of new pieces, not in the plan, each entering by the connector
    // entry and leaving by exit.
    TGradientChain(std::vector<std::unique_ptr<TElement>> newPieces, const std::string& entry,
                   const std::string& exit);
    ~TGradientChain();
    TGradientChain(const TGradientChain&) = delete;
    TGradientChain& operator=(const TGradientChain&) = delete;

    int Count() const { return static_cast<int>(pieces.size()); }
    const TElement* Piece(int i) const { return pieces[static_cast<std::size_t>(i)].get(); }

    // Joint k: 0 is the start of piece 0 (end A), k is the end of piece k - 1
    // (Count() is end B).
    TChainConnector Joint(int k) const;
    double JointHeight(int k) const { return Joint(k).pos.y; }
    // The start and end connector of piece i.
    TChainConnector StartOf(int i) const;
    TChainConnector EndOf(int i) const;
    // The length a gradient runs over piece i: the shorter projection of the
    // chord on the two connector directions; 1 without both connectors.
    double PieceLength(int i) const;
    double ChainLength() const;
    // The gradient between the two ends in thousandths.
    double GradientPerMille() const;

    // Sets the height of joint k: joint 0 lifts the whole chain; any other
    // joint tilts the piece ending there about its start (the rise limited to
    // its length) and moves the following pieces along, so the chain stays
    // joined.
    void SetJointHeight(int k, double h);
    // An even gradient from height a at end A to height b at end B;
    // progress, when given, hears the share done (0..1) now and then.
    void ApplyRamp(double a, double b, const std::function<void(double)>& progress = {});
    // The limits for the height of joint k > 0 (its piece's start ± length).
    double MinJointHeight(int k) const;
    double MaxJointHeight(int k) const;

    // Replaces the plan's pieces by the chain's, and puts the appended pieces
    // into the plan joined to them, as one undo step, and selects them all;
    // the chain is empty afterwards.
    void Apply(TModelEditor& editor);

    // Pieces that continue the chain at end B, joined one after the other
    // (as BuildHelix makes them); they are not in the plan yet. Appending
    // again replaces what was appended before.
    void Append(std::vector<std::unique_ptr<TElement>> more, const std::string& entry,
                const std::string& exit);
    // End B of the chain's own pieces, where appended pieces start.
    TChainConnector OwnEnd() const;
    int AppendedCount() const { return Count() - static_cast<int>(originals.size()); }
    // The chain's own end B (before anything was appended) is joined to no
    // other piece, so track can be laid on from it.
    bool OriginalEndIsFree() const;
    // For a chain of new pieces: the plan's free connector its first piece is
    // laid onto, joined when the chain is applied.
    void SetAnchor(const TChainConnector& connector) { anchor = connector; }
    // The pieces, taken out of the chain, which is empty afterwards.
    std::vector<std::unique_ptr<TElement>> TakePieces();

  private:
    void MoveFrom(int first, const TVector3d& delta);
    void DropAppended();
    // The angle tolerance that lets the chain's ends and the appended
    // pieces join again after the ramp bent them against their neighbours.
    double JoinTolerance(double kept) const;
    void InsertAppended(TModelEditor& editor, std::vector<std::unique_ptr<TElement>> appended,
                        std::vector<TElement*>& added);
    // Tilts piece i about its start so that its end reaches height h;
    // returns how far its end moved.
    TVector3d TiltPiece(int i, double h);

    std::vector<TElement*> originals;
    std::vector<std::unique_ptr<TElement>> pieces;
    // The catalogue connector names each piece enters and leaves the chain by.
    std::vector<std::string> startNames;
    std::vector<std::string> endNames;
    TChainConnector anchor;
};

// The height fields of the gradient dialog, kept consistent: a change of A or
// B recomputes the difference and the gradient; a change of the difference
// sets B; a change of the gradient (limited to -1000..1000 thousandths) sets
// B and the difference.
struct TGradientFields {
    double chainLength = 0;
    double heightA = 0;
    double heightB = 0;
    double difference = 0;
    double perMille = 0;

    void Fill(const TGradientChain& chain);
    void SetHeightA(double a);
    void SetHeightB(double b);
    void SetDifference(double d);
    void SetPerMille(double g);

    static constexpr double kMaxPerMille = 1000;

  private:
    void FromEnds();
};

// A connector of a placed piece by its catalogue name, in plan coordinates.
TChainConnector ConnectorOfPiece(const TElement* reference, const std::string& connectorName);
