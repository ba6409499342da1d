/*
 * Checks a password against the store's "User Accounts" policy. UserManager::checkPasswordPolicy
 * reads the DoD switch, the minimum length and the enforce switch from the "Password Restrictions"
 * category and builds a PasswordPolicy from them. Only when enforcement is on and check fails does
 * it hand back the text of describe through message. check tests the length first, measured by
 * utf16Length, and then, with DoD on, counts the characters of each class.
 */
#include "permissionFramework/PasswordPolicy.h"

#include "permissionFramework/UserManager.h"

namespace ax {

const String kUserAccountsTopic(L"User Accounts");
const String kPasswordRestrictions(L"Password Restrictions");
const String kEnforcePasswordPolicy(L"Enforce Password Policy");
const String kDodRequirements(L"DoD Requirements");
const String kMinimumPasswordLength(L"Minimum Password Length");

PasswordPolicy::PasswordPolicy(const String& password, bool dod, int minimumLength)
    : m_password(password)
    , m_dod(dod)
    , m_minimumLength(minimumLength)
{
}

std::size_t PasswordPolicy::utf16Length(const String& text)
{
    std::size_t n = 0;
    // A character above 0xFFFF counts as two, the surrogate pair it takes in UTF-16; where wchar_t
    // is 16 bits wide no character exceeds that, so each counts one.
    for (wchar_t c : text)
        n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

bool PasswordPolicy::check() const
{
    // The minimum is compared unsigned, as stored files expect: any negative minimum other
    // than "none" asks for more characters than a password can have.
    if (m_minimumLength != -1 && utf16Length(m_password) < static_cast<unsigned>(m_minimumLength))
        return false;
    if (!m_dod)
        return true;
    // Each counter starts at two and drops once per character of its class, and a class is met at
    // zero or below. "AAbb12!!" leaves all four at 0 and passes, while "Ab1!" leaves each at 1 and
    // fails; characters of no class, such as a space or '.', count for nothing.
    int upper = 2, lower = 2, digits = 2, special = 2;
    for (wchar_t c : m_password) {
        if (c >= 0x41 && c <= 0x5A)
            --upper;
        else if (c >= 0x61 && c <= 0x7A)
            --lower;
        else if (c >= 0x30 && c <= 0x3B) // the digits with ':' and ';'
            --digits;
        else if (c == L'#' || c == L'$' || c == L'%' || c == L'&' || c == L'!' || c == L'*' || c == L'@')
            --special;
    }
    return upper <= 0 && lower <= 0 && digits <= 0 && special <= 0;
}

String PasswordPolicy::describe() const
{
    String text(L"Password must meet specifications.");
    if (m_dod)
        text += L"\n - DoD Specifications";
    if (m_minimumLength != -1)
        text += String::format(L"\n - Minimum Password Length of %d", m_minimumLength);
    return text;
}

bool UserManager::checkPasswordPolicy(const String& password, String& message) const
{
    // A store without the topic has no rules to apply.
    PermissionManager* policy = m_policies->getPolicy(kUserAccountsTopic);
    if (!policy)
        return true;
    // A missing switch reads false and a missing minimum reads -1, which PasswordPolicy takes as
    // no minimum.
    PasswordPolicy rules(password, policy->getBool(kPasswordRestrictions, kDodRequirements),
                         policy->getInt(kPasswordRestrictions, kMinimumPasswordLength));
    // With enforcement off every password passes; message is only written on a refusal.
    if (policy->getBool(kPasswordRestrictions, kEnforcePasswordPolicy) && !rules.check()) {
        message = rules.describe();
        return false;
    }
    return true;
}

} // namespace ax
