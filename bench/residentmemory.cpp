/*
 * Takes the second field of /proc/self/statm, a count of pages, and scales it by the page size.
 */
#include "bench/residentmemory.h"

#include <cstdio>

#include <unistd.h>

long residentKiB()
{
    long pages = 0, resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
