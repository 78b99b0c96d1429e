#include "cli/orderedwork.h"

#include <sched.h>

namespace Cli {

unsigned availableProcessors()
{
    // The affinity mask, rather than the machine's count, so that taskset and a container's
    // CPU set are respected.
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return unsigned(std::max(1, CPU_COUNT(&allowed)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace Cli
