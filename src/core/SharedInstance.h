#pragma once

// The storage of a program-wide object that is made on first use. The feed's threads reach some of these objects
// before the interface thread does, so the first use may come from any thread: creation is serialised and a made
// object is published whole. Delete is for the owner's DeleteInstance (shutdown and tests), when no other thread
// still uses the object.

#include <atomic>
#include <mutex>

template <class T> class SharedInstance {
public:
    // The object; make() (returning a new T, or null when it cannot be made) is called at most once until Delete.
    template <class Make> T* Get(Make make) {
        if (T* existing = m_object.load(std::memory_order_acquire))
            return existing;
        std::lock_guard<std::mutex> lock(m_mutex);
        T* object = m_object.load(std::memory_order_relaxed);
        if (object == nullptr) {
            object = make();
            m_object.store(object, std::memory_order_release);
        }
        return object;
    }

    void Delete() {
        std::lock_guard<std::mutex> lock(m_mutex);
        delete m_object.exchange(nullptr);
    }

private:
    std::atomic<T*> m_object{nullptr};
    std::mutex m_mutex;
};
