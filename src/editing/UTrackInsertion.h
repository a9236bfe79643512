#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UConnectorGrid.h"
#include "UModelEditor.h"

// The insertion mode of a plan window without the window: a catalogue piece
// (or any container of elements) hangs at a free connector of the plan or at
// the pointer until it is accepted into the plan or cancelled. The window
// forwards pointer positions in plan coordinates and keys to it and draws the
// hanging elements with InsertionTransform.
class TTrackInsertion {
  public:
    explicit TTrackInsertion(TModelEditor& anEditor);

    // The catalogue piece FollowingElement inserts; not owned.
    void SetInsertRef(const TElement* piece) { insertRef = piece; }
    const TElement* InsertRef() const { return insertRef; }

    // Accepts a running insertion, then hangs a new reference to the current
    // piece; false (and nothing started) without a current piece.
    bool FollowingElement();
    // Hangs the elements of container (tag "Base"), which this takes over.
    void BeginInsertion(std::unique_ptr<TElement> container);
    // The pointer moved to mousePos (plan coordinates).
    void UpdateInsertion(const TVector3d& mousePos);
    // Where the hanging elements are drawn and inserted.
    TMatrix4x4 InsertionTransform() const;
    void NextNewConnector();
    void NextOldConnector();
    // Turns the direction of free placement about the vertical axis.
    void TurnFreeDirection(double degrees);
    // Moves the hanging elements into the plan as one undo step and selects
    // them, so that the next piece hangs at their free end; false when
    // nothing was hanging.
    bool AcceptInsertion();
    void CancelInsertion();
    // Picks the selection up to move it (or, with copy, a copy of it) to a new
    // place; the window calls it when the pointer, pressed on a selected
    // element, has moved far enough. A move deletes the selection inside an
    // open undo group, so that dropping it again is one undo step and
    // cancelling puts it back. False when nothing is selected or an insertion
    // is running.
    bool StartDragSelection(bool copy, const TVector3d& dragStart);
    bool IsPureDrag() const { return pureDrag; }

    bool IsInserting() const { return inserting; }
    const TElement* Container() const { return insertionElements.get(); }
    const std::vector<TPosDir>& NewPositions() const { return newPositions; }
    const std::vector<TPosDir>& OldPositions() const { return oldPositions; }
    int CurrentNew() const { return currentNew; }
    int CurrentOld() const { return currentOld; }
    // The connector of the plan the pointer snapped to at the last update,
    // -1 for none (free placement or grid point).
    int SnappedOld() const { return lastSnap.found ? lastSnap.index : -1; }

    // Nearest point of list within radius pixels of at on the ground plane;
    // uses the connector grid when list is the plan's candidate list.
    struct TSnap {
        bool found = false;
        int index = -1;
        TVector3d pos{0, 0, 0};
        TVector3d dir{1, 0, 0};
        TVector3d up{0, 1, 0};
    };
    TSnap FindSnapPoint(const TVector3d& at, bool gravity, double radius) const;

    // Window state this mode reads; the window keeps it up to date.
    double zoom = 1;  // pixels per plan unit
    bool disableGravity = false;
    bool rasterOn = false;
    double rasterX = 10;
    double rasterZ = 10;
    // Set by a drag from outside the plan before BeginInsertion: the
    // elements then follow the pointer even when a piece is selected.
    bool startDragging = false;
    // The hanging elements were picked up from the plan by dragging.
    bool internalDragging = false;

    TVector3d insDir{1, 0, 0};
    TVector3d insUp{0, 1, 0};
    double oldHeight = 0;
    int lastNew = 0;

    int defaultvm = 100;
    int defaultbc = 11193565;
    int defaultsc = 11145489;

    static constexpr double kSnapRadiusPixels = 20;

  private:
    std::unique_ptr<TElement> NewReference() const;
    void SetLabelPosition(TElement* reference) const;
    bool CollectNewPositions();
    void CollectOldPositions(bool includeUsed);
    TMatrix4x4 Alignment() const;
    TMatrix4x4 TargetPlacement() const;
    const TConnectorGrid& Grid() const;
    void Finish();

    void ChooseConnectorNearest(const TVector3d& at);
    void KeepOrientationWhileDragging();
    int ContinuingIndex(int index) const;
    bool IsBackEnd(const TPosDir& p) const;
    void RememberHungConnector();

    TModelEditor& editor;
    const TElement* insertRef = nullptr;
    // A moved selection: its deletion waits in an open undo group.
    bool pureDrag = false;
    std::unique_ptr<TElement> insertionElements;
    bool inserting = false;
    std::vector<TPosDir> newPositions;
    int currentNew = 0;
    std::vector<TPosDir> oldPositions;
    int currentOld = 0;
    TMatrix4x4 newTrans = IdentityMatrix;
    TVector3d mousePos{0, 0, 0};
    // Where the pointer snapped at the last update.
    TSnap lastSnap;
    // Built from oldPositions on demand; its cells follow the snap radius,
    // so a change of zoom rebuilds it.
    mutable TConnectorGrid grid;
    mutable bool gridValid = false;
    // The connector by which the last accepted elements hung (element and
    // catalogue connector name): the back end of what was just laid.
    std::string lastHungElement;
    std::string lastHungConnector;
    // Free placement as it was before a moved selection took it over.
    struct TFreePlacement {
        TVector3d dir;
        TVector3d up;
        double height;
    };
    std::optional<TFreePlacement> freeBeforeDrag;
};
