#pragma once
// Named, indexed string properties that views read and change generically. The values
// live in the owning object: the manager's table maps each name to an accessor, which
// it calls with the owner's context value. Integers travel as decimal text. Listeners
// hear every change before it is written (and may alter it) and after.

#include "ax/String.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace ax {

class PropManagerInterface;

// Opaque value handed to every accessor call; wide enough for a pointer.
using PropContext = std::intptr_t;

// Reads and writes one property's values in its owner. Owned by whoever fills the table.
class PropAccessor {
public:
    virtual ~PropAccessor() = default;
    virtual void get(String& result, PropContext context, int index) = 0;
    virtual void set(PropContext context, const String& text, int index) = 0;
    // Number of indexed values the property has.
    virtual int count() = 0;
};

// Not owned by the manager; remove it before it goes away.
class PropListener {
public:
    // Before the write; may replace the text and the index that will be written.
    virtual void beforeChange(PropManagerInterface& manager, const String& name, String& text,
                              int& index) = 0;
    virtual void afterChange(PropManagerInterface& manager, const String& name,
                             const String& text, int index) = 0;

protected:
    ~PropListener() = default;
};

// One row of the table. The third text is the property's name; the other fields are
// the owners' to use.
struct PropDescriptor {
    std::array<int, 4> numbers{};
    std::array<String, 5> texts;

    const String& name() const { return texts[2]; }
    void setName(const String& name) { texts[2] = name; }
};

struct PropTable {
    std::vector<PropDescriptor> descriptors;
    // By name, ordinal order; the accessors are not owned by the table.
    std::map<String, PropAccessor*> accessors;

    PropAccessor* find(const String& name) const;
};

class PropManagerInterface {
public:
    virtual ~PropManagerInterface() = default;
    // Re-sends every value of every property through setString.
    virtual void notifyAll() = 0;
    virtual PropTable& getTable() = 0;
    virtual const PropTable& getTable() const = 0;
    virtual PropContext& getContext() = 0;
    virtual const PropContext& getContext() const = 0;
    // A name the table does not hold reads as "", count 0 and 0.
    virtual String getString(const String& name, int index) const = 0;
    virtual int getCount(const String& name) const = 0;
    virtual long getInt(const String& name, int index, std::uint8_t radix) const = 0;
    // A name the table does not hold is ignored.
    virtual void setString(const String& name, const String& text, int index) = 0;
    virtual void setInt(const String& name, int value, int index) = 0;
    virtual void addListener(PropListener* listener) = 0;
    virtual void setSilent(bool silent) = 0;
    virtual void removeListener(PropListener* listener) = 0;
};

class PropManager : public PropManagerInterface {
public:
    PropManager();
    ~PropManager() override;
    PropManager(const PropManager&) = delete;
    PropManager& operator=(const PropManager&) = delete;

    void notifyAll() override;
    PropTable& getTable() override;
    const PropTable& getTable() const override;
    PropContext& getContext() override;
    const PropContext& getContext() const override;
    String getString(const String& name, int index) const override;
    int getCount(const String& name) const override;
    // An empty value gives 0; a radix other than 0 or 2..36 throws std::invalid_argument.
    long getInt(const String& name, int index, std::uint8_t radix = 10) const override;
    void setString(const String& name, const String& text, int index) override;
    void setInt(const String& name, int value, int index) override;
    // Appends; a listener added twice is called twice.
    void addListener(PropListener* listener) override;
    void setSilent(bool silent) override;
    // Removes the first entry of the listener only.
    void removeListener(PropListener* listener) override;

    bool isSilent() const { return m_silent; }

private:
    void tell(const String& name, String& text, int& index, bool before);

    bool m_silent = false;
    PropContext m_context = 0;
    std::vector<PropListener*> m_listeners;
    PropTable* m_table;
};

} // namespace ax
