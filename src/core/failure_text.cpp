/*
 * Adds a closing full stop, judging UTF-8 text by its last byte, unsigned.
 */
#include "failure_text.h"

namespace tolmi {

std::string withFullStop(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

} // namespace tolmi
