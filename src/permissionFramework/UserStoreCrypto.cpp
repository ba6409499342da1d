/*
 * Provides three protections for the users file: a byte scramble for the whole file, Argon2
 * hashing and checking of login passwords, and crypto_secretbox sealing of device secrets under a
 * per-installation key file. Each public entry that uses libsodium calls initSodium first. The key
 * file is read by loadKey wherever a key is needed, but only seal creates it, through
 * loadOrCreateKey; open fails when the key file is absent. The hash cost lives in two process-wide
 * atomics that setHashCost and resetHashCost write and hashPassword reads.
 */
#include "permissionFramework/UserStoreCrypto.h"

#include <sodium.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ax {

const char* const UserStoreCrypto::kSealedPrefix = "$sbox$";

namespace {

// Each limit is loaded and stored atomically, but the two are separate variables and are not
// changed together.
std::atomic<unsigned long long> g_opsLimit { crypto_pwhash_OPSLIMIT_INTERACTIVE };
std::atomic<std::size_t> g_memLimit { crypto_pwhash_MEMLIMIT_INTERACTIVE };

void initSodium()
{
    // sodium_init returns 1 when libsodium is already initialised, so repeated calls pass; only a
    // negative result throws.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

// Wide text to the UTF-8 bytes that are hashed or sealed; false for text that has no
// UTF-8 form (a lone surrogate).
bool utf8Of(const String& text, std::string& out)
{
    // toString throws for text with no UTF-8 form; that exception becomes false here.
    try {
        out = text.toString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool readAll(int fd, unsigned char* buffer, std::size_t n)
{
    std::size_t got = 0;
    // Retries after EINTR and continues after short reads. End of file before n bytes, or an
    // error, gives false.
    while (got < n) {
        ssize_t r = ::read(fd, buffer + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    // The key file holds exactly the key: anything after it means it is not ours.
    unsigned char extra;
    return ::read(fd, &extra, 1) == 0;
}

bool loadKey(const std::string& keyFile, unsigned char key[crypto_secretbox_KEYBYTES])
{
    // O_NOFOLLOW makes the open fail when the final path component is a symbolic link.
    int fd = ::open(keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Accepts only a regular file of exactly crypto_secretbox_KEYBYTES (32) bytes whose read
    // yields exactly that many.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES)
        && readAll(fd, key, crypto_secretbox_KEYBYTES);
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const unsigned char* data, std::size_t n)
{
    std::size_t put = 0;
    // Loops over partial writes and EINTR. A zero-byte write counts as failure so the loop cannot
    // spin.
    while (put < n) {
        ssize_t w = ::write(fd, data + put, n - put);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        put += static_cast<std::size_t>(w);
    }
    return true;
}

// Makes the key file without ever leaving a partial or readable one in its place: the key
// is written to a private temporary file that is then linked under the final name. When
// another process made the file first, its key is used.
void loadOrCreateKey(const std::string& keyFile, unsigned char key[crypto_secretbox_KEYBYTES])
{
    if (loadKey(keyFile, key))
        return;
    struct stat st;
    // Anything already at that name, such as a wrong-size file, a directory or a link, is an error
    // and is never replaced.
    if (lstat(keyFile.c_str(), &st) == 0)
        throw std::runtime_error("the key file '" + keyFile + "' is not a usable key");

    std::string temp = keyFile + ".XXXXXX";
    // mkostemp replaces the trailing XXXXXX in place and creates the file exclusively.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot create the key file '" + keyFile + "': " + std::strerror(errno));
    // Sets mode 0600 explicitly before any key byte is written.
    fchmod(fd, 0600);
    unsigned char fresh[crypto_secretbox_KEYBYTES];
    randombytes_buf(fresh, sizeof fresh);
    bool written = writeAll(fd, fresh, sizeof fresh) && fsync(fd) == 0;
    ::close(fd);
    // link never overwrites: if another process placed a key file meanwhile, this fails with
    // EEXIST and that key stays.
    bool linked = written && ::link(temp.c_str(), keyFile.c_str()) == 0;
    // Saved before unlink can overwrite errno.
    int linkError = errno;
    ::unlink(temp.c_str());
    sodium_memzero(fresh, sizeof fresh);
    // Three outcomes: linked, then load it; written but beaten by another process (EEXIST), then
    // load theirs; anything else throws.
    if (!linked && !(written && linkError == EEXIST))
        throw std::runtime_error("cannot create the key file '" + keyFile + "'");
    // The returned key is always the one read back from disk, whichever process wrote it.
    if (!loadKey(keyFile, key))
        throw std::runtime_error("the key file '" + keyFile + "' is not a usable key");
}

} // namespace

void UserStoreCrypto::scramble(std::string& bytes)
{
    for (char& c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b == 0)
            break;
        // Rotates left by 3 bits; for example 0x41 (0100 0001) becomes 0x0A (0000 1010).
        c = static_cast<char>(static_cast<unsigned char>((b << 3) | (b >> 5)));
    }
}

void UserStoreCrypto::unscramble(std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) {
            // The text ends at the first zero byte, so trailing bytes after it are dropped.
            bytes.resize(i);
            break;
        }
        // Rotates right by 3 bits, undoing scramble: 0x0A goes back to 0x41.
        bytes[i] = static_cast<char>(static_cast<unsigned char>((b >> 3) | (b << 5)));
    }
}

bool UserStoreCrypto::isPasswordHash(const String& stored)
{
    // Matches the prefixes of both Argon2 variants: "$argon2i$" is 9 characters and "$argon2id$"
    // is 10.
    return stored.compare(0, 9, L"$argon2i$") == 0 || stored.compare(0, 10, L"$argon2id$") == 0;
}

String UserStoreCrypto::hashPassword(const String& plain)
{
    initSodium();
    std::string utf8;
    if (!utf8Of(plain, utf8))
        throw std::runtime_error("the password cannot be encoded");
    char out[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str writes a NUL-terminated string that fits in crypto_pwhash_STRBYTES.
    int rc = crypto_pwhash_str(out, utf8.data(), utf8.size(), g_opsLimit.load(), g_memLimit.load());
    // Zeroes the UTF-8 copy of the password before the result is checked, so a throw below leaves
    // no copy behind.
    sodium_memzero(utf8.data(), utf8.size());
    if (rc != 0)
        throw std::runtime_error("the password cannot be hashed");
    return String(std::string(out));
}

bool UserStoreCrypto::verifyPassword(const String& stored, const String& given)
{
    std::string utf8;
    if (!utf8Of(given, utf8))
        return false;
    bool ok;
    if (isPasswordHash(stored)) {
        initSodium();
        std::string hash = stored.toString();
        ok = crypto_pwhash_str_verify(hash.c_str(), utf8.data(), utf8.size()) == 0;
    } else {
        std::string held;
        // Lengths are compared first, so sodium_memcmp is called only on equal-sized buffers. A
        // stored value with no UTF-8 form never matches.
        ok = utf8Of(stored, held) && held.size() == utf8.size()
            && sodium_memcmp(held.data(), utf8.data(), held.size()) == 0;
        sodium_memzero(held.data(), held.size());
    }
    sodium_memzero(utf8.data(), utf8.size());
    return ok;
}

String UserStoreCrypto::passwordForStorage(const String& held)
{
    return isPasswordHash(held) ? held : hashPassword(held);
}

void UserStoreCrypto::setHashCost(unsigned long long opsLimit, std::size_t memLimit)
{
    // Values below libsodium's minimums are raised to those minimums.
    g_opsLimit = opsLimit < crypto_pwhash_OPSLIMIT_MIN ? crypto_pwhash_OPSLIMIT_MIN : opsLimit;
    g_memLimit = memLimit < crypto_pwhash_MEMLIMIT_MIN ? crypto_pwhash_MEMLIMIT_MIN : memLimit;
}

void UserStoreCrypto::resetHashCost()
{
    g_opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    g_memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

std::string UserStoreCrypto::keyFileOf(const std::string& runtimeFolder)
{
    return runtimeFolder + "data/users.key";
}

bool UserStoreCrypto::isSealed(const String& stored)
{
    return stored.compare(0, std::strlen(kSealedPrefix), String(kSealedPrefix)) == 0;
}

String UserStoreCrypto::seal(const String& plain, const std::string& keyFile)
{
    initSodium();
    std::string utf8;
    if (!utf8Of(plain, utf8))
        throw std::runtime_error("the secret cannot be encoded");
    unsigned char key[crypto_secretbox_KEYBYTES];
    loadOrCreateKey(keyFile, key);

    // Layout is nonce, then MAC, then ciphertext. A 5-byte secret gives 24 + 16 + 5 = 45 bytes.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + utf8.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    sodium_memzero(utf8.data(), utf8.size());

    // The encoded length includes the terminating NUL: 45 bytes become 60 base64 characters plus
    // 1.
    std::vector<char> text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    return String(std::string(kSealedPrefix) + text.data());
}

bool UserStoreCrypto::open(const String& sealed, const std::string& keyFile, String& plain)
{
    if (!isSealed(sealed))
        return false;
    initSodium();
    std::string text;
    if (!utf8Of(sealed.substr(std::strlen(kSealedPrefix)), text))
        return false;
    // Decoded data is never longer than its base64 text, so text.size() bytes always hold it.
    std::vector<unsigned char> box(text.size());
    size_t boxLength = 0;
    // Rejects invalid base64 and anything shorter than nonce plus MAC (40 bytes), which could hold
    // no box.
    if (sodium_base642bin(box.data(), box.size(), text.c_str(), text.size(), nullptr, &boxLength, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0
        || boxLength < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(keyFile, key))
        return false;
    std::size_t length = boxLength - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string out(length, '\0');
    // Fails when the MAC does not match, meaning a different key or altered text. The buffer
    // starts after the nonce and holds MAC and ciphertext.
    bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                         box.data() + crypto_secretbox_NONCEBYTES,
                                         boxLength - crypto_secretbox_NONCEBYTES, box.data(), key)
        == 0;
    sodium_memzero(key, sizeof key);
    if (ok)
        plain = fromUtf8(out);
    sodium_memzero(out.data(), out.size());
    return ok;
}

String UserStoreCrypto::secretForStorage(const String& held, const std::string& keyFile)
{
    return isSealed(held) ? held : seal(held, keyFile);
}

} // namespace ax
