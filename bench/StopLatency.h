#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

// How soon a walk ends once the user stops it: runs `walk` on a thread `rounds` times, asks it to
// stop a few milliseconds in, and prints the median and the longest time from the request to the
// walk's end as "<median> <max> microseconds". `walk` is handed a callable that says whether a stop
// was asked for, which it checks as the walk in the app does.
template<typename Walk> int printStopLatency(int rounds, Walk walk)
{
    using Clock = std::chrono::steady_clock;
    std::vector<long> latencies;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<bool> stop = false;
        std::atomic<bool> walking = false;
        Clock::time_point ended;
        std::thread walker([&] {
            walk([&] {
                walking.store(true, std::memory_order_relaxed);
                return stop.load(std::memory_order_relaxed);
            });
            ended = Clock::now();
        });
        while (!walking.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round % 10)); // somewhere inside the walk
        const Clock::time_point stopped = Clock::now();
        stop.store(true);
        walker.join();
        latencies.push_back(long(std::chrono::duration_cast<std::chrono::microseconds>(ended - stopped).count()));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("%ld %ld microseconds\n", latencies[latencies.size() / 2], latencies.back());
    return 0;
}
