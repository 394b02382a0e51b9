// A small HTTP server on 127.0.0.1 for the download tests: one thread, one connection
// at a time, answers from a table of routes, and stops by itself after a number of
// requests or a time, whichever comes first (and when the object goes).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace browsing_test {

// Starts Winsock and opens a TCP socket; address is set to 127.0.0.1 on any port, ready
// for bind.
inline SOCKET OpenLoopbackSocket(sockaddr_in& address)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

class TestHttpServer {
public:
    enum class Mode {
        Answer,     // status, headers and the whole body
        StallHead,  // reads the request and then sends nothing
        StallBody,  // announces the body's length, sends part of it, then nothing
        Endless,    // a body without a length that never ends
        NoLength,   // the whole body without a length, then the connection closes
        Trickle,    // the body without a length, one byte every 200 ms
    };
    struct Route {
        int status = 200;
        std::string contentType = "application/octet-stream";
        std::string body;
        Mode mode = Mode::Answer;
        std::string extraHeaders;  // "Name: value\r\n" lines
        DWORD delayMs = 0;         // waited after the request, before any answer
    };

    explicit TestHttpServer(std::map<std::string, Route> routes, int maxRequests = 40, DWORD lifetimeMs = 20000)
        : routes(std::move(routes)), maxRequests(maxRequests), lifetimeMs(lifetimeMs)
    {
        sockaddr_in address;
        listener = OpenLoopbackSocket(address);
        if (listener == INVALID_SOCKET || bind(listener, (sockaddr*)&address, sizeof(address)) != 0 ||
            listen(listener, 8) != 0)
            return;
        int length = sizeof(address);
        getsockname(listener, (sockaddr*)&address, &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Run(); });
    }

    ~TestHttpServer()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        WSACleanup();
    }

    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::vector<std::string> RequestedPaths() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requested;
    }
    int RequestCount() const { return (int)RequestedPaths().size(); }
    // Sets event (borrowed) each time a request has been recorded.
    void SignalEachRequest(HANDLE event) { requestEvent = event; }

private:
    bool ShouldStop() const { return stopping || GetTickCount() - started > lifetimeMs; }

    // Waits until socket is readable (true) or the server stops (false).
    bool WaitReadable(SOCKET s, DWORD ms)
    {
        DWORD start = GetTickCount();
        while (!ShouldStop()) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(s, &set);
            timeval step = {0, 50 * 1000};
            if (select(0, &set, nullptr, nullptr, &step) > 0)
                return true;
            if (GetTickCount() - start > ms)
                return false;
        }
        return false;
    }

    void Run()
    {
        int served = 0;
        while (!ShouldStop() && served < maxRequests) {
            if (!WaitReadable(listener, lifetimeMs))
                break;
            SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            Serve(client);
            closesocket(client);
            ++served;
        }
    }

    void Serve(SOCKET client)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            if (!WaitReadable(client, 3000))
                return;
            int got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            head.append(buffer, got);
        }
        size_t start = head.find(' ');
        size_t end = start == std::string::npos ? std::string::npos : head.find(' ', start + 1);
        std::string path = end == std::string::npos ? "" : head.substr(start + 1, end - start - 1);
        {
            std::lock_guard<std::mutex> lock(mutex);
            requested.push_back(path);
        }
        if (HANDLE event = requestEvent.load())
            SetEvent(event);
        auto found = routes.find(path);
        Route route;
        if (found != routes.end()) {
            route = found->second;
        } else {
            route.status = 404;
            route.contentType = "text/html";
            route.body = "<html><body>Not Found</body></html>";
        }
        if (route.delayMs) {
            DWORD until = GetTickCount() + route.delayMs;
            while (!ShouldStop() && GetTickCount() < until)
                Sleep(10);
        }
        std::string status = "HTTP/1.1 " + std::to_string(route.status) + " Test\r\n";
        std::string headers = "Content-Type: " + route.contentType + "\r\nConnection: close\r\n" + route.extraHeaders;
        switch (route.mode) {
        case Mode::Answer: {
            std::string answer =
                status + headers + "Content-Length: " + std::to_string(route.body.size()) + "\r\n\r\n" + route.body;
            SendAll(client, answer);
            break;
        }
        case Mode::StallHead:
            WaitForClose(client);
            break;
        case Mode::StallBody: {
            std::string answer = status + headers + "Content-Length: " + std::to_string(route.body.size() * 100) +
                "\r\n\r\n" + route.body;
            SendAll(client, answer);
            WaitForClose(client);
            break;
        }
        case Mode::NoLength:
            SendAll(client, status + headers + "\r\n" + route.body);
            break;
        case Mode::Trickle: {
            if (!SendAll(client, status + headers + "\r\n"))
                break;
            for (size_t i = 0; i < route.body.size() && !ShouldStop(); ++i) {
                if (!SendAll(client, route.body.substr(i, 1)))
                    break;
                Sleep(200);
            }
            break;
        }
        case Mode::Endless: {
            if (!SendAll(client, status + headers + "\r\n"))
                break;
            std::string chunk(64 * 1024, 'x');
            // At most 64 MiB, so a client that never stops cannot keep the thread.
            for (int i = 0; i < 1024 && !ShouldStop(); ++i)
                if (!SendAll(client, chunk))
                    break;
            break;
        }
        }
    }

    bool SendAll(SOCKET client, const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            int n = send(client, data.data() + sent, (int)(data.size() - sent), 0);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Sends nothing until the client gives up (or the server stops).
    void WaitForClose(SOCKET client)
    {
        char buffer[256];
        while (WaitReadable(client, lifetimeMs))
            if (recv(client, buffer, sizeof(buffer), 0) <= 0)
                return;
    }

    std::map<std::string, Route> routes;
    int maxRequests;
    DWORD lifetimeMs;
    DWORD started = GetTickCount();
    std::atomic<bool> stopping{false};
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    std::thread worker;
    mutable std::mutex mutex;
    std::vector<std::string> requested;
    std::atomic<HANDLE> requestEvent{nullptr};
};

// A port on 127.0.0.1 where nothing listens, held for the object's life so that no one
// else takes it: connections to it are refused.
class RefusingPort {
public:
    RefusingPort()
    {
        sockaddr_in address;
        holder = OpenLoopbackSocket(address);
        bind(holder, (sockaddr*)&address, sizeof(address));
        int length = sizeof(address);
        getsockname(holder, (sockaddr*)&address, &length);
        port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        closesocket(holder);
        WSACleanup();
    }
    int Port() const { return port; }

private:
    SOCKET holder = INVALID_SOCKET;
    int port = 0;
};

// Bytes with zeros in them, as an icon file has.
inline std::string BinaryBody(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = (char)((i * 7) & 0xFF);
    return body;
}

}  // namespace browsing_test
