// Owning handles for texts and byte sets received from the runtime: each releases its block
// after its last use, as the ownership rules ask.
#pragma once

#include <string_view>
#include <utility>

#include "values.h"

namespace runtime {

void release(void* block);

template <typename Ref> class Owned {
public:
    Owned() = default;
    explicit Owned(Ref block) : block_(block) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.block_, nullptr));
        return *this;
    }
    ~Owned() { reset(nullptr); }

    Ref get() const { return block_; }
    Ref take() { return std::exchange(block_, nullptr); }
    // Storing a new value releases the old block after the new one exists.
    void reset(Ref block) {
        Ref old = std::exchange(block_, block);
        if (old) release(old);
    }

private:
    Ref block_ = nullptr;
};

class OwnedText : public Owned<TextRef> {
public:
    using Owned::Owned;
    // The empty text for null, as everywhere.
    const char* c_str() const { return get() ? get() : ""; }
    std::string_view view() const { return c_str(); }
};

using OwnedByteSet = Owned<ByteSetRef>;

} // namespace runtime
