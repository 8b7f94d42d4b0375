#include "images.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace images {
namespace {

struct Entry {
    gdImagePtr image;
    uint32_t brush = 0;
    uint32_t tile = 0;
    std::vector<uint32_t> users;  // images that have set this one as brush or tile
};

// Never destroyed: images a program leaves stay allocated until the process
// ends, and stay reachable through the table, so that a leak checker run on
// the program does not call them lost when static objects are destroyed.
std::unordered_map<uint32_t, Entry>& Live = *new std::unordered_map<uint32_t, Entry>;
uint32_t LastHandle = 0;

// The image found last: a program mostly names the image of its call before.
uint32_t FoundHandle = 0;
gdImagePtr FoundImage = nullptr;

Entry* Lookup(uint32_t handle) {
    auto found = Live.find(handle);
    return found == Live.end() ? nullptr : &found->second;
}

void AddUser(uint32_t used, uint32_t user) {
    std::vector<uint32_t>& users = Live.at(used).users;
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
}

// Drops user from used's list unless it still uses it the other way.
void DropUser(uint32_t used, uint32_t user) {
    Entry* entry = Lookup(used);
    Entry* userEntry = Lookup(user);
    if (!entry || (userEntry && (userEntry->brush == used || userEntry->tile == used))) return;
    auto& users = entry->users;
    users.erase(std::remove(users.begin(), users.end(), user), users.end());
}

}  // namespace

uint32_t Add(gdImagePtr image) {
    if (!image) return 0;
    if (LastHandle >= MaxHandle) {
        gdImageDestroy(image);
        return 0;
    }
    try {
        Live.emplace(LastHandle + 1, Entry{image, 0, 0, {}});
    } catch (...) {  // no memory for the entry: the image is nobody's
        gdImageDestroy(image);
        throw;
    }
    return ++LastHandle;
}

gdImagePtr Find(uint32_t handle) {
    if (handle && handle == FoundHandle) return FoundImage;
    auto found = Live.find(handle);
    if (found == Live.end()) return nullptr;
    FoundHandle = handle;
    FoundImage = found->second.image;
    return FoundImage;
}

void Destroy(uint32_t handle) {
    auto found = Live.find(handle);
    if (found == Live.end()) return;
    if (handle == FoundHandle) FoundHandle = 0;
    Entry entry = std::move(found->second);
    Live.erase(found);
    for (uint32_t user : entry.users) {
        Entry* other = Lookup(user);
        if (!other) continue;
        // Cleared in place: gdImageSetBrush(im, NULL) would read the brush.
        if (other->brush == handle) other->brush = 0, other->image->brush = nullptr;
        if (other->tile == handle) other->tile = 0, other->image->tile = nullptr;
    }
    uint32_t brush = entry.brush, tile = entry.tile;
    if (brush) DropUser(brush, handle);
    if (tile && tile != brush) DropUser(tile, handle);
    gdImageDestroy(entry.image);
}

namespace {

// Makes used the brush or tile (field) of image through gd's setter, and
// records the reference so that destroying used clears it.
void Use(uint32_t image, uint32_t used, uint32_t Entry::*field,
         void (*set)(gdImagePtr, gdImagePtr)) {
    Entry& entry = Live.at(image);
    uint32_t old = entry.*field;
    AddUser(used, image);  // first: once gd holds the pointer, it must be known
    set(entry.image, Live.at(used).image);
    entry.*field = used;
    if (old && old != used) DropUser(old, image);
}

}  // namespace

void SetBrush(uint32_t image, uint32_t brush) { Use(image, brush, &Entry::brush, gdImageSetBrush); }
void SetTile(uint32_t image, uint32_t tile) { Use(image, tile, &Entry::tile, gdImageSetTile); }

void ShareUses(uint32_t source, uint32_t copy) {
    Entry& from = Live.at(source);
    Entry& to = Live.at(copy);
    for (uint32_t Entry::*field : {&Entry::brush, &Entry::tile}) {
        uint32_t used = from.*field;
        if (!used) continue;
        AddUser(used, copy);
        to.*field = used;
    }
    to.image->brush = from.brush ? Live.at(from.brush).image : nullptr;
    to.image->tile = from.tile ? Live.at(from.tile).image : nullptr;
}

void Converted(uint32_t handle) {
    Entry* entry = Lookup(handle);
    if (!entry) return;
    // The settings of user that use the image used (0: any image).
    auto renew = [](Entry& user, uint32_t used) {
        if (user.brush && (!used || user.brush == used))
            gdImageSetBrush(user.image, Live.at(user.brush).image);
        if (user.tile && (!used || user.tile == used))
            gdImageSetTile(user.image, Live.at(user.tile).image);
    };
    renew(*entry, 0);
    for (uint32_t user : entry->users)
        if (Entry* other = Lookup(user)) renew(*other, handle);
}

size_t Count() { return Live.size(); }

void DestroyAll() {
    // All at once: no brush or tile setting outlives its image.
    for (auto& [handle, entry] : Live) gdImageDestroy(entry.image);
    Live.clear();
    FoundHandle = 0;
    FoundImage = nullptr;
}

}  // namespace images
