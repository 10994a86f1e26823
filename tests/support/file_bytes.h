#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole file as it is on disk; "" when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
