// load: a small HTTP load client for a server on this machine's loopback.
//
// Usage: load PORT PATH REQUESTS CONCURRENCY [BODY [STATUS]]
// Makes REQUESTS requests of GET PATH to 127.0.0.1:PORT from CONCURRENCY
// threads, each request on a new connection (HTTP/1.0, as a browser's
// first fetch of a CGI image), each thread starting its next request when
// its last has been read to the end. Prints one line
//   wall_us=W failed=F bytes=B
// and then the latency of every successful request in microseconds, one a
// line, from just before connecting to the end of the response. A request
// fails when it cannot connect, times out (30 s), has a status other than
// STATUS (200 when not given), or brings another body than the first one.
// BODY, when given and not "-", receives the first response's body. Exit
// status 1 when any failed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shared {
    int port;
    std::string request;
    std::string status = "200";
    int requests;
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    std::atomic<long> bytes{0};
    std::mutex mutex;
    bool haveFirst = false;
    std::string firstBody;
};

long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

// One request on a new connection; the whole response, or false.
bool Fetch(const Shared& s, std::string* response) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(s.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              write(fd, s.request.data(), s.request.size()) == static_cast<ssize_t>(s.request.size());
    char buffer[65536];
    ssize_t n;
    while (ok && (n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0) ok = false;
        else response->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// The body of a complete response of the status, or false.
bool Body(const std::string& response, const std::string& status, std::string* body) {
    size_t end = response.find("\r\n\r\n");
    if (end == std::string::npos || response.compare(0, 5, "HTTP/") != 0) return false;
    size_t space = response.find(' ');
    if (space == std::string::npos || response.compare(space + 1, 3, status) != 0) return false;
    *body = response.substr(end + 4);
    return true;
}

void Client(Shared* s, std::vector<long>* latencies) {
    std::string response, body;
    while (s->next.fetch_add(1) < s->requests) {
        response.clear();
        long start = Now();
        bool ok = Fetch(*s, &response) && Body(response, s->status, &body);
        long took = Now() - start;
        if (ok) {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->haveFirst) {
                s->haveFirst = true;
                s->firstBody = body;
            }
            ok = body == s->firstBody;
        }
        if (!ok) {
            ++s->failed;
            continue;
        }
        s->bytes += static_cast<long>(response.size());
        latencies->push_back(took);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 7 || atoi(argv[1]) <= 0 || atoi(argv[3]) <= 0 || atoi(argv[4]) <= 0 ||
        (argc == 7 && strlen(argv[6]) != 3)) {
        fprintf(stderr, "Usage: load PORT PATH REQUESTS CONCURRENCY [BODY [STATUS]]\n");
        return 2;
    }
    Shared s;
    s.port = atoi(argv[1]);
    s.request = std::string("GET ") + argv[2] + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    s.requests = atoi(argv[3]);
    if (argc == 7) s.status = argv[6];
    int concurrency = atoi(argv[4]);
    std::vector<std::vector<long>> latencies(static_cast<size_t>(concurrency));
    std::vector<std::thread> threads;
    long start = Now();
    for (auto& list : latencies) threads.emplace_back(Client, &s, &list);
    for (auto& t : threads) t.join();
    long wall = Now() - start;
    printf("wall_us=%ld failed=%d bytes=%ld\n", wall, s.failed.load(), s.bytes.load());
    for (const auto& list : latencies)
        for (long us : list) printf("%ld\n", us);
    if (argc >= 6 && strcmp(argv[5], "-") != 0 && s.haveFirst) {
        FILE* out = fopen(argv[5], "wb");
        if (!out || fwrite(s.firstBody.data(), 1, s.firstBody.size(), out) != s.firstBody.size() ||
            fclose(out) != 0) {
            fprintf(stderr, "load: cannot write %s\n", argv[5]);
            return 2;
        }
    }
    return s.failed.load() == 0 ? 0 : 1;
}
