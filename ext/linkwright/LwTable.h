#pragma once
// Lookups in the handle tables (std::map of shared_ptr); the caller holds the table's lock.

#include <map>
#include <memory>

namespace linkwright {

template <class K, class V> std::shared_ptr<V> findIn(const std::map<K, std::shared_ptr<V>>& table, K key)
{
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

template <class K, class V> std::shared_ptr<V> takeFrom(std::map<K, std::shared_ptr<V>>& table, K key)
{
    auto it = table.find(key);
    if (it == table.end())
        return nullptr;
    auto v = std::move(it->second);
    table.erase(it);
    return v;
}

} // namespace linkwright
