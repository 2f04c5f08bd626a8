// CLockedMap: an ordered map whose every single operation holds its own
// recursive lock, with the bind / rebind / find semantics the ONVIF session
// relies on. Values are copied in and out; a map of pointers does not own
// what they point to.
//
// Threads: every call is safe from any thread.
#pragma once

#include <map>
#include <mutex>
#include <vector>

template <typename K, typename V>
class CLockedMap {
public:
    // Inserts when the key is absent: 0. Leaves an existing entry: 1.
    int bind(const K& key, const V& value) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_map.emplace(key, value).second ? 0 : 1;
    }
    // Inserts or replaces.
    void rebind(const K& key, const V& value) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_map[key] = value;
    }
    // 0 and a copy in `value`; -1 when absent (value untouched).
    int find(const K& key, V& value) const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_map.find(key);
        if (it == m_map.end()) {
            return -1;
        }
        value = it->second;
        return 0;
    }
    // 0 removed; -1 absent.
    int unbind(const K& key) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_map.erase(key) == 0 ? -1 : 0;
    }
    size_t current_size() const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_map.size();
    }
    // A copy of every entry, in key order.
    std::vector<std::pair<K, V>> entries() const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return std::vector<std::pair<K, V>>(m_map.begin(), m_map.end());
    }
    // Takes every entry out.
    std::vector<std::pair<K, V>> take_all() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::vector<std::pair<K, V>> all(m_map.begin(), m_map.end());
        m_map.clear();
        return all;
    }

private:
    mutable std::recursive_mutex m_mutex;
    std::map<K, V> m_map;
};
