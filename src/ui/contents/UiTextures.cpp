#include "ui/contents/UiTextures.h"

#include "core/SingletonTable.h"
#include "platform/os/WorkPool.h"
#include "ui/NewGameList.h"
#include "sim/Notices.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/IconCaches.h"
#include "gfx/UiPictures.h"
#include "ui/contents/WindowContents.h"

#include <algorithm>
#include <memory>

namespace {

// Pictures 0 to 188 are loaded at the start; the opening's, the banners'
// and the staff roll's later by their drawers.
constexpr int kLastStartPicture = 188;
// The new-game list's page of loaded thumbnails: the four cards shown.
constexpr int kNewGamePage = 4;

} // namespace

void ResetUiCaches() {
    ForgetPictureSizes();
    {
        // The files are decoded on workers when there is a device to load
        // them into; without one nothing loads and no thread is started.
        std::unique_ptr<os::WorkPool> pool;
        if (SingletonTable.d3dDevice) pool = std::make_unique<os::WorkPool>(os::WorkPool::WorkersForThisMachine());
        LoadUiPictures(0, kLastStartPicture, pool.get());
        IconCacheD().Reset();
        IconCacheC().Reset();
        IconCacheB().Reset();
        IconCacheA().Reset();
        LoadFacePictures(pool.get());
    }
    ClearNoticeQueue();
    ClearMessageQueue();
}

void ReleaseAllUiTextures() {
    ReleaseAllPictures();
    ReleaseIconCacheD();
    ReleaseIconCacheC();
    ReleaseIconCacheB();
    ReleaseIconCacheA();
    CNewGameList& list = GetNewGameList();
    list.entries.clear();
    list.entries.shrink_to_fit();
    list.scanned = 0;
    list.pageFirst = list.pageEnd = -1;
    list.pageSize = 0;
}

void RescanNewGameList() { (void)GetNewGameList().Scan(kNewGamePage); }

const FileListEntry& GetNewGameEntry(int index) { return GetNewGameList().GetEntry(index); }

void DrawNewGameThumbnail(int index, int x, int y, int alpha) {
    const gpu::TexturePtr thumbnail = GetNewGameList().Refresh(index, true).thumbnail;
    DrawPicture128(thumbnail, float(x), float(y), alpha);
}

int SelectNewGameEntry(int index) { return GetNewGameList().Select(index); }
