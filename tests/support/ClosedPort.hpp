#pragma once

#include <cstdint>

// A loopback port that refuses connections: bound but not listening, so no
// other test running at the same time can take it while this object lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();

    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t port() const { return boundPort; }

private:
    int socket = -1;
    std::uint16_t boundPort = 0;
};
