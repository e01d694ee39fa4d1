#pragma once

#include <initializer_list>
#include <string>

namespace report {

inline constexpr double pointsPerMm = 72.0 / 25.4;

// Coordinates to a hundredth of a point, without trailing zeros: snprintf would be a visible
// part of the run.
void appendNumber(std::string &out, double value);
// The numbers, each followed by a space, then the operator and a new line.
void appendNumbers(std::string &out, std::initializer_list<double> values, const char *op);

} // namespace report
