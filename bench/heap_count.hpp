#pragma once

// Heap allocations made through operator new in this program so far. The benchmarks that report
// allocations per frame read it before and after what they time; heap_count.cpp, linked into
// each benchmark program, replaces the operators that count them.
namespace hm::bench {

long long heapAllocations();

}  // namespace hm::bench
