#pragma once
// Sending a command the way the classic callers do: with a reply buffer of a fixed number of
// characters filled with blanks, read back cut before its first NUL. On success that is the
// reply; when the command fails, or its reply does not fit (error 268), the buffer is left as
// it was, all blanks.

#include <string>
#include <string_view>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

inline constexpr size_t kClassicReplyBuffer = 255;

std::string sendWithReplyBuffer(std::string_view command, ErrorNumber& error,
                                size_t bufferSize = kClassicReplyBuffer);

}  // namespace zorbel::mci
