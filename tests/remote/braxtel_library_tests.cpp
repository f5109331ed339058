/*
 * Checks that each row of the library's class table pairs with its factory.
 */
#include <gtest/gtest.h>

#include "remote/braxtel_library.hpp"
#include "tests/support/class_table_check.hpp"

namespace zorbel {
namespace {

TEST(BraxtelClassTable, EveryRowPairsWithItsFactory) {
    testing::expectRowsAndFactoriesPair(remote::braxtelLibrary(), {});
}

}  // namespace
}  // namespace zorbel
