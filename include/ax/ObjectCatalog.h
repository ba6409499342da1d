#pragma once
// A thread-safe catalogue of named nodes whose changes are staged: worker threads add,
// remove, change and rename nodes as pending work, and the owner's commit (on the GUI
// thread) applies it and reports it once to the one listener. Keys are the nodes' names,
// compared without regard to letter case.

#include "ax/ObjectInterface.h"
#include "ax/String.h"

#include <OpenThreads/Mutex>
#include <map>
#include <vector>

namespace ax {

class ObjectCatalog;

using ObjectMap = std::map<String, ObjectInterface*, StringICompare>;

class ObjectCatalogListener {
public:
    virtual ~ObjectCatalogListener() = default;
    // Each receives the whole pending map of its kind; removed is called while the
    // objects still exist. The calls run on the committing thread, under the catalogue's
    // lock (which the same thread may take again).
    virtual void added(const ObjectMap& objects) = 0;
    virtual void removed(const ObjectMap& objects) = 0;
    virtual void changed(const ObjectMap& objects) = 0;
};

class ObjectCatalogStorageInterface {
public:
    virtual ~ObjectCatalogStorageInterface() = default;
    virtual bool load(ObjectCatalog& catalog) = 0;
    virtual bool save(ObjectCatalog& catalog) = 0;
};

class ObjectCatalog {
public:
    explicit ObjectCatalog(bool ownsObjects);
    virtual ~ObjectCatalog();
    ObjectCatalog(const ObjectCatalog&) = delete;
    ObjectCatalog& operator=(const ObjectCatalog&) = delete;

    virtual int getTag() const { return m_tag; }

    // At most one listener: a second one is ignored until the first is removed.
    void addListener(ObjectCatalogListener* listener);
    void removeListener(ObjectCatalogListener* listener);
    void setStorage(ObjectCatalogStorageInterface* storage);
    // False without storage; else (after clear when clearFirst) the storage's answer.
    bool load(bool clearFirst);
    bool save();

    // 1 queued for addition; 2 a pending removal of this object cancelled; 0 already
    // there, or another object holds the name.
    int addObject(ObjectInterface* object);
    // 1 queued for removal; 2 a pending addition withdrawn (not deleted: the caller keeps
    // it); 0 not in the catalogue.
    int removeObject(ObjectInterface* object);
    // 1 queued as changed; 0 when pending addition or removal, or not in the catalogue.
    int updateObject(ObjectInterface* object);
    // Moves an object whose name changed from its previous key: 2 done, 0 not found or
    // the new name is taken.
    int renameObject(ObjectInterface* object, const String& previousKey);
    // Queues every committed object for removal; pending additions are destroyed (deleted
    // when owning) and pending changes dropped.
    void removeAllObjects();
    // Applies the pending removals, additions and changes in that order, telling the
    // listener once per kind.
    void commit();

    bool hasPendingChanges() const;
    // The committed object of the key, else the pending addition, else null.
    ObjectInterface* getObject(const String& key) const;
    bool contains(const ObjectInterface* object) const;
    bool contains(const String& key) const;
    // The committed objects in key order, then the pending additions.
    void getObjects(std::vector<ObjectInterface*>& out, bool clearFirst) const;
    void getObjects(ObjectMap& out, bool clearFirst) const;
    // Deletes (when owning) the pending additions and committed objects, empties every
    // map, then calls onCleared. The listener is not told.
    void clear();

    // The lock every operation takes; the holding thread may take it again.
    OpenThreads::Mutex& mutex() const { return m_mutex; }

protected:
    // Run under the lock of the commit or clear that calls them.
    virtual void destroyObject(ObjectInterface* object);
    virtual void insertObject(ObjectInterface* object);
    virtual void replaceObject(ObjectInterface* oldObject, ObjectInterface* newObject);
    virtual void onCleared() {}

    void setTag(int tag) { m_tag = tag; }
    bool ownsObjects() const { return m_ownsObjects; }

private:
    bool m_ownsObjects;
    int m_unused = -1;
    ObjectCatalogListener* m_listener = nullptr;
    ObjectCatalogStorageInterface* m_storage = nullptr;
    ObjectMap m_removals;
    ObjectMap m_additions;
    ObjectMap m_changes;
    ObjectMap m_committed;
    int m_tag = 0;
    mutable OpenThreads::Mutex m_mutex { OpenThreads::Mutex::MUTEX_RECURSIVE };
};

} // namespace ax
