/*
 * Keeps named properties behind accessors in an owned table, reads and writes them as text through
 * those accessors with the manager's context, and tells registered listeners before and after each
 * write unless silenced. getString and getInt look an accessor up by name and read one indexed
 * value through it. setString and setInt copy the text, let listeners see it (and, through the
 * references tell passes, rewrite it or the index), store it, then tell again. notifyAll replays
 * every described property's current values through setString so listeners hear them. The table is
 * freed in the destructor.
 */
#include "ax/PropManager.h"

#include <algorithm>

namespace ax {

// Null when no accessor is registered under name; every caller then skips the name quietly.
PropAccessor* PropTable::find(const String& name) const
{
    auto it = accessors.find(name);
    return it == accessors.end() ? nullptr : it->second;
}

PropManager::PropManager()
    : m_table(new PropTable)
{
}

PropManager::~PropManager()
{
    delete m_table;
}

void PropManager::notifyAll()
{
    // By index: a listener may fill the table while it hears the values.
    for (std::size_t d = 0; d < m_table->descriptors.size(); ++d) {
        // Copied, not referenced: a listener that adds to the table can reallocate descriptors and
        // leave a reference dangling.
        String name = m_table->descriptors[d].name();
        PropAccessor* accessor = m_table->find(name);
        if (!accessor)
            continue;
        int count = accessor->count();
        for (int i = 0; i < count; ++i) {
            String value;
            accessor->get(value, m_context, i);
            // Going through setString means each stored value is written back and listeners hear
            // it before and after; with m_silent set it only writes the values back.
            setString(name, value, i);
        }
    }
}

PropTable& PropManager::getTable()
{
    // The non-const overload forwards to the const one so both share one body.
    return const_cast<PropTable&>(static_cast<const PropManager*>(this)->getTable());
}

const PropTable& PropManager::getTable() const
{
    return *m_table;
}

PropContext& PropManager::getContext()
{
    return const_cast<PropContext&>(static_cast<const PropManager*>(this)->getContext());
}

const PropContext& PropManager::getContext() const
{
    return m_context;
}

String PropManager::getString(const String& name, int index) const
{
    String value;
    // An unknown name yields an empty string, which getInt then turns into 0.
    if (PropAccessor* accessor = m_table->find(name))
        accessor->get(value, m_context, index);
    return value;
}

int PropManager::getCount(const String& name) const
{
    PropAccessor* accessor = m_table->find(name);
    // An unknown name counts as having no values.
    return accessor ? accessor->count() : 0;
}

long PropManager::getInt(const String& name, int index, std::uint8_t radix) const
{
    // A radix outside 0 and 2..36 makes toLong throw std::invalid_argument.
    return getString(name, index).toLong(radix);
}

void PropManager::setString(const String& name, const String& text, int index)
{
    PropAccessor* accessor = m_table->find(name);
    if (!accessor)
        return;
    // A local copy because tell takes the text and index by reference: what beforeChange listeners
    // leave in them is what the accessor stores and what afterChange listeners see.
    String value = text;
    if (!m_silent)
        tell(name, value, index, true);
    accessor->set(m_context, value, index);
    if (!m_silent)
        tell(name, value, index, false);
}

void PropManager::tell(const String& name, String& text, int& index, bool before)
{
    // Listeners may add or remove listeners while they are told: the ones present at the
    // start hear the change, except those removed meanwhile (they may be gone already).
    const std::vector<PropListener*> listeners = m_listeners;
    for (PropListener* listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            continue;
        if (before)
            listener->beforeChange(*this, name, text, index);
        else
            listener->afterChange(*this, name, text, index);
    }
}

void PropManager::setInt(const String& name, int value, int index)
{
    // For example 42 is written as the text "42".
    setString(name, String::format(L"%d", value), index);
}

void PropManager::addListener(PropListener* listener)
{
    // Duplicates are kept: a listener added twice is told twice, and each removeListener call
    // takes out one entry.
    m_listeners.push_back(listener);
}

void PropManager::setSilent(bool silent)
{
    m_silent = silent;
}

void PropManager::removeListener(PropListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

} // namespace ax
