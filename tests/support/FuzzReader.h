#pragma once
// Reads a fuzz target's bytes as the values it needs; past the end every value is 0.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz
{

struct Reader
{
    const uint8_t* p;
    size_t left;
    uint8_t Byte()
    {
        if (!left)
            return 0;
        --left;
        return *p++;
    }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | Byte();
        return w;
    }
    float Float()
    {
        const uint32_t bits = Word();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    bool Empty() const { return left == 0; }
    // Up to n bytes, as many as are left.
    std::vector<uint8_t> Take(size_t n)
    {
        n = n < left ? n : left;
        std::vector<uint8_t> out(p, p + n);
        p += n;
        left -= n;
        return out;
    }
};

} // namespace fuzz
