// Block pools. The carving order is part of the program's behaviour only in
// its memory use: newest block first, then the remainder of the block before
// it, then a new block (which turns the newest block's remainder into the
// "previous" one and gives up the older remainder).
#include "model/arena.h"

#include <cstring>

#include "platform/host.h"

namespace zs {

Arena* mdl_arena_new(Host& host, std::uint16_t block_size, std::uint16_t first_room) {
    if (block_size < 2)
        return nullptr;
    auto* arena = static_cast<Arena*>(host.allocate(sizeof(Arena)));
    if (arena == nullptr)
        return nullptr;
    std::memset(arena, 0, sizeof(Arena));
    arena->host = &host;
    arena->block_size = block_size;
    arena->first_room = first_room == 0 || first_room > block_size ? block_size : first_room;
    arena->next_room = arena->first_room;
    return arena;
}

namespace {

// The first block of a placed Arena lies right behind its record.
ArenaBlock* placed_block(Arena* arena) {
    return reinterpret_cast<ArenaBlock*>(arena + 1);
}

}  // namespace

Arena* mdl_arena_place(Host& host, void* memory, std::uint16_t block_size,
                       std::uint16_t first_room) {
    auto* arena = static_cast<Arena*>(memory);
    std::memset(arena, 0, sizeof(Arena));
    arena->host = &host;
    arena->block_size = block_size;
    arena->first_room = first_room == 0 || first_room > block_size ? block_size : first_room;
    arena->placed = true;
    ArenaBlock* block = placed_block(arena);
    block->next = nullptr;
    arena->first_block = block;
    arena->last_block = block;
    arena->free_position = reinterpret_cast<char*>(block + 1);
    arena->block_end = arena->free_position + arena->first_room;
    arena->next_room = arena->first_room >= block_size / 2
                           ? block_size
                           : static_cast<std::uint16_t>(arena->first_room * 2);
    return arena;
}

// Takes a new block with room for at least `size` and makes its room the
// current one. On failure nothing changes, so the current and previous room
// stay usable.
static bool arena_new_block(Arena* arena, std::uint16_t size) {
    const std::uint16_t room = arena->next_room >= size ? arena->next_room : size;
    auto* block = static_cast<ArenaBlock*>(arena->host->allocate(sizeof(ArenaBlock) + room));
    if (block == nullptr)
        return false;
    block->next = nullptr;
    arena->next_room =
        room >= arena->block_size / 2 ? arena->block_size : static_cast<std::uint16_t>(room * 2);
    arena->previous_free = arena->free_position;
    arena->previous_room = static_cast<std::uint16_t>(arena->block_end - arena->free_position);
    arena->free_position = reinterpret_cast<char*>(block + 1);
    arena->block_end = arena->free_position + room;
    if (arena->last_block == nullptr) {
        arena->first_block = block;
    } else {
        arena->last_block->next = block;
    }
    arena->last_block = block;
    return true;
}

// Room is compared as sizes, never by forming a pointer past an end, and a
// null previous room (before the second block) has size 0.
void* mdl_arena_alloc(Arena* arena, std::uint16_t size) {
    if (arena == nullptr || size == 0 || size > arena->block_size)
        return nullptr;
    if (arena->first_block == nullptr && !arena_new_block(arena, size))
        return nullptr;
    if (static_cast<std::size_t>(arena->block_end - arena->free_position) >= size) {
        char* room = arena->free_position;
        arena->free_position += size;
        return room;
    }
    if (arena->previous_room >= size) {
        char* room = arena->previous_free;
        arena->previous_free += size;
        arena->previous_room = static_cast<std::uint16_t>(arena->previous_room - size);
        return room;
    }
    if (!arena_new_block(arena, size))
        return nullptr;
    char* room = arena->free_position;
    arena->free_position += size;
    return room;
}

void mdl_arena_reset_blocks(Arena* arena) {
    if (arena == nullptr || arena->first_block == nullptr)
        return;
    ArenaBlock* first = arena->first_block;
    for (ArenaBlock* block = first->next; block != nullptr;) {
        ArenaBlock* next = block->next;
        arena->host->release(block);
        block = next;
    }
    first->next = nullptr;
    const std::uint16_t room = arena->first_room;
    arena->last_block = first;
    arena->free_position = reinterpret_cast<char*>(first + 1);
    arena->block_end = arena->free_position + room;
    arena->previous_free = nullptr;
    arena->previous_room = 0;
    arena->next_room =
        room >= arena->block_size / 2 ? arena->block_size : static_cast<std::uint16_t>(room * 2);
}

void mdl_arena_free(Arena* arena) {
    if (arena == nullptr)
        return;
    Host& host = *arena->host;
    const bool placed = arena->placed;
    ArenaBlock* block = arena->first_block;
    while (block != nullptr) {
        ArenaBlock* next = block->next;
        if (!placed || block != placed_block(arena))
            host.release(block);
        block = next;
    }
    if (!placed)
        host.release(arena);
}

}  // namespace zs
