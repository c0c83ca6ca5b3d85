#pragma once
// Point lists that pack backgrounds turn into paths: corners on a circle (bgpack_geometric) and
// spiral marble veins (bgpack_liquid).
#include <cstdint>
#include <vector>

#include "render/geometry.hpp"

namespace melvox::component::bgpack {

// Points first..last-1 on the circle: angle 2*pi*i / max(n, 1) + phase. Empty when last <= first.
std::vector<render::Point> collect_circle_points(uint32_t first, uint32_t last, uint32_t n, double phase,
                                                 double radius, double cx, double cy);

// Points first..=last along a spiral arm: t = j / N, angle 2*pi*T*t + phase, distance
// r0 + 55*k*t. Empty when last < first; N = 0 is taken as 1.
std::vector<render::Point> collect_marble_veins(int32_t first, int32_t last, int32_t N, double r0, double k,
                                                double phase, double T, double cx, double cy);

}  // namespace melvox::component::bgpack
