#include <algorithm>
#include <utility>
#include <vector>

#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "UTransAssi.h"

// The edit log. Entries record what the user did, not how the plan looked:
// undo rebuilds the plan from the last snapshot before the step it takes back
// and replays the entries in between. Besides the snapshot taken after
// loading, the editor records snapshots of its own every few steps so that a
// replay stays short on large plans; older ones are thinned out so that a long
// session does not keep a copy of the plan per few steps.

namespace {

// The newest automatic snapshots that are all kept; older ones are thinned
// out by their age.
constexpr int kRecentSnapshots = 4;

// An automatic snapshot of age below kRecentSnapshots (counted in automatic
// snapshots taken after it) stays; beyond that, of those of age R..2R-1
// every second stays, of age 2R..4R-1 every fourth, and so on. A snapshot
// that fails the test once fails it for ever after, so each is dropped at
// most once, and their number grows with the logarithm of the log's length.
bool KeepAutomaticSnapshot(int sequence, int age) {
    if (age < kRecentSnapshots) {
        return true;
    }
    int level = 1;
    for (int a = age / kRecentSnapshots; a > 1 && level < 30; a /= 2) {
        ++level;
    }
    return sequence % (1 << level) == 0;
}

template <typename T>
bool Is(const std::unique_ptr<TLogEntry>& entry) {
    return dynamic_cast<const T*>(entry.get()) != nullptr;
}

// Sets the playback mark for the life of one replay.
class TPlaybackScope {
  public:
    explicit TPlaybackScope(bool& aFlag) : flag(aFlag) { flag = true; }
    ~TPlaybackScope() { flag = false; }
    TPlaybackScope(const TPlaybackScope&) = delete;
    TPlaybackScope& operator=(const TPlaybackScope&) = delete;

  private:
    bool& flag;
};

// The layer table and the plan properties belong to the plan, not to its
// history: an undo hands them over from the tree it replaces.
class TKeptBookkeeping {
  public:
    TKeptBookkeeping(TElement* aBase, TElement* layers, TElement* properties) : base(aBase) {
        Keep(layers);
        Keep(properties);
        // Put back in ascending order so that each lands at its old index.
        if (kept.size() == 2 && kept[0].index > kept[1].index) {
            std::swap(kept[0], kept[1]);
        }
    }

    void PutBack(TElement* newBase) {
        for (const TKept& k : kept) {
            TElement* produced = nullptr;
            int index = k.index;
            if (newBase->FindByClass(k.element->className, produced)) {
                index = newBase->IndexOf(produced);
                newBase->RemoveSubElement(produced);
                delete produced;
            }
            newBase->InsertSubElement(std::min(index, newBase->GetNofSubElements()), k.element);
        }
        kept.clear();
    }

  private:
    struct TKept {
        TElement* element;
        int index;
    };

    void Keep(TElement* e) {
        kept.push_back(TKept{e, base->IndexOf(e)});
        base->RemoveSubElement(e);
    }

    TElement* base;
    std::vector<TKept> kept;
};

}  // namespace

void TModelEditor::AddLogEntry(std::unique_ptr<TLogEntry> entry) {
    if (!log.empty()) {
        log.resize(static_cast<std::size_t>(logPosition) + 1);
    }
    // A plan that was started empty gets its starting point with its first
    // step, so that this step can be undone like every later one.
    if (log.empty() && dynamic_cast<TSaveState*>(entry.get()) == nullptr) {
        log.push_back(std::make_unique<TSaveState>(std::unique_ptr<TElement>(base->DeepCopy())));
    }
    log.push_back(std::move(entry));
    logPosition = static_cast<int>(log.size()) - 1;
}

void TModelEditor::BeginGroup() {
    ingroup = true;
    AddLogEntry(std::make_unique<TBeginGroup>());
}

void TModelEditor::EndGroup() {
    ingroup = false;
    AddLogEntry(std::make_unique<TEndGroup>());
    StepRecorded();
}

void TModelEditor::SaveState() {
    AddLogEntry(std::make_unique<TSaveState>(std::unique_ptr<TElement>(base->DeepCopy())));
}

// Called when a recorded step is complete and applied. Only then is the tree
// what a replay of the log would produce: within a group an element may have
// been changed in place before the group replaces it.
void TModelEditor::StepRecorded() {
    if (playbackMode || ingroup || autoSnapshotEntries <= 0 || log.empty()) {
        return;
    }
    int sinceSnapshot = 0;
    for (int i = static_cast<int>(log.size()) - 1;
         i >= 0 && !Is<TSaveState>(log[static_cast<std::size_t>(i)]); --i) {
        ++sinceSnapshot;
    }
    if (sinceSnapshot < autoSnapshotEntries) {
        return;
    }
    const int sequence = NextSnapshotSequence();
    log.push_back(std::make_unique<TSaveState>(std::unique_ptr<TElement>(base->DeepCopy()), sequence));
    logPosition = static_cast<int>(log.size()) - 1;
    PruneAutomaticSnapshots(sequence);
}

int TModelEditor::NextSnapshotSequence() const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        const auto* state = dynamic_cast<const TSaveState*>(it->get());
        if (state != nullptr && state->automatic) {
            return state->sequence + 1;
        }
    }
    return 1;
}

void TModelEditor::PruneAutomaticSnapshots(int newest) {
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i) {
        const auto* state = dynamic_cast<const TSaveState*>(log[static_cast<std::size_t>(i)].get());
        if (state == nullptr || !state->automatic ||
            KeepAutomaticSnapshot(state->sequence, newest - state->sequence)) {
            continue;
        }
        log.erase(log.begin() + i);
        if (i <= logPosition) {
            --logPosition;
        }
    }
}

// ------------------------------------------------------------------ undo and redo

// The first entry of the step that ends at logPosition, -1 when there is
// nothing to take back. Snapshots are states, not steps, and are passed over.
int TModelEditor::FirstEntryOfLastStep() const {
    if (logPosition < 0 || logPosition >= static_cast<int>(log.size())) {
        return -1;
    }
    int e = logPosition;
    while (e > 0 && Is<TSaveState>(log[static_cast<std::size_t>(e)])) {
        --e;
    }
    if (Is<TSaveState>(log[static_cast<std::size_t>(e)])) {
        return -1;
    }
    if (Is<TEndGroup>(log[static_cast<std::size_t>(e)])) {
        for (int b = e - 1; b >= 0 && !Is<TEndGroup>(log[static_cast<std::size_t>(b)]); --b) {
            if (Is<TBeginGroup>(log[static_cast<std::size_t>(b)])) {
                return b;
            }
        }
    }
    return e;
}

bool TModelEditor::CanUndo() const {
    return logPosition > 0 && FirstEntryOfLastStep() >= 0;
}

bool TModelEditor::CanRedo() const {
    for (std::size_t i = static_cast<std::size_t>(logPosition) + 1; i < log.size(); ++i) {
        if (!Is<TSaveState>(log[i])) {
            return true;
        }
    }
    return false;
}

void TModelEditor::Undo() {
    if (!CanUndo()) {
        return;
    }
    SetModified();
    const int first = FirstEntryOfLastStep();
    // The rebuild replaces the whole tree, but all it changes is what the
    // step had changed: that is what views are told.
    NoteUndoneStep(first, logPosition);
    TPlanChanges noted = TakeChanges();
    RebuildUpTo(first);
    changes = std::move(noted);
    NoteUndoneStep(first, logPosition);
    logPosition = first - 1;
}

void TModelEditor::DiscardRedo() {
    if (logPosition + 1 < static_cast<int>(log.size())) {
        log.resize(static_cast<std::size_t>(logPosition) + 1);
    }
}

int TModelEditor::LastSnapshotBefore(int index) const {
    for (int i = index - 1; i >= 0; --i) {
        if (Is<TSaveState>(log[static_cast<std::size_t>(i)])) {
            return i;
        }
    }
    return -1;
}

// Makes the plan what it was after entry end - 1.
void TModelEditor::RebuildUpTo(int end) {
    TElement* layers = GetLayers();
    TElement* properties = GetProperties();
    TKeptBookkeeping bookkeeping(base, layers, properties);
    const int snapshot = LastSnapshotBefore(end);
    RestoreState(snapshot >= 0 ? static_cast<const TSaveState*>(log[static_cast<std::size_t>(snapshot)].get())
                               : nullptr);
    for (int i = snapshot + 1; i < end; ++i) {
        Replay(log[static_cast<std::size_t>(i)].get());
    }
    bookkeeping.PutBack(base);
}

void TModelEditor::Redo() {
    if (!CanRedo()) {
        return;
    }
    SetModified();
    const int count = static_cast<int>(log.size());
    while (Is<TSaveState>(log[static_cast<std::size_t>(logPosition) + 1])) {
        ++logPosition;
    }
    if (Is<TBeginGroup>(log[static_cast<std::size_t>(logPosition) + 1])) {
        ++logPosition;
        while (logPosition + 1 < count && !Is<TEndGroup>(log[static_cast<std::size_t>(logPosition) + 1])) {
            ++logPosition;
            Replay(log[static_cast<std::size_t>(logPosition)].get());
        }
    }
    if (logPosition + 1 < count) {
        ++logPosition;
        Replay(log[static_cast<std::size_t>(logPosition)].get());
    }
    // A snapshot after the step is part of the state just reached.
    while (logPosition + 1 < count && Is<TSaveState>(log[static_cast<std::size_t>(logPosition) + 1])) {
        ++logPosition;
    }
}

// The root's attributes ("author", "remark") are never part of the history:
// the new root takes them over from the one it replaces. A new root is
// cheaper than emptying the old one element by element.
void TModelEditor::RestoreState(const TSaveState* state) {
    SetSelectionSilently({});
    FireSelectionChanged();
    std::unique_ptr<TElement> restored(CreateElement(base->className));
    for (int i = 0; i < base->GetNofAttibutes(); ++i) {
        const TAttribute a = base->GetAttribute(i);
        restored->SetAttribute(a.name, a.value);
    }
    restored->tag = base->tag;
    if (state != nullptr) {
        for (int i = 0; i < state->base->GetNofSubElements(); ++i) {
            restored->AddSubElement(state->base->GetSubElement(i)->DeepCopy());
        }
    }
    // The copies are settled already; only the root itself is new.
    restored->updating = false;
    ReplaceBase(std::move(restored));
}

void TModelEditor::SelectRecordedNames(const std::vector<std::string>& names) {
    std::vector<TElement*> found;
    for (const std::string& n : names) {
        TElement* e = nullptr;
        if (base->FindElement(n, e)) {
            found.push_back(e);
        } else {
            ShowWarning(TranslateDef("[Inconsistent selection in Playback]",
                                     "Die Auswahl passt beim Wiederherstellen nicht zum Plan."));
        }
    }
    SetSelectionSilently(std::move(found));
    FireSelectionChanged();
}

void TModelEditor::Replay(const TLogEntry* entry) {
    TPlaybackScope playback(playbackMode);
    if (const auto* deletion = dynamic_cast<const TDeleteEntry*>(entry)) {
        SelectRecordedNames(deletion->selection);
        Delete();
    } else if (const auto* insertion = dynamic_cast<const TInsertEntry*>(entry)) {
        ClearSelection();
        std::unique_ptr<TElement> copy(insertion->elements->DeepCopy());
        const double keptDistTol = distTol;
        const double keptAngTol = angTol;
        if (insertion->distTol > 0 && insertion->angTol > 0) {
            distTol = insertion->distTol;
            angTol = insertion->angTol;
        }
        InsertElements(IdentityMatrix, copy.get(), insertion->bytag);
        distTol = keptDistTol;
        angTol = keptAngTol;
    } else if (const auto* change = dynamic_cast<const TAttributeChangeEntry*>(entry)) {
        SelectRecordedNames(change->selection);
        TElement* single = nullptr;
        if (change->singleElement != nullptr && !selection.empty()) {
            single = selection.front();
        }
        ChangeAttribute(change->attr, change->newvalue, change->createAlways, change->LimitTorefExt, single);
    }
}
