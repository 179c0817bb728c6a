#pragma once

#include <cstdint>
#include <memory>

// A loopback port that refuses connections: bound but not listening, so no
// other test running at the same time can take it while this object lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();

    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t getPort() const;

private:
    struct BoundSocket;
    std::unique_ptr<BoundSocket> boundSocket;
};
