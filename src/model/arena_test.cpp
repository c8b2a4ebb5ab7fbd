#include "model/arena.h"

#include <gtest/gtest.h>

#include "platform/fake_host.h"

namespace zs {
namespace {

// Counts live heap blocks and refuses allocations once `refuse` is set.
struct CountingHost : FakeHost {
    int live = 0;
    bool refuse = false;
    void* allocate(std::size_t size) override {
        if (refuse)
            return nullptr;
        ++live;
        return FakeHost::allocate(size);
    }
    void release(void* block) override {
        --live;
        FakeHost::release(block);
    }
};

class ArenaTest : public ::testing::Test {
  protected:
    FakeHost fake;
};

char* room_of(const ArenaBlock* block) {
    return reinterpret_cast<char*>(const_cast<ArenaBlock*>(block) + 1);
}

TEST_F(ArenaTest, NewArenaHasNoBlockAndRefusesTinyBlockSizes) {
    EXPECT_EQ(mdl_arena_new(fake, 0), nullptr);
    EXPECT_EQ(mdl_arena_new(fake, 1), nullptr);
    Arena* arena = mdl_arena_new(fake, 2);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->first_block, nullptr);
    EXPECT_EQ(arena->last_block, nullptr);
    EXPECT_EQ(arena->free_position, nullptr);
    EXPECT_EQ(arena->block_end, nullptr);
    EXPECT_EQ(arena->previous_free, nullptr);
    EXPECT_EQ(arena->previous_room, 0);
    EXPECT_EQ(arena->block_size, 2);
    mdl_arena_free(arena);
    mdl_arena_free(nullptr);
    EXPECT_EQ(fake.live_blocks(), 0);
}

TEST_F(ArenaTest, ZeroOrOversizedRequestsCreateNoBlock) {
    Arena* arena = mdl_arena_new(fake, ARENA_BLOCK_SIZE);
    EXPECT_EQ(mdl_arena_alloc(arena, 0), nullptr);
    EXPECT_EQ(mdl_arena_alloc(arena, ARENA_BLOCK_SIZE + 1), nullptr);
    EXPECT_EQ(arena->first_block, nullptr);
    void* whole = mdl_arena_alloc(arena, ARENA_BLOCK_SIZE);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole, room_of(arena->first_block));
    EXPECT_EQ(arena->free_position, arena->block_end) << "a whole-block request fills it";
    mdl_arena_free(arena);
    EXPECT_EQ(fake.live_blocks(), 0);
}

// The remainder of the block before the newest is used before a new block
// is taken, and given up when a further block comes.
TEST_F(ArenaTest, CarvesFromNewestThenPreviousRemainder) {
    Arena* arena = mdl_arena_new(fake, ARENA_BLOCK_SIZE);
    char* a = static_cast<char*>(mdl_arena_alloc(arena, 1000));
    ArenaBlock* first = arena->first_block;
    EXPECT_EQ(a, room_of(first));

    char* b = static_cast<char*>(mdl_arena_alloc(arena, 1010));
    ArenaBlock* second = arena->last_block;
    ASSERT_NE(second, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(b, room_of(second));

    EXPECT_EQ(mdl_arena_alloc(arena, 20), room_of(first) + 1000) << "24 bytes left in block 1";
    EXPECT_EQ(mdl_arena_alloc(arena, 10), room_of(second) + 1010) << "14 bytes left in block 2";

    char* c = static_cast<char*>(mdl_arena_alloc(arena, 20));
    ArenaBlock* third = arena->last_block;
    ASSERT_NE(third, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(third->next, nullptr);
    EXPECT_EQ(c, room_of(third));

    // Fill the third block: a 4-byte request then comes from block 2's last
    // 4 bytes, and block 1's last 4 bytes are never handed out again.
    EXPECT_EQ(mdl_arena_alloc(arena, 1004), room_of(third) + 20);
    EXPECT_EQ(mdl_arena_alloc(arena, 4), room_of(second) + 1020);
    EXPECT_EQ(fake.live_blocks(), 4);
    char* d = static_cast<char*>(mdl_arena_alloc(arena, 4));
    EXPECT_EQ(d, room_of(arena->last_block)) << "a fourth block, not block 1's remainder";
    mdl_arena_free(arena);
    EXPECT_EQ(fake.live_blocks(), 0);
}

TEST_F(ArenaTest, FailedBlockLeavesTheArenaUsable) {
    Arena* arena = mdl_arena_new(fake, ARENA_BLOCK_SIZE);
    fake.fail_allocation_at(1);
    EXPECT_EQ(mdl_arena_alloc(arena, 8), nullptr);
    EXPECT_EQ(arena->first_block, nullptr);

    mdl_arena_alloc(arena, 1000);
    mdl_arena_alloc(arena, 1010);
    Arena before = *arena;
    fake.fail_allocation_at(1);
    EXPECT_EQ(mdl_arena_alloc(arena, 100), nullptr);
    EXPECT_EQ(arena->free_position, before.free_position);
    EXPECT_EQ(arena->previous_free, before.previous_free);
    EXPECT_EQ(arena->last_block, before.last_block);
    EXPECT_NE(mdl_arena_alloc(arena, 24), nullptr) << "the old remainders still serve";
    mdl_arena_free(arena);
    EXPECT_EQ(fake.live_blocks(), 0);
}

// Each block has twice the room of the one before, up to the block size,
// and never less than the request that takes it.
TEST_F(ArenaTest, BlocksGrowFromTheFirstRoomToTheBlockSize) {
    Arena* arena = mdl_arena_new(fake, ARENA_BLOCK_SIZE, 128);
    auto room = [&] { return arena->block_end - room_of(arena->last_block); };
    const struct {
        std::uint16_t request;
        long room;
        int blocks;  // with the Arena record
    } steps[] = {
        {100, 128, 2},  // the first block
        {100, 256, 3},  // 28 bytes left in the first
        {20, 256, 3},   // the newest block first
        {130, 256, 3},  // 6 bytes left in it
        {20, 256, 3},   // then the first block's remainder
        {200, 512, 4}, {300, 512, 4}, {600, 1024, 5}, {1000, 1024, 6}, {1024, 1024, 7},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.request);
        ASSERT_NE(mdl_arena_alloc(arena, step.request), nullptr);
        EXPECT_EQ(room(), step.room);
        EXPECT_EQ(fake.live_blocks(), step.blocks);
    }
    mdl_arena_free(arena);
    EXPECT_EQ(fake.live_blocks(), 0);

    Arena* big_first = mdl_arena_new(fake, ARENA_BLOCK_SIZE, 64);
    mdl_arena_alloc(big_first, 200);
    EXPECT_EQ(big_first->block_end - room_of(big_first->first_block), 200);
    mdl_arena_free(big_first);
}

// Resetting keeps the first block, empty, and releases the others.
TEST_F(ArenaTest, ResetKeepsOnlyTheFirstBlock) {
    Arena* arena = mdl_arena_new(fake, ARENA_BLOCK_SIZE, 256);
    mdl_arena_reset(arena);  // no block yet: nothing to do
    EXPECT_EQ(arena->first_block, nullptr);
    char* first = static_cast<char*>(mdl_arena_alloc(arena, 200));
    mdl_arena_alloc(arena, 500);
    mdl_arena_alloc(arena, 900);
    EXPECT_EQ(fake.live_blocks(), 4);
    mdl_arena_reset(arena);
    EXPECT_EQ(fake.live_blocks(), 2);
    EXPECT_EQ(mdl_arena_alloc(arena, 256), first) << "the first block is whole again";
    EXPECT_NE(mdl_arena_alloc(arena, 8), nullptr);
    EXPECT_EQ(arena->last_block->next, nullptr);
    EXPECT_EQ(fake.live_blocks(), 3) << "a second block of twice the room";
    mdl_arena_free(arena);
    EXPECT_EQ(fake.live_blocks(), 0);
}

// An Arena placed in memory of its caller carves its first block there and
// takes heap blocks only beyond it; freeing releases only those.
TEST_F(ArenaTest, APlacedArenaUsesItsOwnFirstBlock) {
    alignas(Arena) char memory[mdl_arena_place_size(64)];
    Arena* arena = mdl_arena_place(fake, memory, ARENA_BLOCK_SIZE, 64);
    EXPECT_EQ(static_cast<void*>(arena), static_cast<void*>(memory));
    char* first = static_cast<char*>(mdl_arena_alloc(arena, 40));
    EXPECT_GE(first, memory);
    EXPECT_LT(first, memory + sizeof memory);
    EXPECT_NE(mdl_arena_alloc(arena, 24), nullptr);
    EXPECT_EQ(fake.live_blocks(), 0) << "64 bytes fit the placed block";
    char* second = static_cast<char*>(mdl_arena_alloc(arena, 100));
    EXPECT_TRUE(second < memory || second >= memory + sizeof memory);
    EXPECT_EQ(arena->block_end - room_of(arena->last_block), 128) << "twice the first room";
    EXPECT_EQ(fake.live_blocks(), 1);
    mdl_arena_free(arena);
    EXPECT_EQ(fake.live_blocks(), 0);
}

}  // namespace
}  // namespace zs
