#pragma once
// The life of every texture of the windows: the 230 interface pictures, the
// 32 faces, the four icon caches and the new-game list's thumbnails. The
// window layer's start (on the loading thread, each time the world is
// built) brings them to their start state; the engine's teardown (before a
// device reset and at exit) releases them all, so that none outlives the
// device. Also the rescan of the new-game list.
#include <cstdint>

class FileListEntry;

// The file list's rows: the new-game files, at least 4, each 128 pixels
// high.
inline constexpr int kFileListMinRows = 4;
inline constexpr int kFileListRowHeight = 128;

// The start state of every picture: sizes 0, pictures 0-188 loaded (the
// files decoded on a work pool), the icon caches reset, the faces loaded,
// the notice and message queues emptied.
void ResetUiCaches();
// Releases every picture, icon and thumbnail texture and empties the
// new-game list.
void ReleaseAllUiTextures();
// Scans the new-game folder again (the first page of thumbnails).
void RescanNewGameList();
// The new-game list's entry at the index; an empty entry (id −1, no
// thumbnail) outside the list.
const FileListEntry& GetNewGameEntry(int index);
// The entry's thumbnail at (x + slide, y), 128 × 128; the quad without a
// texture for an entry that has none.
void DrawNewGameThumbnail(int index, int x, int y, int alpha);
// Opens the entry's file and loads its thumbnail; 1 when it is still valid.
[[nodiscard]] int SelectNewGameEntry(int index);
