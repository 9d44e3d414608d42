/*
 * Picks one ranked value from its own copy without fully sorting it.
 */
#include "bench/server/Percentile.h"

#include <algorithm>

namespace bench {

float Percentile(std::vector<float> values, double p) {
    if (values.empty())
        return 0;
    // Rounds down: ten values at p 0.99 give 8.91, so index 8.
    auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

} // namespace bench
