// Whole-file reads and writes, for the tests and the fuzz targets alike (no
// test framework here).
#pragma once

#include <filesystem>
#include <string>

// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Creates or replaces a file with the bytes.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
