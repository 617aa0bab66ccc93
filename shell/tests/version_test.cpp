/*
 * Pins the library's version constant to the exact string 0.3.4.
 */
#include "lib/version.h"

#include <gtest/gtest.h>

#include <string>

TEST(Version, IsTheShippedVersion) { EXPECT_EQ(std::string(tovi::kVersion), "0.3.4"); }
