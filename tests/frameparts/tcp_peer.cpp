// A TCP peer of the backup helper's port that the tests place where the client itself never is:
//   tcp_peer listen <address> <port> [v6only]
//       listens on the address (an IPv6 one on both stacks: "::" also takes 127.0.0.1; with "v6only"
//       on IPv6 alone, IPV6_V6ONLY set), prints "listening" and closes every connection it accepts,
//       until it is killed;
//   tcp_peer send <source address> <destination address> <port> <command name>
//       connects from the source address (any port; "-": the system's choice), sends
//       "qprocess::<name>\n" and prints the reply line between brackets ("[]": the connection closed
//       without one, or none came within 5 s).
// Exit code 0; 3 when a socket of that kind cannot be made here (no IPv6), 2 on any other failure.
// Plain POSIX, so that a process of another user can run a copy of it.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

bool ParseAddress(const char* text, int port, Address* out)
{
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out->storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out->storage);
    if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
        out->length = sizeof *v4;
        out->family = AF_INET;
        return true;
    }
    if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
        out->length = sizeof *v6;
        out->family = AF_INET6;
        return true;
    }
    return false;
}

int Fail(const char* what)
{
    const int error = errno;
    std::fprintf(stderr, "tcp_peer: %s: %s\n", what, std::strerror(error));
    return error == EAFNOSUPPORT || error == EADDRNOTAVAIL ? 3 : 2;
}

int Listen(const char* address, int port, bool v6only)
{
    Address at;
    if (!ParseAddress(address, port, &at))
        return 2;
    const int fd = socket(at.family, SOCK_STREAM, 0);
    if (fd < 0)
        return Fail("socket");
    const int on = 1, stacks = v6only ? 1 : 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (at.family == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &stacks, sizeof stacks) != 0)
        return Fail(v6only ? "IPv6 only" : "dual stack");
    if (bind(fd, reinterpret_cast<sockaddr*>(&at.storage), at.length) != 0)
        return Fail("bind");
    if (listen(fd, 16) != 0)
        return Fail("listen");
    std::printf("listening\n");
    std::fflush(stdout);
    for (;;) {
        const int connection = accept(fd, nullptr, nullptr);
        if (connection >= 0)
            close(connection);
        else if (errno != EINTR)
            return Fail("accept");
    }
}

int Send(const char* source, const char* destination, int port, const char* name)
{
    Address to;
    if (!ParseAddress(destination, port, &to))
        return 2;
    const int fd = socket(to.family, SOCK_STREAM, 0);
    if (fd < 0)
        return Fail("socket");
    if (std::strcmp(source, "-") != 0) {
        Address from;
        if (!ParseAddress(source, 0, &from) ||
            bind(fd, reinterpret_cast<sockaddr*>(&from.storage), from.length) != 0)
            return Fail("bind");
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&to.storage), to.length) != 0)
        return Fail("connect");
    const std::string line = std::string("qprocess::") + name + "\n";
    if (write(fd, line.data(), line.size()) != ssize_t(line.size()))
        return Fail("write");
    std::string reply;
    char c = 0;
    pollfd wait{fd, POLLIN, 0};
    while (poll(&wait, 1, 5000) == 1 && read(fd, &c, 1) == 1 && c != '\n')
        reply += c;
    std::printf("[%s]\n", c == '\n' ? reply.c_str() : "");
    close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || (argc == 5 && std::strcmp(argv[4], "v6only") == 0)) &&
        std::strcmp(argv[1], "listen") == 0)
        return Listen(argv[2], std::atoi(argv[3]), argc == 5);
    if (argc == 6 && std::strcmp(argv[1], "send") == 0)
        return Send(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    std::fprintf(
        stderr,
        "usage: tcp_peer listen <address> <port> [v6only] | send <source> <destination> <port> <name>\n");
    return 2;
}
