#pragma once
// The framework's errors. Each component throws its own subclass so that a handler can
// tell who failed; the message, source file, function and line travel with the error.

#include <exception>
#include <string>

namespace ax {

class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string file = std::string(),
                       std::string function = std::string(), int line = 0);
    ~Exception() override;

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const { return m_message; }
    const std::string& file() const { return m_file; }
    const std::string& function() const { return m_function; }
    int line() const { return m_line; }

private:
    std::string m_message;
    std::string m_file;
    std::string m_function;
    int m_line;
};

#define AX_DECLARE_EXCEPTION(Name)                                                 \
    class Name : public ::ax::Exception {                                          \
    public:                                                                        \
        using ::ax::Exception::Exception;                                          \
    }

// A missing, bad or invalid name in the containers: "name not found", "bad name", "invalid name".
AX_DECLARE_EXCEPTION(name_error);
// The user store: "name not found", "username not found", "Unable to load user file", ...
AX_DECLARE_EXCEPTION(usermanager_error);
// A file that cannot be parsed: "unable to parse permission file".
AX_DECLARE_EXCEPTION(parse_error);
// A permission category or name that does not exist.
AX_DECLARE_EXCEPTION(permission_error);

} // namespace ax

// Throws an ax::Exception subclass carrying the throwing site.
#define AX_THROW(Type, message) throw Type((message), __FILE__, __func__, __LINE__)
