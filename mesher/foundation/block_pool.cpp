#include "mesher/foundation/block_pool.h"

#include <algorithm>
#include <new>

namespace tessara::mesher {
namespace {

constexpr std::uint32_t kAlignment = 8;
constexpr std::uint32_t kHeaderSize = 8;
/// A free block keeps its two list links in its payload.
constexpr std::uint32_t kLeastPayload = 2 * sizeof(void*);
constexpr std::uint32_t kLeastSpan = kHeaderSize + kLeastPayload;
constexpr int kOffsetBits = 27;
constexpr std::uint32_t kLargestSpan = 1U << (kOffsetBits - 1);

constexpr std::uint32_t alignDown(std::uint32_t bytes) {
    return bytes / kAlignment * kAlignment;
}
constexpr std::uint32_t alignUp(std::uint32_t bytes) {
    return alignDown(bytes + kAlignment - 1);
}

} // namespace

/// The header in front of every payload. A chunk ends with a header that has no payload.
struct BlockPool::Block {
    enum State : std::uint32_t { Free, InUse, EndOfChunk };
    struct Links {
        Block* newer;
        Block* older;
    };

    std::uint32_t size = 0;                     ///< Bytes of payload.
    std::uint32_t prevOffset : kOffsetBits = 0; ///< Bytes back to the previous header; 0 for a chunk's first.
    State state : 2 = InUse;

    std::byte* address() { return reinterpret_cast<std::byte*>(this); }
    std::byte* payload() { return address() + kHeaderSize; }
    Links& links() { return *reinterpret_cast<Links*>(payload()); }
    Block* next() { return reinterpret_cast<Block*>(payload() + size); }
    Block* previous() { return prevOffset ? reinterpret_cast<Block*>(address() - prevOffset) : nullptr; }

    /// Makes the payload end at the given header.
    void reachTo(Block* following) {
        size = static_cast<std::uint32_t>(following->address() - payload());
        following->prevOffset = size + kHeaderSize;
    }
    /// Keeps that many bytes and answers the rest as a block in use.
    Block* splitBlock(std::uint32_t kept) {
        Block* rest = new (payload() + kept) Block;
        rest->reachTo(next());
        reachTo(rest);
        return rest;
    }
    /// Takes in the next block, header and all.
    void absorbBlock() { reachTo(next()->next()); }
};

void BlockPool::FreeSizeTree::insertBlock(Block* block) {
    Block*& head = heads_[block->size];
    new (block->payload()) Block::Links{nullptr, head};
    if (head)
        head->links().newer = block;
    head = block;
}

void BlockPool::FreeSizeTree::removeBlock(Block* block) {
    const auto [newer, older] = block->links();
    if (older)
        older->links().newer = newer;
    if (newer)
        newer->links().older = older;
    else if (older)
        heads_[block->size] = older;
    else
        heads_.erase(block->size);
}

std::uint32_t BlockPool::FreeSizeTree::largestSize() const {
    return heads_.empty() ? 0 : heads_.rbegin()->first;
}

/// The second newest of the largest size where there is one, since taking that leaves the tree untouched.
BlockPool::Block* BlockPool::FreeSizeTree::largestBlock() const {
    Block* head = heads_.rbegin()->second;
    return head->links().older ? head->links().older : head;
}

BlockPool::BlockPool(std::uint32_t chunkSize, std::uint32_t maxBlockSize, float splitFactor, AllocFn allocFn,
                     ReleaseFn releaseFn)
    : chunkSize_(alignDown(chunkSize)), maxBlockSize_(alignDown(std::clamp(maxBlockSize, kLeastSpan, kLargestSpan))),
      splitFactor_(std::max(1.0F, splitFactor)), allocFn_(allocFn), releaseFn_(releaseFn) {
    static_assert(sizeof(Block) == kHeaderSize);
}

void* BlockPool::allocate(std::size_t bytes) {
    // A request that no fresh chunk can serve must not cost a chunk each time it is made.
    const std::size_t span = kHeaderSize + std::max<std::size_t>(bytes, kLeastPayload);
    if (bytes > maxBlockSize_ || span > maxBlockSize_ || span + kHeaderSize > chunkSize_)
        return nullptr;
    Block* block = allocBlock(static_cast<std::uint32_t>(span - kHeaderSize));
    return block ? block->payload() : nullptr;
}

void BlockPool::free(void* payload) {
    if (payload)
        freeBlock(reinterpret_cast<Block*>(static_cast<std::byte*>(payload) - kHeaderSize));
}

BlockPool::Block* BlockPool::allocBlock(std::uint32_t size) {
    if (sizes_.largestSize() < size)
        addChunk();
    if (sizes_.largestSize() < size)
        return nullptr;
    Block* block = sizes_.largestBlock();
    makeUsed(block);
    splitIfWorth(block, splitSize(size));
    return block;
}

std::uint32_t BlockPool::splitSize(std::uint32_t size) const {
    return alignUp(static_cast<std::uint32_t>(std::min<double>(double{splitFactor_} * size, maxBlockSize_)));
}

void BlockPool::splitIfWorth(Block* block, std::uint32_t size) {
    if (block->size >= size + kLeastSpan)
        freeBlock(block->splitBlock(size));
}

void BlockPool::addChunk() {
    PoolChunk chunk(allocFn_(chunkSize_), releaseFn_);
    if (!chunk)
        return;
    chunks_.push_back(std::move(chunk));
    for (Block* block = formatChunk(chunks_.back().get()); block->state != Block::EndOfChunk; block = block->next())
        makeFree(block);
}

/// Lays out blocks in use and the end mark; answers the first block. A tail too short for a block stays unused
/// behind the end mark, rather than shortening the block before it.
BlockPool::Block* BlockPool::formatChunk(void* memory) const {
    auto* first = new (memory) Block;
    Block* block = first;
    for (std::uint32_t left = chunkSize_ - kHeaderSize; left >= kLeastSpan;) {
        const std::uint32_t span = std::min(left, maxBlockSize_);
        block->reachTo(new (block->address() + span) Block);
        block = block->next();
        left -= span;
    }
    block->state = Block::EndOfChunk;
    return first;
}

void BlockPool::freeBlock(Block* block) {
    if (Block* before = block->previous(); before && before->state == Block::Free && canMerge(before, block)) {
        makeUsed(before);
        before->absorbBlock();
        block = before;
    }
    if (Block* after = block->next(); after->state == Block::Free && canMerge(block, after)) {
        makeUsed(after);
        block->absorbBlock();
    }
    makeFree(block);
}

bool BlockPool::canMerge(const Block* first, const Block* second) const {
    return first->size + second->size + 2 * kHeaderSize <= maxBlockSize_;
}

// Each state change acts only from the other state, so that a block between two in use that is freed twice is not
// listed twice and then handed out twice.
void BlockPool::makeFree(Block* block) {
    if (block->state != Block::InUse)
        return;
    sizes_.insertBlock(block);
    block->state = Block::Free;
}

void BlockPool::makeUsed(Block* block) {
    if (block->state != Block::Free)
        return;
    sizes_.removeBlock(block);
    block->state = Block::InUse;
}

} // namespace tessara::mesher
