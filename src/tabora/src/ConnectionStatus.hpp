#pragma once

// The state of the connection to the game server; a logged-in client is connected.
enum class ConnectionStatus : int {
    disconnected = 0,
    connecting = 1,
    connected = 2,
};
