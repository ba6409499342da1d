#pragma once
// Owning containers: a map from keys to owned pointers, its string-keyed refinements,
// and a vector of owned pointers. They have no lock; their owners serialise access.

#include "ax/Exception.h"
#include "ax/String.h"

#include <functional>
#include <map>
#include <vector>

namespace ax {

template <class K, class V, class C = std::less<K>>
class ContainerT {
public:
    using map_type = std::map<K, V*, C>;
    using iterator = typename map_type::iterator;
    using const_iterator = typename map_type::const_iterator;

    ContainerT() = default;
    ContainerT(const ContainerT&) = delete;
    ContainerT& operator=(const ContainerT&) = delete;
    virtual ~ContainerT() { clear(); }

    // The value of the key; throws name_error "name not found" when it is absent.
    V* get(const K& key) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            AX_THROW(name_error, "name not found");
        return it->second;
    }

    // The value of the key, or null.
    V* find(const K& key) const
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }

    bool contains(const K& key) const { return m_map.find(key) != m_map.end(); }

    // Inserts when the key is absent. Returns the value held under the key afterwards:
    // when the key was present the given value is not stored and stays the caller's.
    V* insert(const K& key, V* value)
    {
        auto result = m_map.emplace(key, value);
        return result.first->second;
    }

    // Takes the value of the key out without deleting it; null when absent.
    V* detach(const K& key)
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return nullptr;
        V* v = it->second;
        m_map.erase(it);
        return v;
    }

    // Deletes the value of the key; false when absent.
    bool erase(const K& key)
    {
        V* v = detach(key);
        delete v;
        return v != nullptr;
    }

    // Deletes every value and empties the map.
    void clear()
    {
        map_type doomed;
        doomed.swap(m_map);
        for (auto& entry : doomed)
            delete entry.second;
    }

    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const map_type& map() const { return m_map; }

protected:
    map_type m_map;
};

template <class V, class C = std::less<String>>
class StringContainerT : public ContainerT<String, V, C> {
public:
    // Moves the value of oldKey to newKey. Throws name_error: "name not found" when oldKey
    // is absent, "bad name" for an empty newKey, "invalid name" when newKey is taken under
    // the container's comparison (a change of letter case only, in a case-insensitive one).
    void rename(const String& oldKey, const String& newKey)
    {
        auto& m = this->m_map;
        auto it = m.find(oldKey);
        if (it == m.end())
            AX_THROW(name_error, "name not found");
        if (newKey.empty())
            AX_THROW(name_error, "bad name");
        if (m.find(newKey) != m.end())
            AX_THROW(name_error, "invalid name");
        V* v = it->second;
        m.erase(it);
        m.emplace(newKey, v);
    }
};

template <class V, class C = std::less<String>>
class UTFStringContainerT : public StringContainerT<V, C> {
};

// A vector of owned pointers: clear and the destructor delete every element.
template <class T>
class ContainerVectorT : public std::vector<T*> {
public:
    ContainerVectorT() = default;
    ContainerVectorT(const ContainerVectorT&) = delete;
    ContainerVectorT& operator=(const ContainerVectorT&) = delete;
    virtual ~ContainerVectorT() { clear(); }

    void clear()
    {
        std::vector<T*> doomed;
        doomed.swap(*this);
        for (T* p : doomed)
            delete p;
    }
};

} // namespace ax
