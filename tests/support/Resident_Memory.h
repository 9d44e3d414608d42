#pragma once

#include <fstream>
#include <string>

namespace test_support {

// This process's resident memory in kB (the kernel's VmRSS); -1 when unknown.
inline long Resident_Kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace test_support
