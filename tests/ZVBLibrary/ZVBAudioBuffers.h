#pragma once
// Channel buffers of one value and the pointer array a host hands a process call.

#include <cstdint>
#include <vector>

namespace ZVBTest
{

struct Buffers
{
    Buffers(int32_t channels, int32_t frames, float value) : data(channels, std::vector<float>(frames, value))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    float** Get() { return pointers.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

} // namespace ZVBTest
