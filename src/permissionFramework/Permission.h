/*
 * The rights a permission set holds. The base keeps the name and the description, and
 * BoolPermission and IntPermission add the value and report their kind, so that readers can match
 * a right's kind to the type a file names before they set a value. clone makes a new object of the
 * same dynamic type, which is how a permission set copies another.
 */
#pragma once
// A named right: a yes/no switch or a number, with its description.

#include "ax/String.h"

#include <cstdint>

namespace ax {

class Permission {
public:
    // The kinds that the definition files' types map to: "bool" to Bool and "int" to Int.
    enum Kind { Bool = 0, Int = 1 };

    Permission(const String& name, const String& description)
        : m_name(name)
        , m_description(description)
    {
    }
    virtual ~Permission() = default;

    // "Enabled" / "Disabled" for a switch, the decimal value for a number.
    virtual String valueText() const = 0;
    virtual int kind() const = 0;
    // The copy is new on the heap and belongs to the caller, for instance the permission set it is
    // added to.
    virtual Permission* clone() const = 0;

    const String& getName() const { return m_name; }
    const String& getDescription() const { return m_description; }
    void setDescription(const String& description) { m_description = description; }

private:
    // Fixed once constructed; the category holding the right files it under this name.
    String m_name;
    String m_description;
};

class BoolPermission : public Permission {
public:
    BoolPermission(const String& name, const String& description = String(), bool value = false)
        : Permission(name, description)
        , m_value(value)
    {
    }

    // Only these two words are ever produced, whatever the description says.
    String valueText() const override { return m_value ? L"Enabled" : L"Disabled"; }
    int kind() const override { return Bool; }
    Permission* clone() const override { return new BoolPermission(*this); }

    bool getValue() const { return m_value; }
    void setValue(bool value) { m_value = value; }

private:
    bool m_value;
};

class IntPermission : public Permission {
public:
    IntPermission(const String& name, const String& description = String(), std::int32_t value = 0)
        : Permission(name, description)
        , m_value(value)
    {
    }

    // Negative numbers are written with their sign, e.g. -1 as "-1".
    String valueText() const override { return String::format(L"%d", m_value); }
    int kind() const override { return Int; }
    Permission* clone() const override { return new IntPermission(*this); }

    std::int32_t getValue() const { return m_value; }
    void setValue(std::int32_t value) { m_value = value; }

private:
    std::int32_t m_value;
};

} // namespace ax
