// Times the reference copy of CopyReference.h for bench/whole-program.sh, so
// that the whole program's figures stand beside it as the engine
// benchmarks' do. Takes the number of measurements (default 5) and prints
// one line: the copy's size, the median and the extremes of the
// measurements in microseconds, and the median's bandwidth.
#include "CopyReference.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 5;
    if (count < 1 || count > 1000) {
        std::fprintf(stderr, "usage: %s [measurements, 1 to 1000]\n", argv[0]);
        return 2;
    }
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i)
        seconds.push_back(copyreference::copy().seconds());
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("bytes=%zu median_us=%.2f min_us=%.2f max_us=%.2f GB/s=%.2f\n", copyreference::kTableBytes,
                median * 1e6, seconds.front() * 1e6, seconds.back() * 1e6,
                double(copyreference::kTableBytes) / median / 1e9);
    return 0;
}
