// Tables indexed by an enum, written as {enumerator, value} pairs: the build checks the order, so a
// table cannot drift from its enum as one kept in step by a comment can.
#pragma once

#include <stdint.h>

// Whether `entries` holds one entry for each enumerator from `first` to `last`, in that order, so
// that entry n is the one for enumerator first + n.
template <typename Entry, typename Key, uint16_t Count>
constexpr bool CoversInOrder(const Entry (&entries)[Count], Key Entry::*key, Key first, Key last)
{
    if (Count != uint16_t(last) - uint16_t(first) + 1) return false;
    for (uint16_t i = 0; i < Count; ++i) {
        if (uint16_t(entries[i].*key) != uint16_t(first) + i) return false;
    }
    return true;
}

// An entry of a table that gives one value for each enumerator.
template <typename Key, typename Value>
struct EnumEntry {
    Key key;
    Value value;
};

template <typename Key, typename Value, uint16_t Count>
constexpr bool CoversInOrder(const EnumEntry<Key, Value> (&entries)[Count], Key first, Key last)
{
    return CoversInOrder(entries, &EnumEntry<Key, Value>::key, first, last);
}
