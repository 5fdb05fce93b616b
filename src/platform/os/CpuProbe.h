#pragma once
// Probes for instruction sets: each executes one instruction of its set and
// tells whether the processor (and the system, which must enable the SSE
// registers) ran it. An illegal-instruction signal during the probe gives 0,
// anything else 1. On processors other than x86 every probe gives 0.
namespace os {

[[nodiscard]] int ProbeMmx();  // EMMS
[[nodiscard]] int ProbeSse();  // ANDPS xmm0, xmm0
[[nodiscard]] int ProbeSse2(); // ANDPD xmm0, xmm0

// Runs the function under a guard for SIGILL: 0 when it raised the signal,
// 1 when it returned. The handler of SIGILL in place before is put back in
// either case. Probes run one at a time; the function must not leave the
// guard in any other way.
[[nodiscard]] int RunGuardedProbe(void (*probe)());

} // namespace os
