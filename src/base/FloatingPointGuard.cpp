#include "FloatingPointGuard.h"

#if !defined(__GNUC__) || !(defined(__i386__) || defined(__x86_64__))
#error "The floating-point guard is written for x86 with GCC or Clang."
#endif

namespace base {

namespace {

// All six exceptions masked, 64-bit precision, rounding to nearest: what FNINIT sets and a C
// program on Linux starts with.
constexpr std::uint16_t kX87Default = 0x037F;
// All six exceptions masked, rounding to nearest, denormals kept.
constexpr std::uint32_t kMxcsrDefault = 0x1F80;

} // namespace

FloatingPointGuard::FloatingPointGuard() noexcept
{
    // FNSTENV masks every x87 exception once it has stored the environment, so loading the
    // control word cannot raise one the host left pending.
    asm volatile("fnstenv %0" : "=m"(m_x87));
    asm volatile("stmxcsr %0" : "=m"(m_mxcsr));
    const std::uint16_t x87 = kX87Default;
    const std::uint32_t mxcsr = kMxcsrDefault;
    asm volatile("fldcw %0" : : "m"(x87));
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// The flags the library raised go with its settings (both registers come back whole): the host
// would otherwise meet them as faults of its own at its next floating-point instruction.
FloatingPointGuard::~FloatingPointGuard()
{
    asm volatile("fldenv %0" : : "m"(m_x87));
    asm volatile("ldmxcsr %0" : : "m"(m_mxcsr));
}

} // namespace base
