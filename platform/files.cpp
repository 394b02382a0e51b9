#include "platform/files.h"

#include "platform/handles.h"
#include "platform/text_ops.h"

#include <windows.h>

#include <algorithm>

namespace {

bool WriteAll(HANDLE file, const ByteSet& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 24));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0)
            return false;
        written += done;
    }
    return true;
}

bool WriteNewFile(const Text& path, const ByteSet& bytes)
{
    bool ok;
    {
        UniqueKernelHandle file = AdoptFileHandle(
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
    }
    if (!ok)
        DeleteFileA(path.c_str());
    return ok;
}

}  // namespace

Text ProgramDirectory()
{
    Text path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return Text();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t separator = FindLastCharacterOf(path, "\\/");
    return separator == Text::npos ? Text() : path.substr(0, separator);
}

ByteSet ReadFileBytes(const Text& path)
{
    UniqueKernelHandle file =
        AdoptFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return ByteSet();
    LARGE_INTEGER size{};
    // A 32-bit process cannot hold a file near its address space; such a file reads as
    // unreadable rather than failing an allocation half-way.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > (1LL << 30))
        return ByteSet();
    ByteSet bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr))
            return ByteSet();
        if (got == 0)
            break;  // the file shrank while it was read: keep what is there
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

bool WriteFileBytes(const Text& path, const ByteSet& bytes)
{
    if (path.empty())
        return false;
    // The new content goes to a file in the same directory first (same volume, so the
    // move below is a rename), and only a complete copy replaces the old file.
    Text temporary = path + ".new~";
    if (!WriteNewFile(temporary, bytes)) {
        // No temporary file can be made there (a read-only directory with a writable
        // file, say): write the file itself.
        return WriteNewFile(path, bytes);
    }
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

bool AppendFileBytes(const Text& path, const ByteSet& bytes)
{
    if (path.empty())
        return false;
    LARGE_INTEGER oldSize{};
    {
        // FILE_APPEND_DATA without FILE_WRITE_DATA: the system itself refuses any write
        // that is not at the end, so the existing bytes cannot be touched.
        UniqueKernelHandle file =
            AdoptFileHandle(CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                        FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !GetFileSizeEx(file.get(), &oldSize))
            return false;
        if (WriteAll(file.get(), bytes)) {
            // Some systems refuse a flush on an append-only handle; the bytes are written.
            FlushFileBuffers(file.get());
            return true;
        }
    }
    // A part-way append (a full disk) is taken back, so the file holds either the old
    // bytes or the old bytes and all the new ones.
    UniqueKernelHandle file = AdoptFileHandle(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file && SetFilePointerEx(file.get(), oldSize, nullptr, FILE_BEGIN))
        SetEndOfFile(file.get());
    return false;
}
