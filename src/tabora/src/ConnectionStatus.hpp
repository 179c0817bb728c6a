#pragma once

// The state of the server connection as the application sees it; a client that
// has logged in is simply connected.
enum class ConnectionStatus {
    disconnected = 0,
    connecting = 1,
    connected = 2,
};
