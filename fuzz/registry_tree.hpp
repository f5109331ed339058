#pragma once
// Comparing two hive trees for the registry round-trip targets: same keys (by stored name),
// same values (names, types and data) in the same order. A difference aborts, so libFuzzer
// reports the input.

#include <cstdio>
#include <cstdlib>

#include "platform/registry/hive_file.hpp"

namespace zorbel::fuzz {

inline void requireSameTree(const registry::detail::Key& a, const registry::detail::Key& b) {
    if (a.name() != b.name() || a.values().size() != b.values().size() || a.subkeys().size() != b.subkeys().size()) {
        std::fprintf(stderr, "round trip changed key '%s'\n", a.name().c_str());
        std::abort();
    }
    for (size_t i = 0; i < a.values().size(); ++i) {
        const auto& x = a.values()[i];
        const auto& y = b.values()[i];
        if (x.name != y.name || !(x.value == y.value)) {
            std::fprintf(stderr, "round trip changed value '%s' of key '%s'\n", x.name.c_str(), a.name().c_str());
            std::abort();
        }
    }
    auto left = a.subkeys().begin();
    auto right = b.subkeys().begin();
    for (; left != a.subkeys().end(); ++left, ++right) {
        if (left->first != right->first) {
            std::fprintf(stderr, "round trip changed the subkeys of '%s'\n", a.name().c_str());
            std::abort();
        }
        requireSameTree(*left->second, *right->second);
    }
}

}  // namespace zorbel::fuzz
