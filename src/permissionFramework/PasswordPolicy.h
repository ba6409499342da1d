#pragma once
// The password rules of the store's "User Accounts" policy: a least length and, when the
// DoD switch is on, at least two characters of each of four classes.

#include "ax/String.h"

namespace ax {

class PasswordPolicy {
public:
    // A minimum of -1 means no minimum.
    PasswordPolicy(const String& password, bool dod, int minimumLength);

    bool check() const;
    // "Password must meet specifications." and one line per rule in force.
    String describe() const;

    // The length the minimum is measured in: UTF-16 code units, as the other programs and
    // the devices count.
    static std::size_t utf16Length(const String& text);

private:
    String m_password;
    bool m_dod;
    int m_minimumLength;
};

extern const String kUserAccountsTopic;         // "User Accounts"
extern const String kPasswordRestrictions;      // "Password Restrictions"
extern const String kEnforcePasswordPolicy;     // "Enforce Password Policy"
extern const String kDodRequirements;           // "DoD Requirements"
extern const String kMinimumPasswordLength;     // "Minimum Password Length"

} // namespace ax
