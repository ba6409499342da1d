#pragma once
// A word of state bits guarded by a mutex, held by jobs, file records, tree nodes and
// device connections.

#include <OpenThreads/Mutex>
#include <OpenThreads/ScopedLock>

namespace ax {

template <class T>
class UnaryStateInterfaceT {
public:
    virtual ~UnaryStateInterfaceT() = default;
    virtual bool test(T mask) = 0;
    virtual T* value() = 0;
};

template <class T>
class UnaryStateT : public UnaryStateInterfaceT<T> {
public:
    // Whether any bit of the mask is set; a mask of 0 is never set.
    bool test(T mask) override
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
        return (m_word & mask) != 0;
    }

    void set(T word)
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
        m_word = word;
    }

    void setBits(T mask)
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
        m_word |= mask;
    }

    void clearBits(T mask)
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
        m_word &= ~mask;
    }

    T get()
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
        return m_word;
    }

    // The word itself, for callers that change bits while holding mutex().
    T* value() override { return &m_word; }
    OpenThreads::Mutex& mutex() { return m_mutex; }

private:
    OpenThreads::Mutex m_mutex;
    T m_word = 0;
};

} // namespace ax
