/*
 * Answers glyph outlines from a list ordered by last use, with a hash index into it, both guarded
 * by one mutex. A hit moves its entry to the front; a miss is converted outside the lock, looked
 * up again and then inserted, which may push out the entry at the back. Outlines are shared and
 * constant, so one that is pushed out lives on while a drawing holds it.
 */
#include "textengine/TextGlyphCache.h"

#include "textengine/TTBezier.h"

#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t kMaxGlyphs = 8192;

// Each index entry points at the list node with the same key, so both change together under the
// mutex. List iterators survive splicing and the removal of other nodes.
struct Cache {
    std::mutex mutex;
    using Entry = std::pair<std::string, std::shared_ptr<const GlyphContours>>;
    std::list<Entry> lru;
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
};

Cache &TheCache()
{
    static Cache cache;
    return cache;
}

// Face, size, width, escapement, weight, italic and the vertical form are
// all in the logical font; the quality and clip fields play no part in the
// outline but are cheap to keep in the key.
std::string KeyOf(const Font &font, uint32_t code)
{
    const LOGFONT &lf = font.logFont();
    std::string key(sizeof(LOGFONT) + sizeof code, '\0');
    std::memcpy(key.data(), &lf, sizeof(LOGFONT));
    std::memcpy(key.data() + sizeof(LOGFONT), &code, sizeof code);
    return key;
}

std::shared_ptr<const GlyphContours> Convert(const Font &font, uint32_t code)
{
    auto out = std::make_shared<GlyphContours>();
    CTTBezier tt;
    const TTCONTOUR *c = nullptr;
    const uint16_t n = tt.LoadGlyph(font, code, &c);
    // No contours leaves an empty outline, which is cached like any other and so not converted
    // again.
    for (uint16_t i = 0; i < n && c; ++i) {
        const double *p = CTTBezier::ContourPoints(c);
        std::vector<CPointD> pts(c->count);
        for (uint32_t k = 0; k < c->count; ++k)
            pts[k] = {p[2 * k], p[2 * k + 1]};
        out->contours.push_back(std::move(pts));
        c = tt.NextContour(c);
    }
    return out;
}

} // namespace

std::shared_ptr<const GlyphContours> CachedGlyph(const Font &font, uint32_t code)
{
    if (font.isNull())
        return nullptr;
    Cache &cache = TheCache();
    std::string key = KeyOf(font, code);
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.index.find(key);
        if (it != cache.index.end()) {
            cache.lru.splice(cache.lru.begin(), cache.lru, it->second);
            return it->second->second;
        }
    }
    // Converting unlocked keeps other threads from waiting, but two may convert the same glyph.
    std::shared_ptr<const GlyphContours> glyph = Convert(font, code);
    std::lock_guard lock(cache.mutex);
    // If another thread was faster, its outline is used. Adding a second list node would leave one
    // that the index does not reach.
    auto it = cache.index.find(key);
    if (it != cache.index.end())
        return it->second->second;
    cache.lru.emplace_front(key, glyph);
    cache.index.emplace(std::move(key), cache.lru.begin());
    if (cache.lru.size() > kMaxGlyphs) {
        // The index goes first because the key is read from the node about to be removed.
        cache.index.erase(cache.lru.back().first);
        cache.lru.pop_back();
    }
    return glyph;
}

size_t GlyphOutlineCacheSize()
{
    std::lock_guard lock(TheCache().mutex);
    return TheCache().lru.size();
}

void ClearGlyphOutlineCache()
{
    Cache &cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.index.clear();
    cache.lru.clear();
}
