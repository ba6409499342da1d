#pragma once
// Everything secret about the users file, in one place for its reader (this library)
// and its writer (the user administration program):
//
// - Scrambling. "data/users.xml" is stored scrambled byte by byte so that it does not
//   read as plain XML in an editor. Each byte is rotated left by 3 bits; reading rotates
//   right by 3. Zero maps to zero and nothing else does, so the scrambled text has no zero
//   byte and the pass can stop at the first one as the file format expects. This is not
//   protection: the secrets inside are protected on their own, below.
// - Login passwords are stored as libsodium crypto_pwhash_str strings (Argon2id) and
//   checked with crypto_pwhash_str_verify. A password still stored in the plain form of
//   older files is compared as text; the store hashes it once it has been accepted, and
//   the writer hashes every plain password it writes.
// - The device FTP password has to be sent to the devices, so it is sealed with
//   crypto_secretbox under a per-installation key file (32 random bytes, mode 0600,
//   created on first use) and stored as "$sbox$" followed by the base64 of nonce + box.
//   A value without that prefix is the plain form of older files.

#include "ax/String.h"

#include <cstddef>
#include <string>

namespace ax {

class UserStoreCrypto {
public:
    // --- scrambling of the users file
    // In place, from the first byte up to (not including) the first zero byte.
    static void scramble(std::string& bytes);
    // The inverse; the text is cut at the first zero byte.
    static void unscramble(std::string& bytes);

    // --- login passwords
    // Whether the stored text is a password hash (as opposed to the older plain form).
    static bool isPasswordHash(const String& stored);
    // A crypto_pwhash_str string at the current cost. Throws std::runtime_error when
    // libsodium cannot hash (out of memory).
    static String hashPassword(const String& plain);
    // A hash is verified with crypto_pwhash_str_verify; the plain form must equal the
    // given password exactly, letter case included.
    static bool verifyPassword(const String& stored, const String& given);
    // What the writer stores for a held password: the hash itself, or the hash of a
    // plain password.
    static String passwordForStorage(const String& held);
    // The work and memory a new hash costs. Process-wide; by default libsodium's
    // interactive limits. Tests lower it to keep the suite quick.
    static void setHashCost(unsigned long long opsLimit, std::size_t memLimit);
    static void resetHashCost();

    // --- secrets that must be sent on (the device FTP password)
    static const char* const kSealedPrefix; // "$sbox$"
    // The key file of an installation: the user administration runtime folder +
    // "data/users.key".
    static std::string keyFileOf(const std::string& runtimeFolder);
    static bool isSealed(const String& stored);
    // Seals the text under the key of the key file, creating the file (mode 0600) when it
    // does not exist. Throws std::runtime_error when the key cannot be read or made.
    static String seal(const String& plain, const std::string& keyFile);
    // Opens a sealed text. False when the key file is missing or unusable, or the text
    // was not sealed under it or was altered.
    static bool open(const String& sealed, const std::string& keyFile, String& plain);
    // What the writer stores for a held secret: a sealed text as it is, a plain one sealed.
    static String secretForStorage(const String& held, const std::string& keyFile);
};

} // namespace ax
