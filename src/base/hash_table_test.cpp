#include "base/hash_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/fake_host.h"

namespace zs {
namespace {

struct Entry {
    char name[40];
};

TEST(HashTable, BucketCountFromHint) {
    FakeHost fake;
    struct Row {
        unsigned hint, buckets;
    } rows[] = {{0, 32}, {32, 32}, {33, 64}, {512, 512}, {16384, 16384}};
    for (const Row& r : rows) {
        HashTable* t = nullptr;
        ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), r.hint, 4), HASH_OK);
        EXPECT_EQ(t->bucket_count(), r.buckets) << r.hint;
        txt_hash_destroy(t);
    }
    HashTable* t = nullptr;
    EXPECT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 16385, 4), HASH_NO_MEMORY);
    EXPECT_EQ(t, nullptr);
}

// The names a program defines are alike: long runs that differ only in
// their last characters. Every byte must move the bucket, so a run of such
// names uses the buckets evenly.
TEST(HashTable, SimilarNamesSpreadOverEveryBucket) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 512, 32), HASH_OK);
    for (const std::string prefix : {"N", "SOME_LONG_NAME_", "A", "ZZ"}) {
        std::vector<int> per_bucket(t->bucket_count());
        for (int i = 0; i < 4096; ++i)
            ++per_bucket[txt_hash_bucket(*t, prefix + std::to_string(i))];
        // 8 a bucket on average, so hardly a bucket stays empty; the word
        // sum put 4096 such names into a few dozen buckets.
        EXPECT_LE(std::count(per_bucket.begin(), per_bucket.end(), 0), 4) << prefix;
        EXPECT_LE(*std::max_element(per_bucket.begin(), per_bucket.end()), 24) << prefix;
    }
    txt_hash_destroy(t);
}

// A table that outgrows its buckets doubles them: every name stays found
// (entries and their data never move), chains stay short, and removing and
// reusing entries go on as before. With a fixed bucket count this test
// walked chains of thousands of entries at every insert.
TEST(HashTable, GrowsWithItsEntriesAndKeepsEveryLookup) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 512, 32), HASH_OK);
    constexpr int N = 200000;
    std::vector<void*> data(N);
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(txt_hash_insert(*t, "NAME" + std::to_string(i), &data[i]), 0) << i;
    EXPECT_EQ(t->count, static_cast<std::size_t>(N));
    EXPECT_GE(t->bucket_count(), static_cast<unsigned>(N));
    for (int i = 0; i < N; ++i) {
        const std::string name = "NAME" + std::to_string(i);
        ASSERT_EQ(txt_hash_find(*t, name), data[i]) << name;
        ASSERT_STREQ(static_cast<Entry*>(data[i])->name, name.c_str());
    }
    EXPECT_EQ(txt_hash_find(*t, "NAME" + std::to_string(N)), nullptr);
    EXPECT_EQ(txt_hash_insert(*t, "NAME7"), 1);

    std::vector<int> per_bucket(t->bucket_count());
    int visited = 0;
    struct Walk {
        HashTable* table;
        std::vector<int>* per_bucket;
        int* visited;
    } walk{t, &per_bucket, &visited};
    txt_hash_for_each(
        *t,
        [](void* d, void* ctx) {
            auto* w = static_cast<Walk*>(ctx);
            ++(*w->per_bucket)[txt_hash_bucket(*w->table, static_cast<Entry*>(d)->name)];
            ++*w->visited;
            return 0;
        },
        &walk);
    EXPECT_EQ(visited, N);
    EXPECT_LE(*std::max_element(per_bucket.begin(), per_bucket.end()), 16);

    for (int i = 0; i < N; i += 2)
        txt_hash_remove(*t, data[i]);
    EXPECT_EQ(t->count, static_cast<std::size_t>(N / 2));
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(txt_hash_find(*t, "NAME" + std::to_string(i)), i % 2 ? data[i] : nullptr);
    void* reused = nullptr;
    EXPECT_EQ(txt_hash_insert(*t, "NEW", &reused), 0);
    EXPECT_NE(std::find(data.begin(), data.end(), reused), data.end())
        << "a removed entry is reused";
    txt_hash_destroy(t);
    EXPECT_EQ(fake.live_blocks(), 0);
}

// Without memory for a larger bucket array the table keeps the one it has:
// inserting and finding go on.
TEST(HashTable, NoMemoryToGrowKeepsTheBuckets) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 32, 64), HASH_OK);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(txt_hash_insert(*t, "N" + std::to_string(i)), 0);
    fake.fail_allocation_at(1);  // the doubled buckets
    ASSERT_EQ(txt_hash_insert(*t, "N32"), 0);
    fake.fail_allocation_at(0);
    EXPECT_EQ(t->bucket_count(), 32u);
    for (int i = 0; i <= 32; ++i)
        EXPECT_NE(txt_hash_find(*t, "N" + std::to_string(i)), nullptr) << i;
    ASSERT_EQ(txt_hash_insert(*t, "N33"), 0);
    EXPECT_EQ(t->bucket_count(), 64u);
    for (int i = 0; i <= 33; ++i)
        EXPECT_NE(txt_hash_find(*t, "N" + std::to_string(i)), nullptr) << i;
    txt_hash_destroy(t);
    EXPECT_EQ(fake.live_blocks(), 0);
}

TEST(HashTable, InsertFindRemoveReuseAndVisitOrder) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 32, 1), HASH_OK);
    void* a = nullptr;
    EXPECT_EQ(txt_hash_insert(*t, "ALPHA", &a), 0);
    EXPECT_EQ(txt_hash_insert(*t, "ALPHA"), 1);
    EXPECT_EQ(txt_hash_insert(*t, "alpha"), 0) << "case matters";
    EXPECT_EQ(txt_hash_insert(*t, "BETA"), 0);
    EXPECT_EQ(txt_hash_find(*t, "ALPHA"), a);
    EXPECT_STREQ(static_cast<Entry*>(a)->name, "ALPHA");
    EXPECT_EQ(txt_hash_find(*t, "ALPH"), nullptr);

    std::vector<std::string> seen;
    txt_hash_for_each(
        *t,
        [](void* data, void* ctx) {
            static_cast<std::vector<std::string>*>(ctx)->push_back(static_cast<Entry*>(data)->name);
            return 0;
        },
        &seen);
    EXPECT_EQ(seen.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(txt_hash_bucket(*t, seen[i - 1]), txt_hash_bucket(*t, seen[i]));

    txt_hash_remove(*t, a);
    EXPECT_EQ(txt_hash_find(*t, "ALPHA"), nullptr);
    void* again = nullptr;
    EXPECT_EQ(txt_hash_insert(*t, "GAMMA", &again), 0);
    EXPECT_EQ(again, a) << "a removed entry is reused before a new block is taken";
    EXPECT_EQ(txt_hash_for_each(
                  *t, [](void*, void*) { return 7; }, nullptr),
              7);
    txt_hash_destroy(t);
}

// A cleared table holds nothing, finds nothing, and fills again from the
// entries it had, taking no block more.
TEST(HashTable, ClearEmptiesAndReusesTheEntries) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 32, 8), HASH_OK);
    for (int i = 0; i < 40; ++i)  // grown past its first buckets
        ASSERT_EQ(txt_hash_insert(*t, "N" + std::to_string(i)), 0);
    const long blocks = fake.live_blocks();
    txt_hash_clear(*t);
    EXPECT_EQ(t->count, 0u);
    EXPECT_EQ(txt_hash_find(*t, "N1"), nullptr);
    EXPECT_FALSE(txt_hash_may_hold(*t, "N1")) << "the filter is cleared too";
    int visited = 0;
    txt_hash_for_each(
        *t,
        [](void*, void* n) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &visited);
    EXPECT_EQ(visited, 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(txt_hash_insert(*t, "M" + std::to_string(i)), 0);
    EXPECT_EQ(fake.live_blocks(), blocks);
    EXPECT_NE(txt_hash_find(*t, "M39"), nullptr);
    EXPECT_EQ(txt_hash_find(*t, "N39"), nullptr);
    txt_hash_destroy(t);
    EXPECT_EQ(fake.live_blocks(), 0);
}

// The lookup passes over names by their first byte and length before it
// hashes them; every name that was inserted must still be found.
TEST(HashTable, FindsEveryInsertedNameWhateverItsFirstByteAndLength) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 32, 4), HASH_OK);
    const std::string names[] = {"",
                                 "A",
                                 "\x7F",
                                 "\x80Z",
                                 "\xFF",
                                 "B23456789012345678901234567890123",
                                 std::string(39, 'C')};
    for (const std::string& n : names)
        ASSERT_EQ(txt_hash_insert(*t, n), 0) << n;
    for (const std::string& n : names)
        EXPECT_NE(txt_hash_find(*t, n), nullptr) << n;
    EXPECT_EQ(txt_hash_find(*t, "D"), nullptr);
    EXPECT_EQ(txt_hash_find(*t, "AB"), nullptr);
    EXPECT_EQ(txt_hash_find(*t, "B2345678901234567890123456789012"), nullptr);
    // The filter holds first byte and length as a pair: 'A' stands at length
    // 1 and a name of length 2 was inserted, but no "A?" was.
    EXPECT_TRUE(txt_hash_may_hold(*t, "A"));
    EXPECT_FALSE(txt_hash_may_hold(*t, "AB"));

    // Removing an entry leaves a neighbour of the same first byte and length.
    ASSERT_EQ(txt_hash_insert(*t, "AX"), 0);
    ASSERT_EQ(txt_hash_insert(*t, "AY"), 0);
    txt_hash_remove(*t, txt_hash_find(*t, "AX"));
    EXPECT_EQ(txt_hash_find(*t, "AX"), nullptr);
    EXPECT_NE(txt_hash_find(*t, "AY"), nullptr);
    txt_hash_destroy(t);
}

// Only buckets that have held an entry are set up and walked; a walk must
// still meet every entry once, bucket by bucket, over a table of many
// words of buckets, also while it removes the entries it is given.
TEST(HashTable, WalksEveryEntryOfAWideTableOnceInBucketOrder) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 512, 32), HASH_OK);
    EXPECT_EQ(txt_hash_for_each(
                  *t, [](void*, void*) { return 1; }, nullptr),
              0);
    std::set<std::string> names;
    for (int i = 0; i < 300; i += 3)
        names.insert("N" + std::to_string(i));
    for (const std::string& n : names)
        ASSERT_EQ(txt_hash_insert(*t, n), 0);

    struct Walk {
        HashTable* table;
        std::vector<std::string> seen;
        bool remove_odd;
    };
    auto visit = [](void* data, void* ctx) {
        auto* w = static_cast<Walk*>(ctx);
        std::string name = static_cast<Entry*>(data)->name;
        w->seen.push_back(name);
        if (w->remove_odd && (name.back() - '0') % 2 == 1)
            txt_hash_remove(*w->table, data);
        return 0;
    };
    Walk first{t, {}, true};
    txt_hash_for_each(*t, visit, &first);
    EXPECT_EQ(std::set<std::string>(first.seen.begin(), first.seen.end()), names);
    EXPECT_EQ(first.seen.size(), names.size());
    for (std::size_t i = 1; i < first.seen.size(); ++i)
        EXPECT_LE(txt_hash_bucket(*t, first.seen[i - 1]), txt_hash_bucket(*t, first.seen[i]));

    Walk second{t, {}, false};
    txt_hash_for_each(*t, visit, &second);
    for (const std::string& n : names) {
        bool odd = (n.back() - '0') % 2 == 1;
        EXPECT_EQ(std::count(second.seen.begin(), second.seen.end(), n), odd ? 0 : 1) << n;
        EXPECT_EQ(txt_hash_find(*t, n) != nullptr, !odd) << n;
    }
    txt_hash_destroy(t);
}

TEST(HashTable, NoMemoryForABlock) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 32, 1), HASH_OK);
    fake.fail_allocation_at(1);
    EXPECT_EQ(txt_hash_insert(*t, "X"), HASH_NO_MEMORY);
    EXPECT_EQ(txt_hash_find(*t, "X"), nullptr);
    fake.fail_allocation_at(0);
    EXPECT_EQ(txt_hash_insert(*t, "X"), 0);
    txt_hash_destroy(t);
}

}  // namespace
}  // namespace zs
