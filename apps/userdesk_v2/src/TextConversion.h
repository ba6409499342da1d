#pragma once
// The store and the device jobs keep their texts as ax::String, the windows as wxString;
// both hold the same wide characters, so the conversion copies them as they stand.

#include "ax/String.h"

#include <wx/string.h>

namespace userdesk {

inline wxString toWx(const ax::String& text)
{
    return wxString(static_cast<const std::wstring&>(text));
}

inline ax::String toStore(const wxString& text)
{
    return ax::String(text.ToStdWstring());
}

} // namespace userdesk
