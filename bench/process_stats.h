// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <optional>

namespace pegulon::bench {

// Resident memory of a running process in kilobytes (VmRSS).
std::optional<long> ResidentKilobytes(pid_t pid);

// CPU time a running process has used so far, user and system, in clock
// ticks (sysconf(_SC_CLK_TCK) a second).
std::optional<long long> CpuTicks(pid_t pid);

} // namespace pegulon::bench
