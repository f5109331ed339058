#include "platform/mci/reply_buffer.hpp"

#include "platform/mci/errors.hpp"
#include "platform/mci/interpreter.hpp"

namespace zorbel::mci {

std::string sendWithReplyBuffer(std::string_view command, ErrorNumber& error, size_t bufferSize) {
    std::string reply;
    error = sendString(command, reply);
    // The reply and its terminating NUL must fit.
    if (error == kOk && reply.size() + 1 > bufferSize) error = kErrParamOverflow;
    if (error != kOk) return std::string(bufferSize, ' ');
    return reply;
}

}  // namespace zorbel::mci
