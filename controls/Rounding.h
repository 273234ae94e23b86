#pragma once
// Rounding as the controls' pixel and level arithmetic needs it: to the
// nearest integer with halves to the even neighbour. Pure functions.

#include <cmath>

inline int RoundEven(double Value)
{
  // The default floating-point rounding mode rounds halves to even.
  return static_cast<int>(std::nearbyint(Value));
}
