#pragma once

// The shared thread pool starts with a thread per CPU of the machine, even
// when the program may run on fewer of them (taskset, a container's cpuset).
// More busy threads than allowed CPUs only take turns: each tick's tasks
// then wait for each other and lose their caches at every switch. Limits
// the pool to the CPUs this process may run on; never raises it. Returns the
// pool's thread count afterwards.
int fitThreadPoolToAllowedCpus();
