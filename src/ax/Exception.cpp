/*
 * Holds an exception's message together with the file, function and line it was raised at.
 */
#include "ax/Exception.h"

#include <utility>

namespace ax {

Exception::Exception(std::string message, std::string file, std::string function, int line)
    : m_message(std::move(message))
    , m_file(std::move(file))
    , m_function(std::move(function))
    , m_line(line)
{
}

Exception::~Exception() = default;

} // namespace ax
