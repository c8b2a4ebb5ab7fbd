// Named entries in circular doubly linked bucket lists. Entry blocks come
// from the host's heap, a block at a time, and removed entries are kept on
// a free list, so defining and removing short-lived entries costs no heap
// traffic once a block exists. Growing relinks every entry into a bucket
// array twice as large; entries themselves never move.
#include "base/hash_table.h"

#include <bit>
#include <cstring>
#include <new>

#include "base/text.h"
#include "platform/host.h"

namespace zs {

namespace {

void anchor_init(HashLink& anchor) {
    anchor.next = anchor.prev = &anchor;
}

void link_append(HashLink& anchor, HashLink* link) {
    link->prev = anchor.prev;
    link->next = &anchor;
    anchor.prev->next = link;
    anchor.prev = link;
}

void link_unlink(HashLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
}

char* data_of(HashLink* entry) {
    return reinterpret_cast<char*>(entry + 1);
}
HashLink* entry_of(void* data) {
    return static_cast<HashLink*>(data) - 1;
}

// Each block starts with its own link in the block list, then the entries.
bool add_block(HashTable& table) {
    std::size_t bytes = sizeof(HashLink) + table.entry_size * table.entries_per_block;
    auto* block = static_cast<char*>(table.host->allocate(bytes));
    if (block == nullptr)
        return false;
    link_append(table.blocks, reinterpret_cast<HashLink*>(block));
    char* entries = block + sizeof(HashLink);
    for (unsigned i = 0; i < table.entries_per_block; ++i)
        link_append(table.free_entries,
                    reinterpret_cast<HashLink*>(entries + i * table.entry_size));
    return true;
}

}  // namespace

int txt_hash_create(Host& host, HashTable** table, std::size_t data_size, unsigned bucket_hint,
                    unsigned entries_per_block) {
    *table = nullptr;
    if (bucket_hint > HASH_MAX_BUCKETS)
        return HASH_NO_MEMORY;
    unsigned count = 32;
    while (count < bucket_hint)
        count <<= 1;
    // The table, its bucket anchors and the bits of the used buckets are one
    // heap block.
    const std::size_t words = (count + 63) / 64;
    void* raw =
        host.allocate(sizeof(HashTable) + count * sizeof(HashLink) + words * sizeof(std::uint64_t));
    if (raw == nullptr)
        return HASH_NO_MEMORY;
    auto* t = new (raw) HashTable;
    t->host = &host;
    t->buckets = reinterpret_cast<HashLink*>(static_cast<char*>(raw) + sizeof(HashTable));
    t->used_buckets = reinterpret_cast<std::uint64_t*>(t->buckets + count);
    std::memset(t->used_buckets, 0, words * sizeof(std::uint64_t));
    anchor_init(t->free_entries);
    anchor_init(t->blocks);
    // Entries are aligned for pointers so any data record can live in them.
    std::size_t align = alignof(std::max_align_t);
    t->data_size = data_size;
    t->entry_size = (sizeof(HashLink) + data_size + align - 1) / align * align;
    t->bucket_mask = count - 1;
    t->entries_per_block = entries_per_block == 0 ? 1 : entries_per_block;
    *table = t;
    return HASH_OK;
}

// FNV-1a over the name, its bits then mixed (the finalizer of MurmurHash3)
// so that the low bits the mask keeps depend on every byte: names that
// differ only in their last digits spread over all buckets.
unsigned txt_hash_bucket(const HashTable& table, std::string_view name) {
    std::uint32_t h = txt_hash(name.substr(0, table.data_size));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & table.bucket_mask;
}

namespace {

std::uint32_t length_bit(std::size_t length) {
    return std::uint32_t{1} << (length < 31 ? length : 31);
}

// Notes the name as stored: a name longer than the data is kept cut, and
// the cut text is what a lookup can match.
void note_name(HashTable& table, std::string_view name) {
    name = name.substr(0, table.data_size);
    const auto b = name.empty() ? 0u : static_cast<unsigned char>(name[0]);
    table.lengths_by_first[b] |= length_bit(name.size());
}

bool bucket_used(const HashTable& table, unsigned b) {
    return (table.used_buckets[b / 64] >> (b % 64) & 1) != 0;
}

// The anchor of bucket `b`, set up on its first use.
HashLink& use_bucket(HashTable& table, unsigned b) {
    if (!bucket_used(table, b)) {
        anchor_init(table.buckets[b]);
        table.used_buckets[b / 64] |= std::uint64_t{1} << (b % 64);
    }
    return table.buckets[b];
}

// The name an entry holds (cut to the data size when it filled it).
std::string_view stored_name(const HashTable& table, HashLink* entry) {
    const char* d = data_of(entry);
    const void* nul = std::memchr(d, '\0', table.data_size);
    return std::string_view(d, nul == nullptr
                                   ? table.data_size
                                   : static_cast<std::size_t>(static_cast<const char*>(nul) - d));
}

// Doubles the bucket array and relinks every entry into it. Without memory
// the table stays as it is: only slower.
void grow(HashTable& table) {
    const unsigned count = table.bucket_count() * 2;
    if (count == 0)
        return;  // the mask cannot widen any further
    const std::size_t words = (count + 63) / 64;
    void* block = table.host->allocate(count * sizeof(HashLink) + words * sizeof(std::uint64_t));
    if (block == nullptr)
        return;
    HashLink* old_buckets = table.buckets;
    std::uint64_t* old_used = table.used_buckets;
    void* old_block = table.grown_buckets;
    const unsigned old_count = table.bucket_count();

    table.buckets = static_cast<HashLink*>(block);
    table.used_buckets = reinterpret_cast<std::uint64_t*>(table.buckets + count);
    std::memset(table.used_buckets, 0, words * sizeof(std::uint64_t));
    table.grown_buckets = block;
    table.bucket_mask = count - 1;
    for (unsigned b = 0; b < old_count; ++b) {
        if ((old_used[b / 64] >> (b % 64) & 1) == 0)
            continue;
        HashLink& anchor = old_buckets[b];
        for (HashLink* e = anchor.next; e != &anchor;) {
            HashLink* next = e->next;
            link_append(use_bucket(table, txt_hash_bucket(table, stored_name(table, e))), e);
            e = next;
        }
    }
    table.host->release_if(old_block);
}

bool name_equals(const char* data, std::size_t data_size, std::string_view name) {
    if (name.size() > data_size)
        return false;
    if (std::memcmp(data, name.data(), name.size()) != 0)
        return false;
    return name.size() == data_size || data[name.size()] == '\0';
}

// The entry of the name in its bucket `b`, or null.
char* find_in_bucket(const HashTable& table, unsigned b, std::string_view name) {
    if (!bucket_used(table, b))
        return nullptr;
    HashLink& anchor = table.buckets[b];
    for (HashLink* e = anchor.next; e != &anchor; e = e->next)
        if (name_equals(data_of(e), table.data_size, name))
            return data_of(e);
    return nullptr;
}

}  // namespace

// A name the table cannot hold costs no hash.
void* txt_hash_find(const HashTable& table, std::string_view name) {
    if (!txt_hash_may_hold(table, name))
        return nullptr;
    return find_in_bucket(table, txt_hash_bucket(table, name), name);
}

// The bucket is found once for the lookup and the insertion, and again
// only when the table grows in between.
int txt_hash_insert(HashTable& table, std::string_view name, void** data) {
    unsigned b = txt_hash_bucket(table, name);
    if (char* found = txt_hash_may_hold(table, name) ? find_in_bucket(table, b, name) : nullptr) {
        if (data != nullptr)
            *data = found;
        return 1;
    }
    if (table.free_entries.next == &table.free_entries && !add_block(table))
        return HASH_NO_MEMORY;
    if (table.count >= table.bucket_count()) {
        grow(table);
        b = txt_hash_bucket(table, name);
    }
    HashLink* entry = table.free_entries.next;
    link_unlink(entry);
    ++table.count;
    link_append(use_bucket(table, b), entry);
    note_name(table, name);
    char* d = data_of(entry);
    std::memset(d, 0, table.data_size);
    std::memcpy(d, name.data(), std::min(name.size(), table.data_size));
    if (data != nullptr)
        *data = d;
    return 0;
}

void txt_hash_remove(HashTable& table, void* data) {
    HashLink* entry = entry_of(data);
    link_unlink(entry);
    link_append(table.free_entries, entry);
    --table.count;
}

// The used buckets in index order, found a word of bits at a time.
int txt_hash_for_each(HashTable& table, int (*fn)(void* data, void* context), void* context) {
    const unsigned words = (table.bucket_count() + 63) / 64;
    for (unsigned w = 0; w < words; ++w) {
        for (std::uint64_t bits = table.used_buckets[w]; bits != 0; bits &= bits - 1) {
            const unsigned b = w * 64 + static_cast<unsigned>(std::countr_zero(bits));
            HashLink& anchor = table.buckets[b];
            for (HashLink* e = anchor.next; e != &anchor;) {
                HashLink* next = e->next;  // the function may remove the entry
                if (int r = fn(data_of(e), context))
                    return r;
                e = next;
            }
        }
    }
    return 0;
}

void txt_hash_clear(HashTable& table) {
    const unsigned words = (table.bucket_count() + 63) / 64;
    for (unsigned w = 0; w < words; ++w) {
        for (std::uint64_t bits = table.used_buckets[w]; bits != 0; bits &= bits - 1) {
            HashLink& anchor =
                table.buckets[w * 64 + static_cast<unsigned>(std::countr_zero(bits))];
            for (HashLink* e = anchor.next; e != &anchor;) {
                HashLink* next = e->next;
                link_append(table.free_entries, e);
                e = next;
            }
        }
        table.used_buckets[w] = 0;
    }
    table.count = 0;
    std::memset(table.lengths_by_first, 0, sizeof table.lengths_by_first);
}

void txt_hash_destroy(HashTable* table) {
    if (table == nullptr)
        return;
    for (HashLink* b = table->blocks.next; b != &table->blocks;) {
        HashLink* next = b->next;
        table->host->release(b);
        b = next;
    }
    Host& host = *table->host;
    host.release_if(table->grown_buckets);
    table->~HashTable();
    host.release(table);
}

}  // namespace zs
