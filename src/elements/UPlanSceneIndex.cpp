#include "UPlanSceneIndex.h"

#include <memory>
#include <utility>
#include <vector>

#include "UElements.h"
#include "UPlanScene.h"

namespace {

T3dObj* BuildObject(TElement* e, TDefaultWorld& world) {
    T3dObj* obj = world.CreateIntermediate();
    obj->SetElementBase(e);
    e->ToIntermediate(IdentityMatrix, obj);
    return obj;
}

void IncludeBox(TAABB& area, const TAABB& box) {
    if (!box.empty) {
        AABBInclude(area, box.a);
        AABBInclude(area, box.b);
    }
}

}  // namespace

void TPlanSceneIndex::Forget() {
    byName.clear();
    own.clear();
    valid = false;
}

void TPlanSceneIndex::Index(const std::string& aName, T3dObj* obj) {
    own.insert(obj);
    if (aName.empty() || !byName.try_emplace(aName, TEntry{obj, generation}).second) {
        valid = false;
    }
}

void TPlanSceneIndex::Rebuild(TElement* plan, TDefaultWorld& world) {
    Forget();
    world.Clear();
    if (plan == nullptr) {
        return;
    }
    valid = true;
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        if (!e->graphical) {
            continue;
        }
        T3dObj* obj = BuildObject(e, world);
        world.AddObject(obj);
        Index(e->name, obj);
    }
    ApplyPlanLayers(plan, &world);
}

TPlanSceneIndex::TPatchResult TPlanSceneIndex::Patch(TElement* plan, TDefaultWorld& world,
                                                     const std::unordered_set<std::string>& changed,
                                                     T3dObj* keep) {
    TPatchResult result;
    const auto rebuildWhole = [&]() {
        Rebuild(plan, world);
        result.rebuilt = true;
        result.changedArea = world.GetAABB();
        return result;
    };
    if (!valid || plan == nullptr) {
        return rebuildWhole();
    }
    // Match the plan's elements to the entries of their names first, so
    // that a plan that cannot be matched leaves the world untouched.
    ++generation;
    std::vector<std::pair<TElement*, TEntry*>> order;
    order.reserve(byName.size() + changed.size());
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        if (!e->graphical) {
            continue;
        }
        if (e->name.empty()) {
            return rebuildWhole();
        }
        TEntry& entry = byName[e->name];
        if (entry.seen == generation) {
            return rebuildWhole();
        }
        entry.seen = generation;
        order.emplace_back(e, &entry);
    }

    // Everything the world holds comes back; the objects of the index and
    // keep are held on to, the rest (vehicles) is freed with the vector.
    std::vector<std::unique_ptr<T3dObj>> released = world.ReleaseObjects();
    for (auto& obj : released) {
        if (obj.get() == keep || own.count(obj.get()) != 0) {
            static_cast<void>(obj.release());
        }
    }
    released.clear();

    // Replaced objects are freed only at the end, so that no new object can
    // take the place (and the address) of the one it replaces.
    std::vector<std::unique_ptr<T3dObj>> replaced;
    for (auto& [e, entry] : order) {
        if (entry->obj == nullptr || changed.count(e->name) != 0) {
            if (entry->obj != nullptr) {
                IncludeBox(result.changedArea, entry->obj->bb);
                own.erase(entry->obj);
                replaced.emplace_back(entry->obj);
            }
            entry->obj = BuildObject(e, world);
            own.insert(entry->obj);
            IncludeBox(result.changedArea, entry->obj->bb);
            ++result.rebuiltObjects;
        } else {
            entry->obj->SetElementBase(e);
        }
        world.AddObject(entry->obj);
    }
    // Elements no longer in the plan.
    for (auto it = byName.begin(); it != byName.end();) {
        if (it->second.seen == generation) {
            ++it;
            continue;
        }
        if (it->second.obj != nullptr) {
            IncludeBox(result.changedArea, it->second.obj->bb);
            own.erase(it->second.obj);
            replaced.emplace_back(it->second.obj);
        }
        it = byName.erase(it);
    }
    if (keep != nullptr) {
        world.AddObject(keep);
    }
    ApplyPlanLayers(plan, &world);
    return result;
}
