#pragma once
// The run's random generator: one per engine, seeded once, so that the same seed and the same
// inputs give the same run on every machine (no library distribution whose output may vary).

#include <cstdint>

namespace cb {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { setSeed(seed); }

    void setSeed(std::uint64_t seed) {
        state_ = seed;
        for (auto& s : s_) s = splitmix();
    }
    std::uint64_t next() {
        // xoshiro256**
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // In [0, 1).
    double value() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Floats: [min, max]; ints: [min, max).
    float range(float min, float max) { return min + static_cast<float>(value()) * (max - min); }
    int range(int min, int max) {
        if (max <= min) return min;
        return min + static_cast<int>(next() % static_cast<std::uint64_t>(max - min));
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t splitmix() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_ = 0;
    std::uint64_t s_[4] = {};
};

}  // namespace cb
