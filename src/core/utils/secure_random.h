#pragma once

// The source of key material and initialisation vectors. Classes that draw random bytes take a
// RandomBytes so that tests can fix them; everything else uses secureRandomBytes.

#include <functional>
#include <span>

using RandomBytes = std::function<void(std::span<unsigned char>)>;

// Fills the buffer from the operating system's secure generator; StateError when it fails.
void secureRandomBytes(std::span<unsigned char> out);
