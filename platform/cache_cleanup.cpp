#include "platform/cache_cleanup.h"

#include <shlobj.h>
#include <wininet.h>

namespace {

// Folders nest a few levels in the cache (Content.IE5\XXXXXXXX); deeper ones are not
// the cache's own and are not walked.
constexpr int MAX_FOLDER_DEPTH = 8;
// WaitForMultipleObjects takes at most this many handles.
constexpr size_t MAX_WATCHED_FOLDERS = MAXIMUM_WAIT_OBJECTS;

void CloseUrlCacheFind(HANDLE h)
{
    FindCloseUrlCache(h);
}
void CloseFileFind(HANDLE h)
{
    FindClose(h);
}
using UrlCacheFind = UniqueHandle<HANDLE, CloseUrlCacheFind>;
using FileFind = UniqueHandle<HANDLE, CloseFileFind>;

bool IsDotEntry(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), (int)a.size(), b, -1, TRUE) == CSTR_EQUAL;
}

// Where path really is, links resolved ("\\?\C:\..."); empty when it cannot be opened.
std::wstring RealLocation(const std::wstring& path)
{
    UniqueKernelHandle file =
        AdoptFileHandle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return std::wstring();
    std::wstring real(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file.get(), &real[0], (DWORD)real.size(), FILE_NAME_NORMALIZED);
    if (length >= real.size()) {
        real.resize(length + 1);
        length = GetFinalPathNameByHandleW(file.get(), &real[0], (DWORD)real.size(), FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= real.size())
        return std::wstring();
    real.resize(length);
    return real;
}

// True when location lies strictly inside the folder whose real location is root.
bool IsInside(const std::wstring& location, const std::wstring& root)
{
    if (location.size() <= root.size() + 1 || location[root.size()] != L'\\')
        return false;
    return CompareStringOrdinal(location.c_str(), (int)root.size(), root.c_str(), (int)root.size(), TRUE) == CSTR_EQUAL;
}

struct FolderWalk {
    std::wstring root;  // real location of the folder being emptied
    bool complete = true;
};

void DeleteFilesBelow(FolderWalk& walk, const std::wstring& folder, int depth)
{
    WIN32_FIND_DATAW entry;
    FileFind find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
        find.release();
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            walk.complete = false;
        return;
    }
    do {
        if (IsDotEntry(entry.cFileName))
            continue;
        std::wstring path = folder + L"\\" + entry.cFileName;
        bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A junction or a link, to a folder or a file, may lead anywhere: only what
        // really lies inside the cache folder is touched.
        if (isFolder && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!IsInside(RealLocation(path), walk.root))
            continue;
        if (isFolder) {
            if (depth < MAX_FOLDER_DEPTH)
                DeleteFilesBelow(walk, path, depth + 1);
            continue;
        }
        if (EqualsIgnoringCase(entry.cFileName, L"index.dat"))
            continue;
        if (!DeleteFileW(path.c_str()))
            walk.complete = false;
    } while (FindNextFileW(find.get(), &entry));
}

// Collects the folders to watch: folder and those below it, links excepted.
void CollectFolders(const std::wstring& folder, int depth, std::vector<std::wstring>& folders)
{
    if (folders.size() > MAX_WATCHED_FOLDERS)
        return;
    folders.push_back(folder);
    if (depth >= MAX_FOLDER_DEPTH)
        return;
    WIN32_FIND_DATAW entry;
    FileFind find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
        find.release();
        return;
    }
    do {
        if (IsDotEntry(entry.cFileName) || !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        CollectFolders(folder + L"\\" + entry.cFileName, depth + 1, folders);
    } while (FindNextFileW(find.get(), &entry));
}

bool IsCookieEntry(const INTERNET_CACHE_ENTRY_INFOA& entry)
{
    if (entry.CacheEntryType & COOKIE_CACHE_ENTRY)
        return true;
    const char* url = entry.lpszSourceUrlName;
    return url && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, url, 7, "Cookie:", 7) == CSTR_EQUAL;
}

// One enumeration step into buffer, grown as WinINet asks. False at the end or on failure.
template <typename Step>
bool ReadCacheEntry(std::vector<unsigned char>& buffer, Step step)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = (DWORD)buffer.size();
        if (step(reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data()), &size))
            return true;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        buffer.resize(size + 16);
    }
    return false;
}

}  // namespace

bool IsClearableCacheFolder(const std::wstring& folder)
{
    size_t start = 0;
    if (folder.size() > 3 && iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\') {
        start = 3;
    } else if (folder.size() > 2 && folder[0] == L'\\' && folder[1] == L'\\' && folder[2] != L'?' &&
               folder[2] != L'.') {
        // \\server\share\folder: the share itself is a root too. Device paths ("\\?\",
        // "\\.\") are not the system's names for a folder.
        size_t server = folder.find(L'\\', 2);
        size_t share = server == std::wstring::npos ? server : folder.find(L'\\', server + 1);
        if (server == 2 || share == std::wstring::npos || share == server + 1)
            return false;
        start = share + 1;
    } else {
        return false;
    }
    if (start >= folder.size())
        return false;
    // Every step below the root must be a real name.
    size_t pos = start;
    while (pos <= folder.size()) {
        size_t end = folder.find_first_of(L"\\/", pos);
        if (end == std::wstring::npos)
            end = folder.size();
        std::wstring step = folder.substr(pos, end - pos);
        if (step.empty() ? end != folder.size() : (step == L"." || step == L".."))
            return false;
        if (step.find_first_of(L":*?\"<>|") != std::wstring::npos)
            return false;
        pos = end + 1;
    }
    return true;
}

std::wstring InternetCacheFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    std::wstring folder = path;
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return IsClearableCacheFolder(folder) ? folder : std::wstring();
}

bool DeleteFilesInsideFolder(const std::wstring& folder)
{
    if (!IsClearableCacheFolder(folder))
        return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    FolderWalk walk;
    walk.root = RealLocation(folder);
    if (walk.root.empty())
        return false;
    DeleteFilesBelow(walk, folder, 0);
    return walk.complete;
}

bool DeleteUrlCacheEntriesExceptCookies()
{
    std::vector<unsigned char> buffer(4096);
    std::vector<std::string> urls;
    UrlCacheFind find;
    bool more = ReadCacheEntry(buffer, [&](INTERNET_CACHE_ENTRY_INFOA* entry, DWORD* size) {
        HANDLE h = FindFirstUrlCacheEntryA(nullptr, entry, size);
        find.reset(h);
        return h != nullptr;
    });
    if (!find)
        return GetLastError() == ERROR_NO_MORE_ITEMS;
    // Entries are deleted once the enumeration is over: deleting under an open
    // enumeration may make it skip entries.
    while (more) {
        const auto& entry = *reinterpret_cast<const INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
        if (entry.lpszSourceUrlName && !IsCookieEntry(entry))
            urls.emplace_back(entry.lpszSourceUrlName);
        more = ReadCacheEntry(buffer, [&](INTERNET_CACHE_ENTRY_INFOA* e, DWORD* size) {
            return FindNextUrlCacheEntryA(find.get(), e, size) != FALSE;
        });
    }
    bool enumerated = GetLastError() == ERROR_NO_MORE_ITEMS;
    find.reset();
    if (!enumerated)
        return false;
    bool complete = true;
    for (const std::string& url : urls)
        if (!DeleteUrlCacheEntryA(url.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            complete = false;
    return complete;
}

bool ClearSystemData(int kind)
{
    if (kind != SYSTEM_DATA_BROWSER_CACHE)
        return false;
    // Entries first: deleting an entry deletes its file through WinINet, which keeps its
    // index right; the folder walk then takes what no entry names. An entry that cannot
    // go (one in use) stops neither: it is tried again by the next clean-up.
    bool entries = DeleteUrlCacheEntriesExceptCookies();
    std::wstring folder = InternetCacheFolder();
    bool files = !folder.empty() && DeleteFilesInsideFolder(folder);
    return entries && files;
}

bool CacheChangeWatch::Arm()
{
    watches_.clear();
    std::wstring folder = InternetCacheFolder();
    if (folder.empty())
        return false;
    std::vector<std::wstring> folders;
    CollectFolders(folder, 0, folders);
    if (folders.size() > MAX_WATCHED_FOLDERS)
        return false;
    const DWORD changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
        FILE_NOTIFY_CHANGE_LAST_WRITE;
    for (const std::wstring& f : folders) {
        HANDLE h = FindFirstChangeNotificationW(f.c_str(), FALSE, changes);
        if (h == INVALID_HANDLE_VALUE) {
            watches_.clear();
            return false;
        }
        watches_.emplace_back(h);
    }
    return true;
}

bool CacheChangeWatch::MayHaveChanged() const
{
    if (watches_.empty())
        return true;
    std::vector<HANDLE> handles;
    handles.reserve(watches_.size());
    for (const ChangeHandle& w : watches_)
        handles.push_back(w.get());
    return WaitForMultipleObjects((DWORD)handles.size(), handles.data(), FALSE, 0) != WAIT_TIMEOUT;
}
