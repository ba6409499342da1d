#pragma once
// How the programs reach the Internet through a proxy: a plain value that the options
// page edits, the settings files keep and every Internet data source copies.

#include "ax/String.h"

#include <cstdint>

namespace ax {

struct ProxySettings {
    // Hosts reached without the proxy, in libcurl's form: names separated by ",".
    String exceptions;
    // Clear text in memory only; whoever persists the record stores it sealed.
    String password;
    String host;
    String userName;
    std::int32_t port = 80;
    bool useAuthentication = false;
    bool useProxy = false;
    // Set by the settings reader when the record came from a settings file.
    bool loaded = false;
};

} // namespace ax
