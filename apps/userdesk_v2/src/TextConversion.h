#pragma once
// The store's text (ax::String, wide) and the toolkit's (wxString) hold the same wide
// characters; these copy one into the other.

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
