#pragma once

// Number helpers shared by the engine's sources; not part of the engine's interface.

// Integer part (truncated toward zero) as an int; a missing value (NaN) reads 0, huge values are clamped.
int IntPart(double v);
