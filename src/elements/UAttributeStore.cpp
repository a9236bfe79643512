/*
 * Keeps an element's attribute pairs packed in one malloc'd block: a THeader followed by the pair
 * bytes, each pair being a varint name length, the name, a varint value length and the value.
 * Reads decode from the start of the bytes, or go through a TIndex of offsets and a name hash once
 * more than kIndexThreshold pairs exist. Set overwrites an equal-length value in place, appends a
 * new pair after growing the block with realloc, or copies every pair into a fresh block through
 * Rebuild. Growth and rebuilding both move the bytes, so views handed out earlier stop being
 * valid.
 */
#include "UAttributeStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

// Sits directly before the pair bytes in the same allocation, and Bytes() is the address just past
// it; count and used match the pairs written, and capacity is never below used.
struct TAttributeStore::THeader {
    std::uint32_t count;
    std::uint32_t used;      // bytes of the pairs
    std::uint32_t capacity;  // bytes the block has room for after the header
    std::uint32_t spare;
    // Null until IndexIfLarge builds it; the destructor and Rebuild delete it together with the
    // block.
    TIndex* index;  // only for elements with very many attributes
};

// Elements with very many attributes (only damaged or generated files have
// them) get their pairs' offsets and a hash of their names, so that reading
// and walking them stays linear.
struct TAttributeStore::TIndex {
    // offsets[i] is where pair i starts in the bytes; slots maps each name to its pair number.
    std::vector<std::uint32_t> offsets;
    std::unordered_map<std::string, int> slots;
};

namespace {

// The test in IndexIfLarge is count greater than this, so indexing begins with the 33rd pair.
constexpr std::uint32_t kIndexThreshold = 32;

// Size of n in the 7-bits-per-byte length code: 127 takes 1 byte, 128 takes 2, 300 takes 2.
std::size_t LengthSize(std::size_t n) {
    std::size_t size = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++size;
    }
    return size;
}

// Writes the low 7 bits first and sets the top bit on every byte but the last, so 300 becomes 0xAC
// 0x02; the caller must have room for LengthSize(n) bytes.
char* PutLength(char* p, std::size_t n) {
    while (n >= 0x80) {
        *p++ = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *p++ = static_cast<char>(n);
    return p;
}

// Reverses PutLength and moves at past the code: 0xAC gives 44 and continues, then 0x02 adds 2
// shifted by 7, for 300 in all. The bytes must have been written by PutLength.
std::size_t GetLength(const char* bytes, std::size_t& at) {
    std::size_t n = 0;
    int shift = 0;
    while (true) {
        const auto c = static_cast<unsigned char>(bytes[at++]);
        n |= static_cast<std::size_t>(c & 0x7F) << shift;
        if ((c & 0x80) == 0)
            return n;
        shift += 7;
    }
}

// A 5-byte name with a 3-byte value takes 1 + 5 + 1 + 3 = 10 bytes.
std::size_t PairSize(std::string_view name, std::string_view value) {
    return LengthSize(name.size()) + name.size() + LengthSize(value.size()) + value.size();
}

char* PutPair(char* p, std::string_view name, std::string_view value) {
    p = PutLength(p, name.size());
    std::memcpy(p, name.data(), name.size());
    p = PutLength(p + name.size(), value.size());
    std::memcpy(p, value.data(), value.size());
    return p + value.size();
}

// Every size stored in the 32-bit header fields passes through here, so an oversized store throws
// length_error instead of being narrowed.
std::uint32_t CheckedSize(std::size_t n) {
    if (n > 0xFFFFFFF0u)
        throw std::length_error("attributes of one element too long");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

TAttributeStore::~TAttributeStore() {
    if (block != nullptr) {
        delete block->index;
        std::free(block);
    }
}

const char* TAttributeStore::Bytes() const {
    return reinterpret_cast<const char*>(block + 1);
}

char* TAttributeStore::Bytes() {
    return reinterpret_cast<char*>(block + 1);
}

int TAttributeStore::Count() const {
    return block == nullptr ? 0 : static_cast<int>(block->count);
}

std::size_t TAttributeStore::Decode(std::size_t at, std::string_view& name, std::string_view& value) const {
    const char* bytes = Bytes();
    const std::size_t nameLength = GetLength(bytes, at);
    name = std::string_view(bytes + at, nameLength);
    at += nameLength;
    const std::size_t valueLength = GetLength(bytes, at);
    value = std::string_view(bytes + at, valueLength);
    return at + valueLength;
}

// An index makes this one lookup. Without one it decodes the i pairs before slot i, so walking all
// pairs by number costs quadratic time below the threshold.
std::size_t TAttributeStore::OffsetOf(int i) const {
    if (block->index != nullptr)
        return block->index->offsets[static_cast<std::size_t>(i)];
    std::size_t at = 0;
    std::string_view name;
    std::string_view value;
    for (int k = 0; k < i; ++k) at = Decode(at, name, value);
    return at;
}

std::string_view TAttributeStore::NameAt(int i) const {
    std::string_view name;
    std::string_view value;
    Decode(OffsetOf(i), name, value);
    return name;
}

std::string_view TAttributeStore::ValueAt(int i) const {
    std::string_view name;
    std::string_view value;
    Decode(OffsetOf(i), name, value);
    return value;
}

// Returns the pair number and sets offset to the pair's start, or returns -1 and leaves offset
// untouched. The hash path builds a std::string key for each lookup, and the linear path compares
// the decoded names in order.
int TAttributeStore::SlotOf(std::string_view name, std::size_t& offset) const {
    if (block == nullptr)
        return -1;
    if (block->index != nullptr) {
        const auto it = block->index->slots.find(std::string(name));
        if (it == block->index->slots.end())
            return -1;
        offset = block->index->offsets[static_cast<std::size_t>(it->second)];
        return it->second;
    }
    std::size_t at = 0;
    for (int i = 0; i < static_cast<int>(block->count); ++i) {
        std::string_view n;
        std::string_view v;
        const std::size_t next = Decode(at, n, v);
        if (n == name) {
            offset = at;
            return i;
        }
        at = next;
    }
    return -1;
}

bool TAttributeStore::Find(std::string_view name, std::string_view& value) const {
    std::size_t offset = 0;
    if (SlotOf(name, offset) < 0)
        return false;
    std::string_view n;
    Decode(offset, n, value);
    return true;
}

void TAttributeStore::Reserve(std::size_t n, std::size_t bytes) {
    // Lengths below 128 take one byte each.
    const std::size_t wanted = (block == nullptr ? 0 : block->used) + bytes + 2 * n;
    if (block != nullptr && wanted <= block->capacity)
        return;
    const std::uint32_t capacity = CheckedSize(wanted);
    auto* grown = static_cast<THeader*>(std::realloc(block, sizeof(THeader) + capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    // realloc of a null pointer allocates fresh, so a first block gets a zeroed header here; an
    // existing header is carried over with the bytes.
    if (block == nullptr)
        *grown = THeader{0, 0, 0, 0, nullptr};
    block = grown;
    // Capacity becomes exactly wanted, with no slack; Append adds its own margin.
    block->capacity = capacity;
}

void TAttributeStore::Append(std::string_view name, std::string_view value) {
    const std::size_t size = PairSize(name, value);
    const std::size_t used = block == nullptr ? 0 : block->used;
    if (block == nullptr || used + size > block->capacity) {
        // Grow by half again, so that appending one by one stays linear.
        const std::size_t room = block == nullptr ? 0 : block->capacity - used;
        // Worked: capacity 40, used 30 and a 20-byte pair give room 10, and Reserve receives
        // max(20, 25) + 10 = 35 more than used, so the new capacity is 65, the old one plus half
        // of used + size.
        Reserve(0, std::max(size, (used + size) / 2) + room);
    }
    PutPair(Bytes() + used, name, value);
    block->used = CheckedSize(used + size);
    ++block->count;
    // Set calls Append only after SlotOf has found no such name, so this insert never meets an
    // existing key.
    if (block->index != nullptr) {
        block->index->offsets.push_back(static_cast<std::uint32_t>(used));
        block->index->slots.emplace(std::string(name), static_cast<int>(block->count) - 1);
    } else {
        IndexIfLarge();
    }
}

// Copies every pair into a new block of exactly the needed size plus extraBytes, with replacement
// in place of the value of pair replaceSlot (-1 replaces none). The first pass measures and the
// second writes; both read the old block, which is freed only afterwards.
void TAttributeStore::Rebuild(std::size_t extraBytes, int replaceSlot, std::string_view replacement) {
    std::size_t size = 0;
    int i = 0;
    ForEach([&](std::string_view name, std::string_view value) {
        size += PairSize(name, i++ == replaceSlot ? replacement : value);
    });
    const std::uint32_t capacity = CheckedSize(size + extraBytes);
    auto* fresh = static_cast<THeader*>(std::malloc(sizeof(THeader) + capacity));
    if (fresh == nullptr)
        throw std::bad_alloc();
    *fresh = THeader{block->count, CheckedSize(size), capacity, 0, nullptr};
    char* p = reinterpret_cast<char*>(fresh + 1);
    i = 0;
    ForEach([&](std::string_view name, std::string_view value) {
        p = PutPair(p, name, i++ == replaceSlot ? replacement : value);
    });
    delete block->index;
    std::free(block);
    block = fresh;
    // The old index went with the old block, so a store that is still large gets a new one.
    IndexIfLarge();
}

void TAttributeStore::Set(std::string_view name, std::string_view value) {
    std::size_t offset = 0;
    const int slot = SlotOf(name, offset);
    if (slot < 0) {
        Append(name, value);
        return;
    }
    std::string_view n;
    std::string_view old;
    Decode(offset, n, old);
    // An equal length keeps every offset and the index valid, so the bytes are overwritten in
    // place, and memmove allows the source to overlap them.
    if (old.size() == value.size()) {
        std::memmove(Bytes() + (old.data() - Bytes()), value.data(), value.size());
        return;
    }
    // The value may view this very block; the copy keeps it alive.
    const std::string copy(value);
    Rebuild(0, slot, copy);
}

// Runs once the count passes the threshold; after that Append keeps the index current and Rebuild
// recreates it.
void TAttributeStore::IndexIfLarge() {
    if (block == nullptr || block->count <= kIndexThreshold || block->index != nullptr)
        return;
    auto index = std::make_unique<TIndex>();
    std::size_t at = 0;
    for (int i = 0; i < static_cast<int>(block->count); ++i) {
        std::string_view name;
        std::string_view value;
        index->offsets.push_back(static_cast<std::uint32_t>(at));
        at = Decode(at, name, value);
        index->slots.emplace(std::string(name), i);
    }
    block->index = index.release();
}
