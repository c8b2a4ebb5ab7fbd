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

TEST(HashTable, BucketFunctionIsTheWordSumTimes59000) {
    FakeHost fake;
    HashTable* t = nullptr;
    ASSERT_EQ(txt_hash_create(fake, &t, sizeof(Entry), 512, 32), HASH_OK);
    // "AB" is the word 0x4142; for up to 8192 buckets the index is the sum
    // times 7375 modulo the bucket count.
    EXPECT_EQ(txt_hash_bucket(*t, "AB"), (0x4142u * 7375u) % 512u);
    // "ABC": 0x4142 + 0x4300.
    EXPECT_EQ(txt_hash_bucket(*t, "ABC"), ((0x4142u + 0x4300u) & 0xFFFF) * 7375u % 512u);
    // A second character above 0x7F is sign-extended: the high byte is 0xFF.
    EXPECT_EQ(txt_hash_bucket(*t, "A\xE9"), (0xFFE9u * 7375u) % 512u);
    txt_hash_destroy(t);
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
