// A table of named entries with fixed-size data, as the preprocessor keeps
// its macros. Entries live in blocks taken from the host's heap and are
// never moved, so a pointer to an entry's data stays valid while the entry
// is in use; removed entries go to a free list and are reused. The bucket
// array doubles whenever the table holds more entries than buckets, and
// the bucket of a name comes from a hash of all its bytes, so a lookup
// stays constant-time however many names the table holds. No result
// depends on which bucket a name lands in: only `txt_hash_for_each` sees
// the bucket order, and its users do not depend on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zs {

class Host;

/// Status of a successful table operation (the preprocessor's PP_OK).
inline constexpr int HASH_OK = -2;
/// Status when the heap is exhausted (the preprocessor's -10109).
inline constexpr int HASH_NO_MEMORY = -10109;
/// Largest bucket hint accepted by `txt_hash_create` (the table grows past
/// it on its own).
inline constexpr unsigned HASH_MAX_BUCKETS = 16384;

/// An entry: two links, then the data, whose first member is the name.
struct HashLink {
    HashLink* next;
    HashLink* prev;
};

struct HashTable {
    Host* host = nullptr;         // whose heap holds the table and its blocks
    HashLink* buckets = nullptr;  // bucket anchors, valid where `used_buckets` says so
    // One bit per bucket, set once the bucket has held an entry. Only those
    // anchors are set up and visited, so making, walking and releasing a
    // table of a few entries costs nothing per bucket (a preprocessor opens
    // one table of 512 buckets for every file it reads).
    std::uint64_t* used_buckets = nullptr;
    // The first bucket array is carved with the table; a grown one is a
    // heap block of its own, released when it is replaced.
    void* grown_buckets = nullptr;
    std::size_t count = 0;       // entries in use
    HashLink free_entries{};     // anchor of the entries not in use
    HashLink blocks{};           // anchor of the allocated blocks
    std::size_t entry_size = 0;  // links + data
    std::size_t data_size = 0;
    unsigned bucket_mask = 0;
    unsigned entries_per_block = 0;
    // A filter over every name ever inserted: for each first byte, a bit per
    // length (31 standing for all longer ones). Bits are never cleared (but
    // by txt_hash_clear), so a clear bit proves a name absent without
    // hashing it; most lookups are of names that were never inserted, and
    // the pair tells far more of them apart than the byte and the length
    // each on its own.
    std::uint32_t lengths_by_first[256] = {};
    unsigned bucket_count() const { return bucket_mask + 1; }
};

/// Creates a table whose bucket count is the smallest power of two that is
/// at least `bucket_hint` and at least 32. Returns HASH_OK, or
/// HASH_NO_MEMORY (hint above 16384, or no memory; `*table` then null).
int txt_hash_create(Host& host, HashTable** table, std::size_t data_size, unsigned bucket_hint,
                    unsigned entries_per_block);
/// False when no entry can be named `name` (see HashTable::lengths_by_first):
/// a test cheap enough to make, inline, before every lookup of a name that
/// is rarely in the table.
inline bool txt_hash_may_hold(const HashTable& table, std::string_view name) {
    const std::size_t length = name.size() < 31 ? name.size() : 31;
    const auto b = name.empty() ? 0u : static_cast<unsigned char>(name[0]);
    return (table.lengths_by_first[b] >> length & 1) != 0;
}
/// The bucket index of a name (its bytes as far as an entry keeps them).
unsigned txt_hash_bucket(const HashTable& table, std::string_view name);
/// The data of the entry named `name` (names compared exactly), or null.
void* txt_hash_find(const HashTable& table, std::string_view name);
/// Inserts `name`: 1 if present already, 0 when inserted (`*data` then
/// points at the new entry's data, name copied, rest NUL), or
/// HASH_NO_MEMORY. Doubles the buckets once the entries outnumber them;
/// without memory for that the table keeps its buckets (and every entry).
int txt_hash_insert(HashTable& table, std::string_view name, void** data = nullptr);
/// Takes the entry whose data is `data` out of its bucket onto the free list.
void txt_hash_remove(HashTable& table, void* data);
/// Calls `fn(data, context)` for each entry, bucket by bucket and along each
/// list, until a call returns non-zero; returns that value, or 0.
int txt_hash_for_each(HashTable& table, int (*fn)(void* data, void* context), void* context);
/// Takes every entry out, as a table just made holds none (the filter
/// too); the blocks and the buckets stay for the entries to come.
void txt_hash_clear(HashTable& table);
/// Releases every block and the table.
void txt_hash_destroy(HashTable* table);

}  // namespace zs
