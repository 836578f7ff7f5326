#pragma once
// The callback record of the infrastructure: the work of a pooled thread, the callback of a timer and
// the set-time hook are all kept as one of these.
//
// A record is a plain value (copying copies its three members); it owns nothing. Calling an empty
// record returns 0 and does nothing. A member callback must not outlive its object.

#include <cstdint>

namespace infra {

class CCallback {
public:
    enum Kind { Empty = 0, Member = 1, Plain = 2 };

    using PlainFn = intptr_t (*)(void* arg1, void* arg2);
    // A member callback is kept as a trampoline that calls the member function on the object.
    using MemberFn = intptr_t (*)(void* object, void* arg1, void* arg2);

    CCallback() = default;

    // A plain function taking one or two arguments (the second is 0 where one is passed).
    static CCallback FromFunction(PlainFn fn)
    {
        CCallback c;
        c.m_function = reinterpret_cast<void*>(fn);
        c.m_kind = fn ? Plain : Empty;
        return c;
    }
    static CCallback FromFunction(intptr_t (*fn)(void* arg))
    {
        CCallback c;
        c.m_function = reinterpret_cast<void*>(fn);
        c.m_kind = fn ? OneArgPlain : Empty;
        return c;
    }

    // A member function `intptr_t T::method(void* arg)` called on object.
    template <class T, intptr_t (T::*Method)(void*)> static CCallback FromMember(T* object)
    {
        CCallback c;
        c.m_function = reinterpret_cast<void*>(&CallMember<T, Method>);
        c.m_object = object;
        c.m_kind = object ? Member : Empty;
        return c;
    }

    int Kind() const { return m_kind == OneArgPlain ? Plain : m_kind; }
    bool IsEmpty() const { return m_kind == Empty; }

    intptr_t operator()(void* arg1, void* arg2 = nullptr) const
    {
        switch (m_kind) {
        case Empty:
            return 0;
        case Member:
            return reinterpret_cast<MemberFn>(m_function)(m_object, arg1, arg2);
        case OneArgPlain:
            return reinterpret_cast<intptr_t (*)(void*)>(m_function)(arg1);
        default:
            return reinterpret_cast<PlainFn>(m_function)(arg1, arg2);
        }
    }

private:
    // A plain function of one argument; reported as Plain by Kind().
    static constexpr int OneArgPlain = 3;

    template <class T, intptr_t (T::*Method)(void*)>
    static intptr_t CallMember(void* object, void* arg1, void*)
    {
        return (static_cast<T*>(object)->*Method)(arg1);
    }

    void* m_function = nullptr;
    void* m_object = nullptr;
    int m_kind = Empty;
};

} // namespace infra
