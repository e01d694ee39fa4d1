#pragma once

#include <cstdint>

namespace base {

// While one lives, the calling thread computes with the C run-time's floating-point settings:
// every exception masked, the x87 unit at its full precision, SSE rounding to nearest. A Pascal
// host runs with invalid operation, division by zero and overflow unmasked, while the library
// and its toolkit take masked exceptions for granted (a NaN or an infinity is a value, not a
// fault). The host's settings, and the exception flags it had raised, come back at the end.
class FloatingPointGuard
{
public:
    FloatingPointGuard() noexcept;
    ~FloatingPointGuard();
    FloatingPointGuard(const FloatingPointGuard &) = delete;
    FloatingPointGuard &operator=(const FloatingPointGuard &) = delete;

private:
    // The x87 environment as FNSTENV stores it (control, status and tag words among it), and
    // the SSE control and status register.
    std::uint32_t m_x87[7] = {};
    std::uint32_t m_mxcsr = 0;
};

} // namespace base
