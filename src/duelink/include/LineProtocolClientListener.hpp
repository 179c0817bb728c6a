#pragma once

#include <string>

// Receives the events of a LineProtocolClient. Most operations are called on
// the transport's I/O thread, so none may let an exception escape; arguments
// passed by reference live only for the call.
class LineProtocolClientListener {
public:
    virtual ~LineProtocolClientListener() = default;

    virtual void started() = 0;
    virtual void stopped() = 0;
    virtual void connecting() = 0;
    virtual void connected() = 0;
    virtual void connectFailed(const std::string& reason) = 0;
    virtual void disconnected() = 0;
    virtual void lineSent(const std::string& line) = 0;
    virtual void lineReceived(const std::string& line) = 0;
    virtual void error(const std::string& reason) = 0;
};
