#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tess_test {

// Writes ARGB words (non-premultiplied, rows of `stride` words) as an 8-bit RGBA PNG.
// Answers false when the file cannot be written.
bool writeArgbPng(std::string const& path, uint32_t const* pixels, int width, int height,
                  int stride);
// Reads a PNG as ARGB words (non-premultiplied, rows of `width` words). Answers false when the
// file is missing or not a whole PNG.
bool readArgbPng(std::string const& path, std::vector<uint32_t>& pixels, int& width, int& height);

// The largest difference between two colours' red, green or blue channels (alpha left out).
int rgbDistance(uint32_t a, uint32_t b);

// Compares width x height ARGB words against the expected ones, each channel within
// `tolerance`. On a difference it reports the first differing pixel and how many differ, and
// writes the actual pixels to "<name>.actual.png" and the expected ones to
// "<name>.expected.png" in the working folder (the test's build folder).
::testing::AssertionResult pixelsMatch(std::string const& name, uint32_t const* actual,
                                       int actualStride, std::vector<uint32_t> const& expected,
                                       int width, int height, int tolerance = 0);

} // namespace tess_test
