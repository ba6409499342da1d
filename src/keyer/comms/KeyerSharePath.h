#pragma once
// Files of a device that is a Windows file share mounted on this machine (device type 9).

#include "ax/String.h"

namespace ax {

// The path of name in folder under the mounted share root. False, with the reason in why,
// when the root is a network name (the system mounts the share; such a name would bypass
// the mount) or when folder or name would lead out of the share: absolute parts, "..",
// a name with a separator, "." or "..", control characters (a Windows share has no such
// names), or a link that points elsewhere. subject starts the message of a refused path.
bool shareFilePath(const String& root, const String& folder, const String& name, String& path, String& why,
                   const String& subject = L"Path");

} // namespace ax
