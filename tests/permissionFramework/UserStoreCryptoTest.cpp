/*
 * Exercises the three jobs of UserStoreCrypto: reversible byte scrambling of the users file,
 * salted password hashing, and sealing secrets under a key file. Sealing needs no setup beyond a
 * folder: the first seal in an empty temporary directory creates the key file, and later opens
 * must name that same path. The tests check the key file's mode and size, and that damaged input
 * fails without throwing.
 */
#include "permissionFramework/UserStoreCrypto.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using ax::UserStoreCrypto;

TEST(UserStoreCrypto, ScramblingRotatesEachByteAndKeepsZeroTheOnlyZero)
{
    std::string text = "<a>";
    UserStoreCrypto::scramble(text);
    EXPECT_EQ(text, std::string("\xe1\x0b\xf1"));

    // Every byte value except zero, so the loop checks that no nonzero byte scrambles to zero and
    // that unscramble undoes scramble for all 255 of them.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string scrambled = all;
    UserStoreCrypto::scramble(scrambled);
    EXPECT_EQ(scrambled.find('\0'), std::string::npos);
    UserStoreCrypto::unscramble(scrambled);
    EXPECT_EQ(scrambled, all);

    // A zero byte in the middle stays zero, and the bytes after it are left untouched.
    std::string withZero("ab\0cd", 5);
    UserStoreCrypto::scramble(withZero);
    EXPECT_EQ(withZero.substr(2), std::string("\0cd", 3));
}

TEST(UserStoreCrypto, PasswordsAreStoredOnlyAsHashes)
{
    ax::String hash = UserStoreCrypto::passwordForStorage(L"pa55 w\u00f6rd");
    EXPECT_TRUE(UserStoreCrypto::isPasswordHash(hash));
    // A value that is already a hash goes through passwordForStorage unchanged, so storing a
    // stored password does not hash it twice.
    EXPECT_EQ(UserStoreCrypto::passwordForStorage(hash), hash);
    EXPECT_TRUE(UserStoreCrypto::verifyPassword(hash, L"pa55 w\u00f6rd"));
    // Only the letter case of one character differs, so the comparison is case-sensitive.
    EXPECT_FALSE(UserStoreCrypto::verifyPassword(hash, L"pa55 w\u00d6rd"));
    // The hash string itself is not accepted as the password.
    EXPECT_FALSE(UserStoreCrypto::verifyPassword(hash, hash));
    // Two hashes of one password differ (salted).
    EXPECT_NE(UserStoreCrypto::hashPassword(L"x"), UserStoreCrypto::hashPassword(L"x"));
    // A damaged hash verifies nothing.
    ax::String damaged = hash;
    // Swapping between 'A' and 'B' always changes the character, whatever it was.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == L'A' ? L'B' : L'A';
    EXPECT_FALSE(UserStoreCrypto::verifyPassword(damaged, L"pa55 w\u00f6rd"));
}

TEST(UserStoreCrypto, SealedSecretsOpenOnlyUnderTheirKeyAndUnaltered)
{
    testsupport::TempDir dir;
    const std::string key = (dir / "users.key").string();
    // The key file does not exist yet, so seal creates it; the stat checks below confirm it is
    // owner-only and 32 bytes long.
    ax::String sealed = UserStoreCrypto::seal(L"device pw", key);
    EXPECT_TRUE(UserStoreCrypto::isSealed(sealed));
    EXPECT_EQ(sealed.find(L"device"), ax::String::npos);
    struct stat st;
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    ax::String plain;
    ASSERT_TRUE(UserStoreCrypto::open(sealed, key, plain));
    EXPECT_EQ(plain, L"device pw");
    // secretForStorage leaves a sealed value as it is and seals a plain one.
    EXPECT_EQ(UserStoreCrypto::secretForStorage(sealed, key), sealed);
    ax::String resealed = UserStoreCrypto::secretForStorage(L"device pw", key);
    EXPECT_NE(resealed, sealed); // a fresh nonce every time
    ASSERT_TRUE(UserStoreCrypto::open(resealed, key, plain));

    ax::String altered = sealed;
    altered[altered.size() - 5] = altered[altered.size() - 5] == L'A' ? L'B' : L'A';
    EXPECT_FALSE(UserStoreCrypto::open(altered, key, plain));
    // Text shaped like a sealed value but not valid base64, and text with no sealed form at all,
    // both fail to open rather than throw.
    EXPECT_FALSE(UserStoreCrypto::open(L"$sbox$!!notbase64", key, plain));
    EXPECT_FALSE(UserStoreCrypto::open(L"plain", key, plain));

    testsupport::TempDir other;
    const std::string otherKey = (other / "users.key").string();
    UserStoreCrypto::seal(L"x", otherKey);
    EXPECT_FALSE(UserStoreCrypto::open(sealed, otherKey, plain));
    EXPECT_FALSE(UserStoreCrypto::open(sealed, (other / "missing.key").string(), plain));
}

TEST(UserStoreCrypto, DamagedKeyFileIsNeitherUsedNorReplaced)
{
    testsupport::TempDir dir;
    auto key = dir.write("users.key", "short");
    // A key file of the wrong length makes seal throw, and the file is not overwritten with a new
    // key.
    EXPECT_THROW(UserStoreCrypto::seal(L"x", key.string()), std::runtime_error);
    EXPECT_EQ(testsupport::TempDir::read(key), "short");
}

} // namespace
