// Password hashing at libsodium's least cost, so that the suite stays quick under the
// sanitizers; the stored strings carry their own cost, so verifying is unaffected.
#include "permissionFramework/UserStoreCrypto.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

class CheapHashing : public testing::Environment {
public:
    void SetUp() override
    {
        ax::UserStoreCrypto::setHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    }
};

testing::Environment* const cheapHashing = testing::AddGlobalTestEnvironment(new CheapHashing);

} // namespace
