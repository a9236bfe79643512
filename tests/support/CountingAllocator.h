#pragma once

// Number of allocations made so far by the whole test program (see
// CountingAllocator.cpp, which replaces the global allocation functions).
long AllocationCount();
