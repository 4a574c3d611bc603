// How many processors this process may run on.
#pragma once

// The processors of the process's affinity mask (taskset, cgroup cpusets and
// container limits narrow it), or, where that cannot be read, those the
// system reports; at least 1.
unsigned AvailableProcessors();
