#pragma once
// A gate between the audio thread and the main thread: the audio thread marks each call in
// flight while it is inside, the main thread closes the gate and waits until no call is
// inside before it changes what those calls use. The audio thread never waits: a closed
// gate only turns it away.

#include <atomic>
#include <cstdint>
#include <thread>

namespace ZVBLibrary
{

class ZVBProcessGate
{
public:
    // Audio thread. True: the caller is inside and must call Leave; false: the gate is closed.
    bool Enter() noexcept
    {
        if ((m_word.fetch_add(1, std::memory_order_acq_rel) & kClosed) == 0)
            return true;
        m_word.fetch_sub(1, std::memory_order_release);
        return false;
    }
    void Leave() noexcept { m_word.fetch_sub(1, std::memory_order_release); }

    // Main thread. Closes the gate (again, when closed already) and returns once no call is
    // inside; a call that arrives later is turned away until Open.
    void Close() noexcept
    {
        m_word.fetch_or(kClosed, std::memory_order_acq_rel);
        while ((m_word.load(std::memory_order_acquire) & ~kClosed) != 0)
            std::this_thread::yield();
    }
    void Open() noexcept { m_word.fetch_and(~kClosed, std::memory_order_release); }
    bool IsClosed() const noexcept { return (m_word.load(std::memory_order_acquire) & kClosed) != 0; }

private:
    static constexpr uint32_t kClosed = 0x80000000u;
    // The closed bit and the number of calls inside.
    std::atomic<uint32_t> m_word{0};
};

// Holds a place inside a gate for one scope.
class ZVBGatePass
{
public:
    explicit ZVBGatePass(ZVBProcessGate& gate) noexcept : m_gate(gate), m_inside(gate.Enter()) {}
    ~ZVBGatePass()
    {
        if (m_inside)
            m_gate.Leave();
    }
    ZVBGatePass(const ZVBGatePass&) = delete;
    ZVBGatePass& operator=(const ZVBGatePass&) = delete;
    explicit operator bool() const noexcept { return m_inside; }

private:
    ZVBProcessGate& m_gate;
    bool m_inside;
};

} // namespace ZVBLibrary
