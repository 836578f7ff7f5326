#pragma once
// The position of a walk over an ordered map, kept as the key last handed out: erasing entries
// (that one included) never leaves it dangling, and the walk goes on with the next larger key.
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
