#pragma once
// The list both model caches keep: items shared by reference count, deleted
// when their last holder lets go.
#include <algorithm>
#include <vector>

// Lowers the item's count; at 0 or below it leaves the list and is deleted.
template<class Item>
void ReleaseCacheItem(std::vector<Item*>& items, Item* item) {
    if (!item) return;
    item->Release();
    if (item->refCount > 0) return;
    const auto at = std::find(items.begin(), items.end(), item);
    if (at != items.end()) items.erase(at);
    delete item;
}

// Deletes every item, whatever its count.
template<class Item>
void DeleteCacheItems(std::vector<Item*>& items) {
    for (Item* item : items) delete item;
    items.clear();
}
