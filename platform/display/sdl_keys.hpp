#pragma once
// Key codes: SDL's key symbols as the classic virtual-key codes that WM_KEYDOWN carries.

#include <cstdint>

namespace zorbel::display {

// 0 for keys without a classic code.
uint32_t virtualKeyOf(int32_t sdlKey);

}  // namespace zorbel::display
