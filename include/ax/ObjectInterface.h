#pragma once
// The base of every node a catalogue holds and a tree view shows.

#include "ax/String.h"

namespace ax {

class ObjectInterface {
public:
    virtual ~ObjectInterface() = default;
    // The node's name, its catalogue key. A catalogue reads it afresh at every call, so a
    // node whose name changes must be moved with the catalogue's renameObject.
    virtual const String& getName() const = 0;
};

} // namespace ax
