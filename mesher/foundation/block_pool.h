#pragma once

#include "mesher/foundation/tree_node_pool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tessara::mesher {

/// A boundary-tag allocator for many small arrays. It carves blocks from large chunks, serves each request from the
/// largest free block, and merges free neighbours. Chunks go back only when the pool is destroyed.
class BlockPool {
public:
    using AllocFn = void* (*)(std::size_t);
    using ReleaseFn = void (*)(void*);

    /// A block is cut to its request times `splitFactor`, which counts as 1 when below: a smaller factor would cut a
    /// block shorter than its request. Chunks are laid out in spans of `maxBlockSize` bytes, of which the header takes
    /// 8; the span is held to what a header's 27-bit offset can reach, and sizes go in steps of 8, so that every
    /// payload is aligned for any value that a list stores.
    BlockPool(std::uint32_t chunkSize, std::uint32_t maxBlockSize, float splitFactor = 1, AllocFn allocFn = std::malloc,
              ReleaseFn releaseFn = std::free);

    /// At least that many bytes, aligned to 8; null when the request is too large or no chunk can be had.
    void* allocate(std::size_t bytes);
    /// Null is accepted.
    void free(void* payload);

private:
    struct Block;
    using PoolChunk = std::unique_ptr<void, ReleaseFn>;

    /// The free blocks: for each size a list, newest first. The sizes sit in the standard library's ordered map, which
    /// finds the largest as a tree of sizes of the pool's own would, with no tree code to keep. Its spare nodes come
    /// ten at a time; up to 29 are kept, and then 20.
    class FreeSizeTree {
    public:
        using NodePool = TreeNodePool<10, 29, 20>;

        FreeSizeTree() : heads_(Heads::allocator_type(nodes_)) {}
        FreeSizeTree(const FreeSizeTree&) = delete;
        FreeSizeTree& operator=(const FreeSizeTree&) = delete;
        ~FreeSizeTree() = default;

        void insertBlock(Block* block);
        void removeBlock(Block* block);
        std::uint32_t largestSize() const;
        Block* largestBlock() const;

    private:
        using Heads = std::map<std::uint32_t, Block*, std::less<>,
                               TreeNodeAllocator<std::pair<const std::uint32_t, Block*>, NodePool>>;

        NodePool nodes_; ///< Before the map, which gives its nodes back when it goes.
        Heads heads_;
    };

    Block* allocBlock(std::uint32_t size);
    std::uint32_t splitSize(std::uint32_t size) const;
    void splitIfWorth(Block* block, std::uint32_t size);
    void addChunk();
    Block* formatChunk(void* memory) const;
    void freeBlock(Block* block);
    bool canMerge(const Block* first, const Block* second) const;
    void makeFree(Block* block);
    void makeUsed(Block* block);

    std::uint32_t chunkSize_;
    std::uint32_t maxBlockSize_;
    float splitFactor_;
    AllocFn allocFn_;
    ReleaseFn releaseFn_;
    std::vector<PoolChunk> chunks_;
    FreeSizeTree sizes_;
};

} // namespace tessara::mesher
