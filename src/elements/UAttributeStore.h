#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The attribute list of one element in a single heap block: the pairs follow
// each other as length-prefixed name and value bytes, in the order of first
// insertion. A plan holds hundreds of thousands of elements with a handful of
// short attributes each; two strings per attribute (with their own heap
// blocks for any value past fifteen bytes) cost several times the text itself,
// so the bytes are kept packed. Only the owning element reads and writes it.
class TAttributeStore {
  public:
    TAttributeStore() = default;
    ~TAttributeStore();
    TAttributeStore(const TAttributeStore&) = delete;
    TAttributeStore& operator=(const TAttributeStore&) = delete;

    int Count() const;
    // The i-th pair; i must be in range.
    std::string_view NameAt(int i) const;
    std::string_view ValueAt(int i) const;
    // Whether the name is present; value then views its text, valid until
    // the next change.
    bool Find(std::string_view name, std::string_view& value) const;
    // Replaces the value of name, or appends the pair.
    void Set(std::string_view name, std::string_view value);
    // Makes room for n more pairs of together `bytes` text bytes.
    void Reserve(std::size_t n, std::size_t bytes);

    // Calls f(name, value) for every pair in order.
    template <typename F>
    void ForEach(F f) const {
        const int n = Count();
        std::size_t at = 0;
        for (int i = 0; i < n; ++i) {
            std::string_view name;
            std::string_view value;
            at = Decode(at, name, value);
            f(name, value);
        }
    }

  private:
    struct THeader;
    struct TIndex;

    std::size_t Decode(std::size_t at, std::string_view& name, std::string_view& value) const;
    std::size_t OffsetOf(int i) const;
    int SlotOf(std::string_view name, std::size_t& offset) const;
    void Append(std::string_view name, std::string_view value);
    void Rebuild(std::size_t extraBytes, int replaceSlot, std::string_view replacement);
    void IndexIfLarge();
    const char* Bytes() const;
    char* Bytes();

    THeader* block = nullptr;
};
