// Counting the pieces of a plan into its parts list.

#include <string>

#include "UBasicElements.h"
#include "UElements.h"
#include "UInventory.h"
#include "UModelEditor.h"
#include "UTransAssi.h"

namespace {

// The catalogue's own article number where it keeps one; the shipped
// catalogues name their pieces by the manufacturer's article number.
std::string ArticleNumberOf(const TElement* piece) {
    const std::string article = piece->GetAttributeValue("artnr");
    // An empty "artnr" falls back to the element's name.
    return article.empty() ? piece->name : article;
}

// Length, radius and angle texts and the remark, on one line.
std::string DescriptionOf(const TElement* piece) {
    std::string text = PieceInfoShort(GlobalTranslator().currentLanguageCode, piece);
    for (char& c : text) {
        // Line breaks and tabs become blanks so the text stays on one grid row and in one export
        // field.
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

void LookUpCatalogueFacts(TInventory& inventory) {
    for (const auto& entry : inventory.List) {
        const TElement* piece = FindModuleElementForReference(entry->Module, entry->Element);
        // Unknown pieces keep their entry but get Known false and empty facts, so the grid marks
        // them instead of dropping them.
        entry->Known = piece != nullptr;
        entry->ArticleNumber = piece != nullptr ? ArticleNumberOf(piece) : std::string();
        entry->Description = piece != nullptr ? DescriptionOf(piece) : std::string();
    }
}

}  // namespace

bool IsFlexReference(const TElement* reference) {
    const auto* ref = dynamic_cast<const TRefExt*>(reference);
    if (ref == nullptr) {
        return false;
    }
    // A modified reference is judged by its own rail definition; otherwise the referenced
    // catalogue piece's kind decides.
    if (ref->GetAttributeValue("modified") == "true") {
        return GetRailDefinition(ref) != nullptr;
    }
    return ref->ref != nullptr && ref->ref->GetAttributeValue("kind") == "flex";
}

void CountInventory(TInventory& inventory, const TElement* plan, const std::vector<TElement*>& catalogues,
                    bool showAll) {
    inventory.ResetCount();
    if (showAll) {
        // With showAll every catalogue piece gets an entry, even one the plan does not use.
        for (const TElement* catalogue : catalogues) {
            const std::string moduleName = catalogue->GetAttributeValue("name");
            for (int i = 0; i < catalogue->GetNofSubElements(); ++i) {
                inventory.Know(moduleName, catalogue->GetSubElement(i)->name);
            }
        }
    }
    if (plan != nullptr) {
        std::string moduleName;
        std::string pieceName;
        // Only the plan's direct sub-elements are visited, and those that GetModuleAndRailName
        // rejects are not counted.
        for (int i = 0; i < plan->GetNofSubElements(); ++i) {
            const TElement* element = plan->GetSubElement(i);
            if (!TModelEditor::GetModuleAndRailName(element, moduleName, pieceName)) {
                continue;
            }
            inventory.Enter(moduleName, pieceName);
            if (IsFlexReference(element)) {
                // Flex track adds its path length to the entry as well as its count.
                inventory.IncLength(moduleName, pieceName, GetTotalPathLength(GetRailDefinition(element)));
            }
        }
    }
    inventory.Sort();
    // Catalogue facts are looked up after sorting, for every entry in the list.
    LookUpCatalogueFacts(inventory);
}
