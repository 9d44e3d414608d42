#pragma once

#include <vector>

namespace bench {

// The value at fraction p (0..1) of the sorted values, nearest rank below;
// 0 when there are none.
float Percentile(std::vector<float> values, double p);

} // namespace bench
