#include "ax/ObjectCatalog.h"

#include <OpenThreads/ScopedLock>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <stdexcept>

namespace ax {

namespace {

rlog::RLogChannel* catalogChannel = RLOG_CHANNEL("debug/objectCatalog");

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

// Two different objects under one key: the catalogue never holds both.
[[noreturn]] void badPointer()
{
    throw std::runtime_error("bad object pointer");
}

// Inserts under the object's key. True when inserted, false when the key already holds
// this very object; another object under the key throws.
bool insertByKey(ObjectMap& map, ObjectInterface* object)
{
    auto result = map.emplace(object->getName(), object);
    if (result.second)
        return true;
    if (result.first->second != object)
        badPointer();
    return false;
}

// Erases the object's entry. False when the key is absent; another object under the key
// throws.
bool eraseObject(ObjectMap& map, ObjectInterface* object)
{
    auto it = map.find(object->getName());
    if (it == map.end())
        return false;
    if (it->second != object)
        throw std::runtime_error("bad object");
    map.erase(it);
    return true;
}

// Whether the key holds this object (absent: false; another object: throws).
bool holds(const ObjectMap& map, const String& key, const ObjectInterface* object)
{
    auto it = map.find(key);
    if (it == map.end())
        return false;
    if (it->second != object)
        badPointer();
    return true;
}

// Moves the object's entry from the previous key to its current one. Only the entry that
// holds this object moves, and only onto a free key (or onto itself, when just the letter
// case of the name changed).
bool moveKey(ObjectMap& map, ObjectInterface* object, const String& previousKey)
{
    auto from = map.find(previousKey);
    if (from == map.end() || from->second != object)
        return false;
    const String& key = object->getName();
    auto to = map.find(key);
    if (to != map.end() && to != from)
        return false;
    map.erase(from);
    map.emplace(key, object);
    return true;
}

} // namespace

ObjectCatalog::ObjectCatalog(bool ownsObjects)
    : m_ownsObjects(ownsObjects)
{
    (void)m_unused;
}

ObjectCatalog::~ObjectCatalog()
{
    clear();
}

void ObjectCatalog::addListener(ObjectCatalogListener* listener)
{
    Lock lock(m_mutex);
    if (!m_listener)
        m_listener = listener;
}

void ObjectCatalog::removeListener(ObjectCatalogListener* listener)
{
    Lock lock(m_mutex);
    if (m_listener == listener)
        m_listener = nullptr;
}

void ObjectCatalog::setStorage(ObjectCatalogStorageInterface* storage)
{
    Lock lock(m_mutex);
    m_storage = storage;
}

bool ObjectCatalog::load(bool clearFirst)
{
    if (!m_storage)
        return false;
    if (clearFirst)
        clear();
    return m_storage->load(*this);
}

bool ObjectCatalog::save()
{
    if (!m_storage)
        return false;
    return m_storage->save(*this);
}

int ObjectCatalog::addObject(ObjectInterface* object)
{
    Lock lock(m_mutex);
    try {
        const String& key = object->getName();
        auto removal = m_removals.find(key);
        if (removal != m_removals.end()) {
            if (removal->second != object)
                badPointer();
            m_removals.erase(removal);
            return 2;
        }
        if (holds(m_additions, key, object) || holds(m_committed, key, object))
            return 0;
        m_additions.emplace(key, object);
        return 1;
    } catch (const std::exception& e) {
        rLog(catalogChannel, "addObject: %s", e.what());
        return 0;
    }
}

int ObjectCatalog::removeObject(ObjectInterface* object)
{
    Lock lock(m_mutex);
    try {
        const String& key = object->getName();
        if (holds(m_additions, key, object)) {
            m_additions.erase(key);
            return 2;
        }
        if (holds(m_committed, key, object)) {
            eraseObject(m_changes, object);
            insertByKey(m_removals, object);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        rLog(catalogChannel, "removeObject: %s", e.what());
        return 0;
    }
}

int ObjectCatalog::updateObject(ObjectInterface* object)
{
    Lock lock(m_mutex);
    try {
        const String& key = object->getName();
        if (holds(m_additions, key, object) || holds(m_removals, key, object))
            return 0;
        if (holds(m_committed, key, object)) {
            insertByKey(m_changes, object);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        rLog(catalogChannel, "updateObject: %s", e.what());
        return 0;
    }
}

int ObjectCatalog::renameObject(ObjectInterface* object, const String& previousKey)
{
    Lock lock(m_mutex);
    try {
        // The new name must be free of other objects, committed or pending addition, or
        // the commit would find two objects under one key.
        for (const ObjectMap* map : { &m_committed, &m_additions }) {
            auto it = map->find(object->getName());
            if (it != map->end() && it->second != object)
                return 0;
        }
        // An object on its way out is not queued as changed: the listener would hear of
        // it after the commit had destroyed it.
        bool leaving = moveKey(m_removals, object, previousKey);
        if (moveKey(m_committed, object, previousKey)) {
            if (!moveKey(m_changes, object, previousKey) && !leaving)
                insertByKey(m_changes, object);
            return 2;
        }
        return moveKey(m_additions, object, previousKey) ? 2 : 0;
    } catch (const std::exception& e) {
        rLog(catalogChannel, "renameObject: %s", e.what());
        return 0;
    }
}

void ObjectCatalog::removeAllObjects()
{
    Lock lock(m_mutex);
    for (auto& entry : m_committed)
        m_removals.emplace(entry.first, entry.second);
    ObjectMap doomed;
    doomed.swap(m_additions);
    if (m_ownsObjects)
        for (auto& entry : doomed)
            delete entry.second;
    m_changes.clear();
}

void ObjectCatalog::commit()
{
    Lock lock(m_mutex);
    if (m_removals.empty() && m_additions.empty() && m_changes.empty())
        return;
    try {
        if (!m_removals.empty()) {
            if (m_listener)
                m_listener->removed(m_removals);
            // Each entry leaves the map before its object is destroyed, so that a failure
            // half-way never leaves a deleted object pending.
            while (!m_removals.empty()) {
                ObjectInterface* object = m_removals.begin()->second;
                m_removals.erase(m_removals.begin());
                destroyObject(object);
            }
        }
        // Applied work leaves its pending map before the listener hears of it: a listener
        // that reads the catalogue sees each object once, and one that fails does not get
        // the same report again at the next commit.
        if (!m_additions.empty()) {
            ObjectMap added;
            added.swap(m_additions);
            for (auto& entry : added)
                insertObject(entry.second);
            if (m_listener)
                m_listener->added(added);
        }
        if (!m_changes.empty()) {
            ObjectMap changed;
            changed.swap(m_changes);
            for (auto& entry : changed) {
                auto committed = m_committed.find(entry.first);
                replaceObject(committed == m_committed.end() ? nullptr : committed->second, entry.second);
            }
            if (m_listener)
                m_listener->changed(changed);
        }
    } catch (const std::exception& e) {
        rLog(catalogChannel, "commit ended early: %s", e.what());
    }
}

bool ObjectCatalog::hasPendingChanges() const
{
    Lock lock(m_mutex);
    return !m_removals.empty() || !m_additions.empty() || !m_changes.empty();
}

ObjectInterface* ObjectCatalog::getObject(const String& key) const
{
    Lock lock(m_mutex);
    auto it = m_committed.find(key);
    if (it != m_committed.end())
        return it->second;
    it = m_additions.find(key);
    return it == m_additions.end() ? nullptr : it->second;
}

bool ObjectCatalog::contains(const ObjectInterface* object) const
{
    Lock lock(m_mutex);
    return contains(object->getName());
}

bool ObjectCatalog::contains(const String& key) const
{
    Lock lock(m_mutex);
    return m_committed.count(key) != 0 || m_additions.count(key) != 0;
}

void ObjectCatalog::getObjects(std::vector<ObjectInterface*>& out, bool clearFirst) const
{
    Lock lock(m_mutex);
    if (clearFirst)
        out.clear();
    for (auto& entry : m_committed)
        out.push_back(entry.second);
    for (auto& entry : m_additions)
        out.push_back(entry.second);
}

void ObjectCatalog::getObjects(ObjectMap& out, bool clearFirst) const
{
    Lock lock(m_mutex);
    if (clearFirst)
        out.clear();
    out.insert(m_committed.begin(), m_committed.end());
    for (auto& entry : m_additions)
        out[entry.first] = entry.second;
}

void ObjectCatalog::clear()
{
    Lock lock(m_mutex);
    ObjectMap additions, committed;
    additions.swap(m_additions);
    committed.swap(m_committed);
    m_removals.clear();
    m_changes.clear();
    if (m_ownsObjects) {
        for (auto& entry : additions)
            delete entry.second;
        for (auto& entry : committed)
            delete entry.second;
    }
    onCleared();
}

void ObjectCatalog::destroyObject(ObjectInterface* object)
{
    if (eraseObject(m_committed, object) && m_ownsObjects)
        delete object;
}

void ObjectCatalog::insertObject(ObjectInterface* object)
{
    insertByKey(m_committed, object);
}

void ObjectCatalog::replaceObject(ObjectInterface* oldObject, ObjectInterface* newObject)
{
    if (!oldObject || oldObject == newObject)
        return;
    eraseObject(m_committed, oldObject);
    insertByKey(m_committed, newObject);
    if (m_ownsObjects)
        delete oldObject;
}

} // namespace ax
