/*
 * Exercises a memory pool that cuts blocks from larger chunks, using chunk functions that count
 * what is still held. The tests check alignment, overlap, merging of freed neighbours, refusal of
 * requests that cannot be met, and lists that draw their storage from a pool.
 */
#include "mesher/foundation/block_pool.h"
#include "mesher/foundation/pointer_list.h"
#include "tests/mesher/foundation/random_source.h"

#include <gtest/gtest.h>

namespace tessara::mesher {
namespace {

// Shared by the tests here, so each pool has to return its chunks for the next count to start from
// zero.
int liveChunks = 0;

void* takeChunk(std::size_t bytes) {
    ++liveChunks;
    return std::malloc(bytes);
}

void releaseChunk(void* chunk) {
    --liveChunks;
    std::free(chunk);
}

TEST(BlockPool, BlocksAreAlignedAndNeverOverlap) {
    testing::RandomSource random;
    {
        BlockPool pool(4100, 1000, 1.25F, takeChunk, releaseChunk);
        std::vector<std::span<unsigned char>> blocks(100);
        for (int turn = 0; turn < 20000; ++turn) {
            const auto slot = static_cast<unsigned char>(random.below(100));
            // A block is filled with the number of its slot, so a byte with another value means
            // that two blocks overlapped.
            ASSERT_EQ(std::ranges::count(blocks[slot], slot), std::ssize(blocks[slot]));
            pool.free(blocks[slot].data());
            const std::size_t size = random.below(turn % 7 == 0 ? 993 : 60);
            blocks[slot] = {static_cast<unsigned char*>(pool.allocate(size)), size};
            ASSERT_NE(blocks[slot].data(), nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks[slot].data()) % 8, 0U);
            std::ranges::fill(blocks[slot], slot);
        }
    }
    // Checked outside the block, once the pool has been destroyed.
    EXPECT_EQ(liveChunks, 0);
}

TEST(BlockPool, FreedNeighboursMergeAndHopelessRequestsCostNothing) {
    BlockPool pool(1032, 1024, 1, takeChunk, releaseChunk);
    const std::array blocks{pool.allocate(300), pool.allocate(300), pool.allocate(300)};
    // The middle block goes last and has to join with both neighbours, so that 1016 bytes fit
    // again at the start of the chunk.
    for (const int index : {0, 2, 1})
        pool.free(blocks[index]);
    EXPECT_EQ(pool.allocate(1016), blocks[0]);
    EXPECT_EQ(pool.allocate(1024), nullptr);
    EXPECT_EQ(liveChunks, 1);

    BlockPool starved(1032, 1024, 1, [](std::size_t) -> void* { return nullptr; });
    EXPECT_EQ(starved.allocate(1), nullptr);
}

TEST(BlockPool, ABlockBetweenBlocksInUseFreedTwiceIsHandedOutOnce) {
    BlockPool pool(1032, 1024, 1, takeChunk, releaseChunk);
    const std::array blocks{pool.allocate(300), pool.allocate(300), pool.allocate(300)};
    pool.free(blocks[1]);
    pool.free(blocks[1]);
    void* const first = pool.allocate(300);
    EXPECT_EQ(first, blocks[1]);
    EXPECT_NE(pool.allocate(300), first);
}

TEST(BlockPool, ServesListsThatAskForIt) {
    BlockPool pool(8192, 4096, 1, takeChunk, releaseChunk);
    int item = 0;
    listAllocSettings().defaultListAllocMode = ListAllocMode::Pool;
    // Pool mode is the default here but no pool is set, and the list still works without taking a
    // chunk.
    const PointerList<int> beforeAnyPool{&item};
    EXPECT_EQ(liveChunks, 0);

    PointerList<int> list;
    EXPECT_EQ(list.setAllocMode(ListAllocMode::Pool), Status::Failed);
    EXPECT_EQ(list.setAllocMode(ListAllocMode::Pool, &pool), Status::Ok);
    for (int i = 0; i < 50; ++i)
        list.append(&item);
    EXPECT_EQ(liveChunks, 1);
    EXPECT_EQ(std::ranges::count(list, &item), 50);
    // A list that holds items cannot change where its storage comes from.
    EXPECT_EQ(list.setAllocMode(ListAllocMode::CHeap), Status::Failed);
    // The settings are global and would carry over into later tests.
    listAllocSettings() = {};
}

} // namespace
} // namespace tessara::mesher
