#pragma once
// Checks that a library's class rows and its factories pair up: a factory whose class has no
// row, or a row that is neither created by a factory, nor made by its parent, nor waiting for
// its implementation, would fail only when someone tries to create the class.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/library.hpp"

namespace zorbel::testing {

// notImplemented: the creatable classes of the table that have no factory yet.
inline void expectRowsAndFactoriesPair(const LibraryInfo& library, const std::set<std::string>& notImplemented) {
    std::set<std::string> withFactory;
    for (const auto& [name, factory] : library.factories) {
        EXPECT_TRUE(withFactory.insert(name).second) << name << " has two factories";
        const ClassIdentity* identity = library.findByName(name);
        ASSERT_NE(identity, nullptr) << "the factory of " << name << " has no class row";
        // Factories are found by the row's exact name.
        EXPECT_EQ(identity->name, name) << "the factory of " << name << " differs in letter case";
        EXPECT_TRUE(identity->creatable) << name << " has a factory but cannot be created";
        Ref<Object> object = factory();
        EXPECT_EQ(object->classInfo().identity, identity) << "the object of " << name << " names another row";
    }
    for (const ClassIdentity& identity : *library.classes) {
        bool waiting = notImplemented.count(identity.name) != 0;
        bool made = withFactory.count(identity.name) != 0;
        if (!identity.creatable) {
            EXPECT_FALSE(waiting) << identity.name << " is made by its parent and never created alone";
        } else {
            EXPECT_NE(made, waiting) << identity.name
                                     << (made ? " has a factory: it is implemented"
                                              : " has no factory and is not listed as waiting");
        }
    }
    for (const std::string& name : notImplemented) {
        EXPECT_NE(library.findByName(name), nullptr) << name << " is listed as waiting but has no class row";
    }
}

}  // namespace zorbel::testing
