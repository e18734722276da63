// Lists of codes as the decision log writes them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel::nfe_import {

inline bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// "10, 22, 24"
inline std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (const auto& entry : list) {
        text += (text.empty() ? "" : ", ") + entry;
    }
    return text;
}

}  // namespace kestrel::nfe_import
