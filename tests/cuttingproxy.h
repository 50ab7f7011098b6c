#pragma once
// A TCP proxy on 127.0.0.1 in front of a test server that can break a connection at a chosen
// point of the conversation: in the middle of a result, or right after the client's COMMIT has
// reached the server. Plain sockets and threads, so that it works whatever the test's event
// loop does.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class CuttingProxy {
public:
    explicit CuttingProxy(int targetPort) : m_target(targetPort) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listener, 16) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~CuttingProxy() {
        m_stop = true;
        if (m_acceptor.joinable()) m_acceptor.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& t : m_pumps) t.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

    // The next reply bytes: `bytes` more go through, then both sides are closed.
    void cutReplyAfter(long long bytes) { m_replyBudget = bytes; }
    // The next COMMIT goes to the server; then the client's side is closed, while the server's
    // answer is read and thrown away.
    void dropAfterCommit() { m_dropAfterCommit = true; }
    // How many connections were broken on purpose.
    int cuts() const { return m_cuts; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        return a;
    }

    void acceptLoop() {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in a = loopback(m_target);
            if (::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pumps.emplace_back([this, client, server] { pump(client, server); });
        }
    }

    void pump(int client, int server) {
        bool clientOpen = true;
        char buffer[65536];
        while (!m_stop) {
            pollfd p[2] = {{clientOpen ? client : -1, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                if (::write(server, buffer, size_t(n)) != n) break;
                // A COM_QUERY of "COMMIT": the command byte 3, then the text.
                if (m_dropAfterCommit && QByteArray::fromRawData(buffer, qsizetype(n))
                                             .contains("\x03"
                                                       "COMMIT")) {
                    m_dropAfterCommit = false;
                    ++m_cuts;
                    ::shutdown(client, SHUT_RDWR);
                    ::close(client);
                    clientOpen = false;
                }
            }
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0) break;
                if (!clientOpen) break;  // the answer nobody will hear has come
                long long budget = m_replyBudget.load();
                if (budget >= 0 && n > budget) {
                    if (budget > 0 && ::write(client, buffer, size_t(budget)) < 0) break;
                    m_replyBudget = -1;
                    ++m_cuts;
                    break;
                }
                if (budget >= 0) m_replyBudget = budget - n;
                if (::write(client, buffer, size_t(n)) != n) break;
            }
        }
        if (clientOpen) {
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
        ::shutdown(server, SHUT_RDWR);
        ::close(server);
    }

    int m_target;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_replyBudget{-1};
    std::atomic<bool> m_dropAfterCommit{false};
    std::atomic<int> m_cuts{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
};
