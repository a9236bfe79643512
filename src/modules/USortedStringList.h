#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UObject.h"

// The library's tables are string lists with one attached object per string,
// kept in order and compared without regard to case, as the catalogue has
// always behaved: "märklin" and "Märklin" name the same module.

// Folds the case of ASCII letters and of the Latin-1 letters (À..Þ become
// à..þ) in UTF-8 text. That covers the module, manufacturer and remark texts
// of the catalogues; other scripts compare as they are written.
std::string FoldTextCase(std::string_view text);
// Negative, zero or positive like strcmp, on the folded texts.
int CompareTextNoCase(std::string_view a, std::string_view b);
bool SameTextNoCase(std::string_view a, std::string_view b);

// A second equal string was added to a list that does not accept one.
class EStringListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TDuplicates {
    Ignore,  // Add keeps the first entry and returns its index
    Error,   // Add raises EStringListError
};

// Sorted list of strings with attached objects. When it owns its objects it
// frees them on Delete, Clear and destruction; otherwise it only points to
// them (a view handed to a caller).
template <typename T>
class TSortedStringList : public TObject {
  public:
    TSortedStringList(TDuplicates duplicates, bool ownsObjects)
        : duplicates_(duplicates), ownsObjects_(ownsObjects) {}
    ~TSortedStringList() override { Clear(); }
    TSortedStringList(const TSortedStringList&) = delete;
    TSortedStringList& operator=(const TSortedStringList&) = delete;
    TSortedStringList(TSortedStringList&& other) noexcept
        : entries_(std::move(other.entries_)),
          duplicates_(other.duplicates_),
          ownsObjects_(other.ownsObjects_) {
        other.entries_.clear();
    }
    TSortedStringList& operator=(TSortedStringList&& other) noexcept {
        if (this != &other) {
            Clear();
            entries_ = std::move(other.entries_);
            other.entries_.clear();
            duplicates_ = other.duplicates_;
            ownsObjects_ = other.ownsObjects_;
        }
        return *this;
    }

    // Inserts text in order and returns its index. An owning list takes the
    // object only when the entry was added: with TDuplicates::Ignore and an
    // equal string present, the caller keeps it.
    int Add(const std::string& text, T* object) {
        std::string key = FoldTextCase(text);
        int index = 0;
        if (FindKey(key, index)) {
            if (duplicates_ == TDuplicates::Error) {
                throw EStringListError("Duplicate string in sorted list: " + text);
            }
            return index;
        }
        entries_.insert(entries_.begin() + index, TEntry{text, std::move(key), object});
        return index;
    }

    // True when an equal string exists; index is its position, or else the
    // position where it would be inserted.
    bool Find(std::string_view text, int& index) const { return FindKey(FoldTextCase(text), index); }

    int IndexOf(std::string_view text) const {
        int index = 0;
        return Find(text, index) ? index : -1;
    }

    // Removes the entry and frees its object when the list owns it.
    void Delete(int index) {
        T* object = Extract(index);
        if (ownsObjects_) {
            delete object;
        }
    }

    // Removes the entry and hands its object to the caller.
    T* Extract(int index) {
        T* object = entries_[static_cast<std::size_t>(index)].object;
        entries_.erase(entries_.begin() + index);
        return object;
    }

    void Clear() {
        std::vector<TEntry> old = std::move(entries_);
        entries_.clear();
        if (ownsObjects_) {
            for (TEntry& e : old) {
                delete e.object;
            }
        }
    }

    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Strings(int index) const { return entries_[static_cast<std::size_t>(index)].text; }
    T* Objects(int index) const { return entries_[static_cast<std::size_t>(index)].object; }
    bool OwnsObjects() const { return ownsObjects_; }

  private:
    struct TEntry {
        std::string text;
        std::string key;  // folded text, the sort key
        T* object;
    };

    bool FindKey(const std::string& key, int& index) const {
        std::size_t low = 0;
        std::size_t high = entries_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (entries_[mid].key < key) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        index = static_cast<int>(low);
        return low < entries_.size() && entries_[low].key == key;
    }

    std::vector<TEntry> entries_;
    TDuplicates duplicates_;
    bool ownsObjects_;
};
