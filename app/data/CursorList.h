#pragma once
// The owning record list of the stores: records in insertion order, deleted with the list, walked
// with get-first/get-next cursors kept in the list (one walk per cursor at a time).
//
// A cursor is either on a record or "at the end". First() puts it on the first record; Next() moves
// it one step, and once at the end it stays there. Removing the record under a cursor ends that walk
// (the cursor goes to the end); removing other records keeps the cursor on its record. No lock: the
// owner says which thread may use it.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T> class CursorList {
public:
    static constexpr int kCursors = 2; // a window keeps a walk and a separate rotation
    static constexpr size_t kEnd = static_cast<size_t>(-1);

    CursorList() = default;
    CursorList(const CursorList&) = delete;
    CursorList& operator=(const CursorList&) = delete;

    T* Append(std::unique_ptr<T> item)
    {
        if (!item)
            return nullptr;
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }

    T* First(int cursor = 0)
    {
        m_cursor[cursor] = m_items.empty() ? kEnd : 0;
        return Current(cursor);
    }

    T* Next(int cursor = 0)
    {
        size_t& c = m_cursor[cursor];
        if (c == kEnd)
            return nullptr;
        if (++c >= m_items.size())
            c = kEnd;
        return Current(cursor);
    }

    T* Current(int cursor = 0) const
    {
        const size_t c = m_cursor[cursor];
        return c < m_items.size() ? m_items[c].get() : nullptr;
    }

    bool AtEnd(int cursor = 0) const { return m_cursor[cursor] == kEnd; }
    void ResetCursor(int cursor = 0) { m_cursor[cursor] = kEnd; }

    template <class Pred> T* Find(Pred pred) const
    {
        for (const auto& item : m_items) {
            if (pred(*item))
                return item.get();
        }
        return nullptr;
    }

    // Deletes the first record that pred accepts; false when none does.
    template <class Pred> bool RemoveFirst(Pred pred)
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (pred(*m_items[i])) {
                EraseAt(i);
                return true;
            }
        }
        return false;
    }

    // Deletes every record that pred accepts; returns how many.
    template <class Pred> int RemoveAll(Pred pred)
    {
        int removed = 0;
        for (size_t i = m_items.size(); i-- > 0;) {
            if (pred(*m_items[i])) {
                EraseAt(i);
                ++removed;
            }
        }
        return removed;
    }

    // Takes the record out without deleting it; null when it is not in the list.
    std::unique_ptr<T> Take(const T* item)
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].get() == item) {
                std::unique_ptr<T> taken = std::move(m_items[i]);
                EraseAt(i);
                return taken;
            }
        }
        return nullptr;
    }

    // Exchanges the records at positions i and j; false when either is out of range. Cursors stay
    // at their positions.
    bool Swap(size_t i, size_t j)
    {
        if (i >= m_items.size() || j >= m_items.size())
            return false;
        std::swap(m_items[i], m_items[j]);
        return true;
    }

    void Clear()
    {
        m_items.clear();
        std::fill(std::begin(m_cursor), std::end(m_cursor), kEnd);
    }

    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    T* At(size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }

    // Visits every record in order without touching the cursors.
    template <class F> void ForEach(F f) const
    {
        for (const auto& item : m_items)
            f(*item);
    }

private:
    void EraseAt(size_t i)
    {
        m_items.erase(m_items.begin() + std::ptrdiff_t(i));
        for (size_t& c : m_cursor) {
            if (c == kEnd)
                continue;
            if (c == i)
                c = kEnd;
            else if (c > i)
                --c;
        }
    }

    std::vector<std::unique_ptr<T>> m_items;
    size_t m_cursor[kCursors] = {kEnd, kEnd};
};
