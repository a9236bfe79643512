#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "UElements.h"
#include "UObject.h"
#include "UVectors.h"

class TIntermediate;

// ------------------------------------------------------------------ edit log

// One recorded step of the edit log. Undo rebuilds the plan from the last
// snapshot before the step and replays the entries up to it; redo replays the
// next entries on the current plan.
class TLogEntry : public TObject {};

// Opens a group of entries that are undone and redone as one step.
class TBeginGroup : public TLogEntry {};

// Closes a group.
class TEndGroup : public TLogEntry {};

// A deep copy of the whole plan tree: a starting point for replay.
class TSaveState : public TLogEntry {
  public:
    explicit TSaveState(std::unique_ptr<TElement> aBase, int aSequence = 0)
        : base(std::move(aBase)), automatic(aSequence > 0), sequence(aSequence) {}

    std::unique_ptr<TElement> base;
    // Taken by the editor itself only to keep replays short; such snapshots
    // may be dropped again, the others (after loading, on request) never.
    bool automatic = false;
    // Automatic snapshots are counted from 1 in the order they were taken.
    int sequence = 0;
};

// Deletion of the named elements.
class TDeleteEntry : public TLogEntry {
  public:
    std::vector<std::string> selection;
};

// Setting one attribute on the named elements.
class TAttributeChangeEntry : public TLogEntry {
  public:
    std::vector<std::string> selection;
    bool createAlways = false;
    bool LimitTorefExt = false;
    std::string attr;
    std::string newvalue;
    // Only tells whether the change was made to a single element; the element
    // itself may be gone by now and is never dereferenced.
    const TElement* singleElement = nullptr;
};

// Insertion of elements; elements holds deep copies of them exactly as they
// were inserted (already moved and numbered).
class TInsertEntry : public TLogEntry {
  public:
    std::unique_ptr<TElement> elements;
    bool bytag = false;
    // The joining tolerances in force when the insertion was made; a replay
    // joins with them, so that redo joins exactly what the edit joined.
    double distTol = 0;
    double angTol = 0;
};

// ------------------------------------------------------------------ connector points

// A connector a piece offers in plan coordinates.
struct TPosDir {
    TPosDir(const TVector3d& p, const TVector3d& d, const TVector3d& u, TElement* el, TElement* c,
            TElement* rc)
        : pos(p), dir(d), up(u), element(el), con(c), refcon(rc) {}

    TVector3d pos;
    TVector3d dir;  // points out of the piece
    TVector3d up;
    TElement* element = nullptr;  // the plan element offering the connector
    TElement* con = nullptr;      // its "Con" sub-element for this connector, if any
    TElement* refcon = nullptr;   // the catalogue connector
    TIntermediate* intermediate = nullptr;
};

// Reads an older generation's plan file into root; true on success. The
// import library installs it; without one older plans cannot be imported.
using TLegacyPlanImporter = std::function<bool(const std::string& fileName, TElement* root)>;
void SetLegacyPlanImporter(TLegacyPlanImporter importer);

// ------------------------------------------------------------------ changes

// What changed in the plan since a view last asked: the names of the
// top-level elements that were added, removed or changed, or, with all set,
// a plan replaced or changed too widely to name (load, a new plan, a large
// selection).
struct TPlanChanges {
    bool all = false;
    std::unordered_set<std::string> names;
};

// ------------------------------------------------------------------ editor

// The editing controller of one plan: owns the element tree, the selection,
// the edit log behind undo and redo, the modified mark and the tolerances for
// joining track. Every change the user can undo goes through it.
class TModelEditor : public TObject {
  public:
    TModelEditor();
    ~TModelEditor() override;
    TModelEditor(const TModelEditor&) = delete;
    TModelEditor& operator=(const TModelEditor&) = delete;

    // A new empty plan with an empty log.
    void Clear();
    void SetDistTol(double tol);
    void SetAngTol(double tol);

    // The bookkeeping elements of the root, created when missing.
    TElement* GetLayers();
    TElement* GetProperties();

    // Selection: direct sub-elements of the root, each once, in the order
    // they were selected.
    bool IsSelected(const TElement* e) const;
    void Select(TElement* e);
    void Unselect(TElement* e);
    void ToggleSelection(TElement* e);
    void ClearSelection();
    // Every graphical element on a layer shown as wire frame or normally.
    void SelectAll();
    int GetNofSelected() const;
    int GetNofSelectedRefExt() const;
    const std::vector<TElement*>& GetSelection() const { return selection; }

    // A new container (tag "ClipContainer") with deep copies of the selected
    // elements in selection order; with bytag each copy's tag holds the index
    // of its original in the root.
    std::unique_ptr<TElement> SelectionToBase(bool bytag) const;
    // Frees every connector of a reference in x that links outside x.
    static void ClearExternalLinks(TElement* x);

    void Copy();
    void Cut();
    void Delete();
    // Deletes the selection and selects the element it was joined to, so
    // repeated deletion walks along a track.
    void DeleteAndMoveOn();
    // The element to select after deleting the selection: the first one, in
    // selection and connector order, a selected element is joined to and that
    // is not itself selected. None with more than kMaxSelectionToMoveOn
    // elements selected.
    TElement* NeighbourToMoveOn() const;
    // Inserts a copy of the clipboard moved by trans and selects it; false
    // when the clipboard is empty.
    bool Paste(const TMatrix4x4& trans);

    void ChangeAttribute(const std::string& attrName, const std::string& newvalue, bool always,
                         bool refExtOnly, TElement* singleElement);
    // Moves the container's elements (moved by trans and, unless replaying,
    // numbered anew) into the plan and joins them to it. The container keeps
    // plain references afterwards; the caller frees it.
    void InsertElements(const TMatrix4x4& trans, TElement* container, bool bytag);

    void BeginGroup();
    void EndGroup();
    // Records a snapshot of the current tree.
    void SaveState();
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    // Forgets the steps undo took back, so that redo cannot bring them again
    // (a step that was withdrawn, not undone by the user).
    void DiscardRedo();

    void SetModified();
    bool IsModified() const { return modified; }
    void ResetModified();
    // Counts every change since the editor was made, saved or not; autosave
    // compares it to find plans that changed since their last recovery copy.
    unsigned long long GetChangeCount() const { return changeCount; }

    // Free (or, with includeUsed, all) connectors of the elements of
    // thisElement, else of the whole plan but exception (all), else of the
    // selection; reference points and segment ends only when asked for.
    std::vector<TPosDir> GetConnectorPoints(bool all, const TElement* exception, const TElement* thisElement,
                                            bool includeUsed, bool includeRefPos, bool includeCLSegs) const;
    // Orders the points by their angle around their centroid.
    static void SortConnectorPoints(std::vector<TPosDir>& l);

    static bool GetModuleAndRailName(const TElement* x, std::string& m, std::string& e);
    // The catalogues the plan's references name, sorted without regard to
    // case, each once.
    std::vector<std::string> GetModulesInUse() const;
    std::vector<TElement*> GetReferencePoints() const;

    // Reads a plan file. A file that is missing or holds no plan leaves the
    // current plan as it was and returns false (logged). A damaged plan file
    // (cut short, a broken end tag) becomes the plan with what could be read,
    // and lastLoadDamage tells what happened.
    bool Load(const std::string& name, const TPercentUpcall& progress = {});
    // The user's message about the damaged file Load last opened.
    std::string LastLoadDamageText() const;
    // Makes a tree read elsewhere the current plan, like Load; false (and
    // the current plan kept) when it is not a plan.
    bool AdoptPlan(std::unique_ptr<TElement> plan);
    // Writes the plan, keeping the previous file as name + ".bak"; false
    // (logged, plan still marked modified) when it could not be written.
    bool Save(const std::string& name);
    // Reads a plan of an older generation through the installed importer
    // into a new plan (kept even when the importer reports a failure, so the
    // user sees what could be read); false, and the current plan kept, when
    // no importer is installed.
    bool ImportLXP(const std::string& name);

    // What changed since the last call (UModelEditor_Changes.cpp). Undo
    // names what the undone step had changed, though it puts a new tree in
    // place: every other element of the new tree equals the one of its name
    // in the old tree.
    TPlanChanges TakeChanges();

    // Undo state, for the windows and for diagnostics.
    const std::vector<std::unique_ptr<TLogEntry>>& GetLog() const { return log; }
    int GetLogPosition() const { return logPosition; }
    bool InGroup() const { return ingroup; }
    bool InPlayback() const { return playbackMode; }

    static std::string NextFreeName(const TElement* x);
    // The integer value of an element name; 0 for a name that is no number.
    static long long NameNumber(const std::string& aName);

    // The plan tree; owned. Clear, Load, AdoptPlan and Undo put a new root
    // in its place, so hold on to it only between edits.
    TElement* base = nullptr;
    std::function<void()> onChange;
    std::function<void()> onSave;
    double distTol = kDefaultDistTol;
    double angTol = kDefaultAngTol;
    // Told about every new connection: its position, a marker kind and how
    // many ticks the marker blinks.
    std::function<void(const TVector3d& pos, int kind, int ttl)> addLinkEvent;
    std::function<void()> selectionChanged;

    // The class of the root of the last file Load read, also when it was
    // refused ("Module", "ObjectRepository", ...), so the window can say what
    // the file was.
    std::string lastLoadRootClass;
    // Why the last Save failed, in the system's words.
    std::string lastSaveError;
    // Set when the last file Load opened was damaged: how far it was read.
    std::optional<TElementLoadReport> lastLoadDamage;
    // An automatic snapshot is taken once this many entries were recorded
    // after the previous one; 0 leaves only the snapshots of loading and
    // SaveState.
    int autoSnapshotEntries = kDefaultAutoSnapshotEntries;

    static constexpr double kDefaultDistTol = 10.0;
    static constexpr double kDefaultAngTol = 0.1;
    static constexpr int kDefaultAutoSnapshotEntries = 32;
    static constexpr int kMaxSelectionToMoveOn = 500;
    static constexpr int kLinkMarkerKind = 0;
    static constexpr int kLinkMarkerTicks = 11;
    // More changed elements than this are reported as all: a view rebuilds
    // as fast as it patches then.
    static constexpr std::size_t kMaxNamedChanges = 64;

  private:
    // Edit log (UModelEditor_Log.cpp).
    void AddLogEntry(std::unique_ptr<TLogEntry> entry);
    void Replay(const TLogEntry* entry);
    void RestoreState(const TSaveState* state);
    void SelectRecordedNames(const std::vector<std::string>& names);
    int FirstEntryOfLastStep() const;
    int LastSnapshotBefore(int index) const;
    void RebuildUpTo(int end);
    void StepRecorded();
    int NextSnapshotSequence() const;
    void PruneAutomaticSnapshots(int newest);

    // Edits (UModelEditor_Edits.cpp).
    std::vector<std::string> SelectionNames() const;
    void UnlinkNeighbours(TElement* x);
    void RenumberNew(const TElement* root, TElement* container) const;
    void MoveIntoPlan(TElement* container, bool bytag);
    void ApplyAttributeChange(const std::string& attrName, const std::string& newvalue, bool refExtOnly,
                              TElement* singleElement);

    // Joining (UModelEditor_Connectors.cpp).
    void JoinNewPieces(std::vector<TPosDir>& planPoints, std::vector<TPosDir>& newPoints);
    bool ConnectorsMeet(const TPosDir& n, const TPosDir& p) const;
    void Join(TPosDir& p, TPosDir& n);

    // Change notes (UModelEditor_Changes.cpp).
    void NoteChanged(const TElement* e);
    void NoteChangedName(const std::string& aName);
    void NoteUndoneStep(int first, int last);

    TElement* FindOrCreateBookkeeping(const std::string& aClassName);
    void SetSelectionSilently(std::vector<TElement*> elements);
    void ReplaceBase(std::unique_ptr<TElement> newBase);
    void FireSelectionChanged();
    void FireChange();

    std::vector<std::unique_ptr<TLogEntry>> log;
    int logPosition = 0;
    bool playbackMode = false;
    bool modified = false;
    unsigned long long changeCount = 0;
    bool ingroup = false;
    TPlanChanges changes;
    std::vector<TElement*> selection;
    // Membership of the selection, so that selecting a large plan stays linear.
    std::unordered_set<const TElement*> selected;
};
