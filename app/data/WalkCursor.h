#pragma once
// Walks over an ordered map whose place is the key last handed out: erasing entries (that one
// included) never loses the place, and the walk goes on with the next larger key.

// One step of a walk whose caller keeps its place: the entry after *previous (the first entry for a
// null previous) is handed to copy; 0, or -1 at the end. The caller holds the map's lock, so walks
// on several threads, each with its own place, never disturb each other.
template <typename Map, typename Copy>
int StepAfter(const Map& map, const typename Map::key_type* previous, Copy copy)
{
    const auto it = previous ? map.upper_bound(*previous) : map.begin();
    if (it == map.end())
        return -1;
    copy(*it);
    return 0;
}

// A copy for StepAfter that hands out the entry's key and value.
template <typename Key, typename Value> auto CopyEntryTo(Key* key, Value* value)
{
    return [key, value](const auto& entry) {
        *key = entry.first;
        *value = entry.second;
    };
}

// The place of a walk kept in the map's owner, for owners used by one thread at a time.
// Not thread-safe: the owner's lock guards it with the map.
template <typename Map> class WalkCursor {
public:
    using Iterator = typename Map::const_iterator;

    Iterator First(const Map& map)
    {
        Iterator it = map.begin();
        Keep(map, it);
        return it;
    }
    Iterator Next(const Map& map)
    {
        if (!m_valid)
            return map.end();
        Iterator it = map.upper_bound(m_last);
        Keep(map, it);
        return it;
    }
    void Reset() { m_valid = false; }
    // The key last handed out; null before the first and after the last.
    const typename Map::key_type* Current() const { return m_valid ? &m_last : nullptr; }

private:
    void Keep(const Map& map, Iterator it)
    {
        m_valid = it != map.end();
        if (m_valid)
            m_last = it->first;
    }

    typename Map::key_type m_last{};
    bool m_valid = false;
};
