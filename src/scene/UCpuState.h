#pragma once

// Keeps the processor's vector state from slowing the drawing code down.
//
// Vector code elsewhere in the process (the window toolkit's fills and
// blends, the C library's memory functions) may return with the upper halves
// of the AVX registers in use. On many x86 processors every plain SSE
// instruction then pays for merging those halves, which halves the speed of
// floating-point heavy code such as the raster's line drawing. Clearing them
// on entry to a long drawing pass costs a few cycles.
void ClearUpperVectorState();
