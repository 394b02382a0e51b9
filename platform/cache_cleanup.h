// Clearing the browser cache: the WinINet URL cache and the files of the folder the
// system names as its Temporary Internet Files folder. Cookies are never touched.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/types.h"

// The kinds of system data ClearSystemData knows.
enum SystemDataKind : int {
    SYSTEM_DATA_BROWSER_CACHE = 1,  // every URL cache entry except cookies, and every cache file
};

// Clears the data of kind. For SYSTEM_DATA_BROWSER_CACHE: every WinINet URL cache entry
// that is not a cookie, then every file inside the Temporary Internet Files folder. A
// cache that cannot be enumerated, or a folder the system names that is not an absolute
// folder below a drive's root, is left alone; either is cleared without the other.
// Entries and files in use stay, and the rest goes. False for other kinds, or when
// anything was left alone or could not be removed.
bool ClearSystemData(int kind);

// The Temporary Internet Files folder as the system names it, when it is one that may be
// emptied (IsClearableCacheFolder); empty otherwise.
std::wstring InternetCacheFolder();

// True for an absolute folder path below a drive's root or a network share ("C:\...\x",
// "\\server\share\x"), without "." or ".." steps. Empty, relative and root paths are not.
bool IsClearableCacheFolder(const std::wstring& folder);

// Deletes every file inside folder and its subfolders; the folders themselves stay. An
// entry whose real location is not inside folder (a link out of it) is skipped, and so
// is anything below it; a folder that cannot be listed is left as it is. The cache's own
// index files ("index.dat"), which WinINet keeps open, stay. False when a file could not
// be deleted or a folder not listed.
bool DeleteFilesInsideFolder(const std::wstring& folder);

// Deletes every URL cache entry that is not a cookie. False when the cache cannot be
// enumerated (then nothing is deleted) or an entry could not be deleted.
bool DeleteUrlCacheEntriesExceptCookies();

namespace cache_cleanup_detail {
inline void CloseChangeNotification(HANDLE h)
{
    FindCloseChangeNotification(h);
}
}  // namespace cache_cleanup_detail

// Tells, at the cost of one wait, whether anything in the cache folder may have changed
// since Arm: file system change notifications on the folder and its subfolders (each
// watched on its own, since Wine does not watch subtrees).
class CacheChangeWatch {
public:
    // Watches the cache folder afresh; call it after a clean-up, so that the clean-up's
    // own deletions are not seen as changes. False when the folder cannot be watched.
    bool Arm();
    bool Armed() const { return !watches_.empty(); }
    // True when a change has been seen since Arm, or when nothing is watched.
    bool MayHaveChanged() const;

private:
    using ChangeHandle = UniqueHandle<HANDLE, cache_cleanup_detail::CloseChangeNotification>;
    std::vector<ChangeHandle> watches_;
};
