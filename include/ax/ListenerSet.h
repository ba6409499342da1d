#pragma once
// One side of a two-way link between an event source and its listeners.
//
// Each side keeps the set of the other side's pointers. Adding or removing on one side
// does the other side's half too, so neither side can call into an object that is gone:
// a derived class calls unlinkAll() from its destructor (the base destructor cannot, as
// by then the object is no longer the derived type the other side knows it as).

#include <cstddef>
#include <set>
#include <vector>

namespace ax {

template <class Other, class Self>
class ListenerSet {
public:
    ListenerSet() = default;
    ListenerSet(const ListenerSet&) = delete;
    ListenerSet& operator=(const ListenerSet&) = delete;

    // True when the pointer was not yet in the set; only then is the other side told.
    bool add(Other other)
    {
        if (!other || !m_items.insert(other).second)
            return false;
        other->add(self());
        return true;
    }

    // True when the pointer was in the set; only then is the other side told.
    bool remove(Other other)
    {
        if (m_items.erase(other) == 0)
            return false;
        other->remove(self());
        return true;
    }

    bool contains(Other other) const { return m_items.count(other) != 0; }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    // A copy, so that a listener may add or remove links while it is being called.
    std::vector<Other> items() const { return std::vector<Other>(m_items.begin(), m_items.end()); }

protected:
    ~ListenerSet() = default;

    void unlinkAll()
    {
        for (Other other : items())
            remove(other);
    }

private:
    Self self() { return static_cast<Self>(this); }

    std::set<Other> m_items;
};

} // namespace ax
