#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "UDefaultI3d.h"

class TElement;

// The scene of a plan kept in step with the plan object by object. A full
// build makes one object per graphical top-level element, as BuildPlanScene
// does, and remembers which object shows which element by the element's
// name (names are unique among the plan's elements). After an edit only the
// objects of the elements named as changed are built again; the others stay
// as they are and are handed to the element of their name, which lets the
// same patch follow an undo that put a new but equal tree in place.
class TPlanSceneIndex {
  public:
    // Empties the world (keep too) and builds the plan's scene.
    void Rebuild(TElement* plan, TDefaultWorld& world);

    // What a patch did.
    struct TPatchResult {
        bool rebuilt = false;  // the index could not be used: built whole
        int rebuiltObjects = 0;
        // The plan-space box of the objects taken out and of those built.
        TAABB changedArea;
    };
    // Brings the scene in step with plan after the top-level elements named
    // in changed were added, removed or changed. The objects keep the order
    // of their elements in the plan; keep (the insertion preview, or none)
    // stays last; other objects the index does not know (vehicles) are
    // freed, as a rebuild frees them. A plan whose graphical elements lack a
    // name or share one cannot be matched by name and is built whole.
    TPatchResult Patch(TElement* plan, TDefaultWorld& world, const std::unordered_set<std::string>& changed,
                       T3dObj* keep);

    // The world was cleared or built elsewhere: the next patch builds whole.
    void Forget();

  private:
    struct TEntry {
        T3dObj* obj = nullptr;
        unsigned seen = 0;
    };

    void Index(const std::string& aName, T3dObj* obj);

    std::unordered_map<std::string, TEntry> byName;
    std::unordered_set<const T3dObj*> own;
    unsigned generation = 0;
    bool valid = false;
};
