#include "platform/http_fetch.h"

#include <windows.h>
#include <wininet.h>

#include "platform/handles.h"

namespace {

bool HasWebScheme(const Text& url)
{
    auto startsWith = [&](const char* prefix) {
        size_t n = strlen(prefix);
        return url.size() > n && _strnicmp(url.c_str(), prefix, n) == 0;
    };
    return startsWith("http://") || startsWith("https://");
}

void SetTimeout(HINTERNET handle, DWORD option, DWORD ms)
{
    InternetSetOptionA(handle, option, &ms, sizeof(ms));
}

void ApplyTimeouts(HINTERNET handle, const FetchLimits& limits)
{
    SetTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, limits.connectTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, limits.receiveTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_SEND_TIMEOUT, limits.receiveTimeoutMs);
    DWORD retries = 0;  // one attempt: a dead server must not cost several time-outs
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof(retries));
}

}  // namespace

ByteSet FetchUrlBytes(const Text& url, const FetchLimits& limits)
{
    if (!HasWebScheme(url) || url.find_first_of("\r\n") != Text::npos)
        return ByteSet();
    char host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    char path[INTERNET_MAX_URL_LENGTH + 1] = {};
    char extra[INTERNET_MAX_URL_LENGTH + 1] = {};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof(path);
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof(extra);
    if (!InternetCrackUrlA(url.c_str(), (DWORD)url.size(), 0, &parts) || host[0] == '\0')
        return ByteSet();
    bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!secure && parts.nScheme != INTERNET_SCHEME_HTTP)
        return ByteSet();
    Text object = Text(path[0] ? path : "/") + extra;

    UniqueInternetHandle session(
        InternetOpenA("Mozilla/4.0 (compatible; Kestow)", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!session)
        return ByteSet();
    // Set on every level: some WinINet versions take the time-outs only from the
    // connection or the request handle, and without them a silent server would hold
    // the UI thread for as long as it likes.
    ApplyTimeouts(session.get(), limits);
    UniqueInternetHandle connection(
        InternetConnectA(session.get(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return ByteSet();
    ApplyTimeouts(connection.get(), limits);

    DWORD start = GetTickCount();
    DWORD flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
        INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;
    if (secure)
        flags |= INTERNET_FLAG_SECURE;
    const char* accept[] = {"*/*", nullptr};
    UniqueInternetHandle request(
        HttpOpenRequestA(connection.get(), "GET", object.c_str(), nullptr, nullptr, accept, flags, 0));
    if (!request)
        return ByteSet();
    ApplyTimeouts(request.get(), limits);
    if (!HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0))
        return ByteSet();

    DWORD status = 0, size = sizeof(status);
    if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status < 200 || status > 299)
        return ByteSet();
    DWORD length = 0;
    size = sizeof(length);
    if (HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr) &&
        length > limits.maxBytes)
        return ByteSet();

    ByteSet body;
    unsigned char buffer[16 * 1024];
    for (;;) {
        if (GetTickCount() - start > limits.totalTimeoutMs)
            return ByteSet();
        DWORD read = 0;
        if (!InternetReadFile(request.get(), buffer, sizeof(buffer), &read))
            return ByteSet();
        if (read == 0)
            break;
        if (body.size() + read > limits.maxBytes)
            return ByteSet();
        body.insert(body.end(), buffer, buffer + read);
    }
    return body;
}
