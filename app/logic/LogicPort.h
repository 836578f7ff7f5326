#pragma once
// What the logic layer reaches above itself (the main window's group edits, the alarm-video dialog,
// the e-map, the tour executor, the playback page) is registered in one way: the object above
// implements the interface and holds a LogicPort<Interface>::Registration while it exists; the layer
// below calls LogicPort<Interface>::Get() and does without when it is null. Only interfaces declared
// with ZORVIK_LOGIC_PORT (in their own header) can be ports, so a misspelt or stray type is a build
// error, not a second global.
//
// Threads: Get from any thread (an atomic load). Register on the GUI thread while no caller below
// runs; a registration replaces the one before it, and its end clears the port only while it still
// holds it.
#include <atomic>
#include <type_traits>

template <class Interface> struct IsLogicPort : std::false_type {
};

// Declares an interface as a port (at namespace scope, after the interface).
#define ZORVIK_LOGIC_PORT(Interface)                                                                         \
    template <> struct IsLogicPort<Interface> : std::true_type {                                             \
    }

template <class Interface> class LogicPort {
    static_assert(IsLogicPort<Interface>::value, "declare the interface with ZORVIK_LOGIC_PORT");

public:
    // The registered object, or null.
    static Interface* Get() { return Slot().load(std::memory_order_acquire); }

    // Registers an object for its lifetime (or until Reset).
    class Registration {
    public:
        explicit Registration(Interface* object) : m_object(object)
        {
            Slot().store(object, std::memory_order_release);
        }
        ~Registration() { Reset(); }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        void Reset()
        {
            Interface* expected = m_object;
            if (m_object)
                Slot().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
            m_object = nullptr;
        }

    private:
        Interface* m_object;
    };

private:
    static std::atomic<Interface*>& Slot()
    {
        static std::atomic<Interface*> slot{nullptr};
        return slot;
    }
};
