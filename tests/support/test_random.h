#pragma once
// A fixed-seed generator for the robustness tests: the same sequence on
// every machine and run, so a failure can be repeated and looked at.
#include <cstdint>

namespace zz::testing {

class TestRandom {
public:
    explicit TestRandom(uint32_t seed = 12345) : state_(seed) {}
    // The whole next state; its low bits are poor, so callers take high ones.
    uint32_t step() {
        state_ = state_ * 1103515245u + 12345u;
        return state_;
    }

private:
    uint32_t state_;
};

}  // namespace zz::testing
