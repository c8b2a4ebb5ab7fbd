// Block pools for the program's small records. An Arena hands out room from
// heap blocks, back to back with no gap and no rounding, and is released only
// as a whole. Besides the newest block it keeps the free room that was left
// in the block before it, so a request that does not fit the newest block
// can still use that remainder before a new block is taken.
//
// Blocks are sized to what they hold: the first has the room the Arena was
// made with, and each further one twice the room of the one before, up to
// the block size (never less than the request). An Arena that holds a few
// records, as each procedure's do, thus costs little more than they; one
// that holds many soon has blocks of the full size.
//
// Carving does no alignment: callers carve whole records (whose sizes are
// multiples of their alignment, as are the block headers), and a caller that
// mixes in raw text rounds the text's size up itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zs {

class Host;

/// The largest block of the program's Arenas, and the largest request.
inline constexpr std::uint16_t ARENA_BLOCK_SIZE = 1024;

/// Header of a block; `block_size` bytes of room follow it.
struct ArenaBlock {
    ArenaBlock* next;  ///< the next (newer) block, null in the newest
};

/// A pool of blocks. A new Arena has every field zero except `block_size`.
struct Arena {
    Host* host;                   ///< whose heap holds the blocks
    ArenaBlock* first_block;      ///< oldest block, null while there is none
    ArenaBlock* last_block;       ///< newest block
    char* free_position;          ///< free room of the newest block: start ...
    char* block_end;              ///< ... and end
    char* previous_free;          ///< free room left in the block before it: start ...
    std::uint16_t previous_room;  ///< ... and size (a block holds at most 65,535 bytes)
    std::uint16_t block_size;     ///< largest block and largest request
    std::uint16_t first_room;     ///< room of the first block
    std::uint16_t next_room;      ///< room of the next block taken
    bool placed;                  ///< made by `mdl_arena_place`
};

/// A new empty Arena on the host's heap, or null when `block_size` is below
/// 2 or the heap is exhausted. Its first block will have `first_room` bytes
/// (0 or more than `block_size`: the block size). Reports nothing.
Arena* mdl_arena_new(Host& host, std::uint16_t block_size, std::uint16_t first_room = 0);

/// Bytes that `mdl_arena_place` takes: the record and a first block of
/// `first_room` bytes.
constexpr std::size_t mdl_arena_place_size(std::uint16_t first_room) {
    return sizeof(Arena) + sizeof(ArenaBlock) + first_room;
}

/// An Arena made in `memory` (`mdl_arena_place_size(first_room)` bytes,
/// aligned for pointers, owned by the caller) with its first block there too,
/// so that a record that holds a few small ones needs no heap block for them.
/// `mdl_arena_free` releases only the blocks taken after the first.
Arena* mdl_arena_place(Host& host, void* memory, std::uint16_t block_size,
                       std::uint16_t first_room);

/// `size` bytes of room, or null when `size` is 0, exceeds the block size or
/// no new block can be had (the Arena is then unchanged). Reports nothing.
void* mdl_arena_alloc(Arena* arena, std::uint16_t size);

/// `mdl_arena_alloc` with its common case inline: the newest block has
/// the room.
inline void* mdl_arena_carve(Arena* arena, std::uint16_t size) {
    if (size != 0 && arena->free_position != nullptr &&
        static_cast<std::size_t>(arena->block_end - arena->free_position) >= size) {
        char* room = arena->free_position;
        arena->free_position += size;
        return room;
    }
    return mdl_arena_alloc(arena, size);
}

/// Releases every block and then the Arena itself (of a placed Arena, the
/// blocks after the first); null is ignored.
void mdl_arena_free(Arena* arena);

/// Gives up everything carved: the blocks after the first are released and
/// the first is empty again, so an Arena filled and emptied over and over
/// (the tokens of each line) takes no heap block once it has its first.
void mdl_arena_reset_blocks(Arena* arena);
inline void mdl_arena_reset(Arena* arena) {
    // The common case inline: one block, which the reset leaves in place.
    if (arena != nullptr && arena->first_block != nullptr && arena->first_block->next == nullptr &&
        arena->previous_room == 0) {
        arena->free_position = reinterpret_cast<char*>(arena->first_block + 1);
        arena->block_end = arena->free_position + arena->first_room;
        return;
    }
    mdl_arena_reset_blocks(arena);
}

}  // namespace zs
