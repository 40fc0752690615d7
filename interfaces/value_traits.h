#pragma once

#include <cstdint>

namespace tessara {

/// How the values of a keyed value table are handled: as plain words that own nothing.
class TSValueTraits {
public:
    using Word = std::uint32_t;

    virtual ~TSValueTraits() = default;
    virtual void init(Word& value) const { value = 0; }
    virtual void copy(Word source, Word& target) const { target = source; }
    virtual void destroy(Word&) const {}
    virtual void clear(Word& value) const { value = 0; }
    virtual bool equal(Word a, Word b) const { return a == b; }
    virtual bool isValid(Word) const { return true; }
    virtual void set(Word& value, std::uint32_t number) const { value = number; }
    virtual void get(Word value, std::uint32_t& target) const { target = value; }
    /// Values have no order: always 0.
    virtual int compare(Word, Word) const { return 0; }
};

/// A word together with the traits that handle it, which must outlive it.
class TSValue {
public:
    explicit TSValue(const TSValueTraits& traits) : traits_(traits) { traits_.init(word_); }
    TSValue(const TSValue& other) : TSValue(other.traits_) { traits_.copy(other.word_, word_); }
    TSValue& operator=(const TSValue&) = delete;
    ~TSValue() { traits_.destroy(word_); }

    void set(std::uint32_t number) { traits_.set(word_, number); }
    std::uint32_t get() const {
        std::uint32_t number = 0;
        traits_.get(word_, number);
        return number;
    }

private:
    const TSValueTraits& traits_;
    TSValueTraits::Word word_ = 0;
};

} // namespace tessara
